#include "AnsiText.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace rtl {

namespace {

constexpr UINT kUtf8 = 65001;

bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The text with every surrogate that is not half of a pair replaced by '?'.
std::wstring PairedSurrogatesOnly(std::wstring_view wide) {
    std::wstring out(wide);
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (IsHighSurrogate(out[i]) && i + 1 < out.size() && IsLowSurrogate(out[i + 1])) {
            ++i;
        } else if (IsHighSurrogate(out[i]) || IsLowSurrogate(out[i])) {
            out[i] = L'?';
        }
    }
    return out;
}

std::string Convert(UINT codePage, DWORD flags, std::wstring_view wide, BOOL* usedDefault) {
    const int length = static_cast<int>(wide.size());
    // The UTF-8 code page takes no default character: it has every one.
    const char* defaultChar = usedDefault ? "?" : nullptr;
    const int n = WideCharToMultiByte(codePage, flags, wide.data(), length, nullptr, 0, defaultChar, usedDefault);
    if (n <= 0) return {};
    std::string ansi(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(codePage, flags, wide.data(), length, ansi.data(), n, defaultChar, usedDefault);
    return ansi;
}

}  // namespace

bool WideFromAnsi(std::string_view ansi, std::wstring& wide) {
    wide.clear();
    if (ansi.empty()) return true;
    const int length = static_cast<int>(ansi.size());
    bool exact = true;
    DWORD flags = MB_ERR_INVALID_CHARS;
    int n = MultiByteToWideChar(CP_ACP, flags, ansi.data(), length, nullptr, 0);
    if (n <= 0) {
        exact = false;
        flags = 0;
        n = MultiByteToWideChar(CP_ACP, flags, ansi.data(), length, nullptr, 0);
        if (n <= 0) return false;
    }
    wide.resize(static_cast<std::size_t>(n));
    MultiByteToWideChar(CP_ACP, flags, ansi.data(), length, wide.data(), n);
    return exact;
}

std::wstring WideFromAnsi(std::string_view ansi) {
    std::wstring wide;
    WideFromAnsi(ansi, wide);
    return wide;
}

std::string AnsiFromWide(std::wstring_view wide, bool* lossy) {
    if (lossy) *lossy = false;
    if (wide.empty()) return {};
    if (GetACP() == kUtf8) {
        // Every character fits; only a lone surrogate has no UTF-8 form.
        std::string ansi = Convert(kUtf8, WC_ERR_INVALID_CHARS, wide, nullptr);
        if (!ansi.empty()) return ansi;
        if (lossy) *lossy = true;
        return Convert(kUtf8, 0, PairedSurrogatesOnly(wide), nullptr);
    }
    BOOL usedDefault = FALSE;
    std::string ansi = Convert(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, &usedDefault);
    if (lossy) *lossy = usedDefault != FALSE;
    return ansi;
}

}  // namespace rtl
