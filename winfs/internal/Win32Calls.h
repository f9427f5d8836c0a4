// What the sources of Win32FileOps share: the text of a wide function, the
// code of a failure, the exact wide form of a path. Internal to winfs.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdint>
#include <string>

#include "AnsiText.h"

// The text a wide function writes into a buffer it names the size of,
// however long; empty when it fails.
template <typename Call>
std::wstring WideText(Call call) {
    std::wstring text(MAX_PATH, L'\0');
    DWORD length = call(static_cast<DWORD>(text.size()), text.data());
    if (length >= text.size()) {
        text.resize(length);
        length = call(static_cast<DWORD>(text.size()), text.data());
    }
    if (length == 0 || length >= text.size()) return {};
    text.resize(length);
    return text;
}

// The code of the failure just reported: never 0, even if the system left
// none, so that a failure cannot read as success.
inline std::uint32_t LastFailure() {
    const DWORD code = GetLastError();
    return code != 0 ? code : ERROR_GEN_FAILURE;
}

// A text that is no exact text of the code page names nothing: it is never
// handed over with replacement characters.
inline bool ExactWide(const std::string& path, std::wstring& wide) {
    return rtl::WideFromAnsi(path, wide) && !wide.empty();
}
