// What the sources of Win32FileOps share: the text of a wide function, the
// code of a failure, the exact wide form of a path. Internal to winfs.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "AnsiText.h"
#include "FileOps.h"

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

// A name in upper case by the invariant table, the table by which Windows
// and Wine find a name in any letter case. False when the system gives none.
inline bool UpperCaseName(const std::wstring& name, std::wstring& upper) {
    upper.assign(name.size(), L'\0');
    const int length = static_cast<int>(name.size());
    return length > 0 && LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, name.data(), length, upper.data(),
                                       length, nullptr, nullptr, 0) == length;
}

// The volume and the index of an open file. FileIdInfo holds ReFS's ids of
// 128 bits; the older call serves where the system lacks it.
// FILE_ID_INFO and its class, as Windows 8 documents them (not every SDK
// declares them for the Windows versions this program runs on).
struct FileIdInformation {
    ULONGLONG VolumeSerialNumber;
    BYTE FileId[16];
};
inline constexpr auto kFileIdInfo = static_cast<FILE_INFO_BY_HANDLE_CLASS>(18);

inline bool FileIdOfOpen(HANDLE file, FileId& id) {
    FileIdInformation info;
    if (GetFileInformationByHandleEx(file, kFileIdInfo, &info, sizeof info)) {
        std::uint64_t parts[2] = {};
        static_assert(sizeof parts == sizeof info.FileId);
        std::memcpy(parts, info.FileId, sizeof parts);
        id = FileId{info.VolumeSerialNumber, parts[1], parts[0]};
        return true;
    }
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(file, &information)) return false;
    id = FileId{information.dwVolumeSerialNumber, 0,
                (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
    return true;
}

// The file that the wide `path` opens, links followed: 0, or the code of
// why it cannot be told (2 or 3 when nothing is there).
inline std::uint32_t FileIdOfPath(const std::wstring& path, FileId& id) {
    const HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return LastFailure();
    const std::uint32_t code = FileIdOfOpen(file, id) ? 0 : LastFailure();
    CloseHandle(file);
    return code;
}
