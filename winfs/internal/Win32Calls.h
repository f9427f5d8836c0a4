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

// Removes the entry of an open file (opened with DELETE) when the handle
// closes: the file the handle holds, whatever name now stands where it was.
inline bool RemoveOpen(HANDLE file) {
    FILE_DISPOSITION_INFO disposition{TRUE};
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != FALSE;
}

// The index of an open file on its volume, without the volume: enough to
// tell whether a path still names the file the run made there, and under
// Wine a thousandth of the cost of the calls that also ask for the volume's
// serial number (its mount manager answers those).
inline bool FileIndexOfOpen(HANDLE file, FileId& id) {
    struct StatusBlock {
        union {
            LONG status;
            void* pointer;
        };
        ULONG_PTR information;
    };
    using QueryInformationFile = LONG(WINAPI*)(HANDLE, StatusBlock*, void*, ULONG, int);
    constexpr int kFileInternalInformation = 6;
    static const auto query = reinterpret_cast<QueryInformationFile>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationFile")));
    LARGE_INTEGER index{};
    StatusBlock status{};
    if (query == nullptr || query(file, &status, &index, sizeof index, kFileInternalInformation) < 0) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return false;
    }
    id = FileId{0, 0, static_cast<std::uint64_t>(index.QuadPart)};
    return true;
}

// The first bytes of an open file, up to `most`; false when it cannot be read.
inline bool ReadStart(HANDLE file, std::size_t most, std::string& bytes) {
    bytes.assign(most, '\0');
    DWORD read = 0;
    if (!ReadFile(file, bytes.data(), static_cast<DWORD>(most), &read, nullptr)) return false;
    bytes.resize(read);
    return true;
}
