#include "Win32FileOps.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

std::string Win32FileOps::CurrentFolder() {
    std::string folder(MAX_PATH, '\0');
    DWORD length = GetCurrentDirectoryA(static_cast<DWORD>(folder.size()), folder.data());
    if (length >= folder.size()) {
        folder.resize(length);
        length = GetCurrentDirectoryA(static_cast<DWORD>(folder.size()), folder.data());
    }
    folder.resize(length < folder.size() ? length : 0);
    return folder;
}

bool Win32FileOps::FullPath(const std::string& path, std::string& full) {
    full.assign(MAX_PATH, '\0');
    DWORD length = GetFullPathNameA(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length >= full.size()) {
        full.resize(length);
        length = GetFullPathNameA(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    }
    if (length == 0 || length >= full.size()) {
        full.clear();
        return false;
    }
    full.resize(length);
    return true;
}

bool Win32FileOps::EnterFolder(const std::string& path) { return SetCurrentDirectoryA(path.c_str()) != FALSE; }

bool Win32FileOps::ListEntries(const std::string& pattern, std::vector<DirEntry>& entries) {
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return false;
    do {
        entries.push_back(DirEntry{data.cFileName, data.dwFileAttributes});
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return true;
}

bool Win32FileOps::IsFile(const std::string& path) {
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(path.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return false;
    FindClose(find);
    return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::uint32_t Win32FileOps::CopyReplacing(const std::string& source, const std::string& target) {
    if (CopyFileA(source.c_str(), target.c_str(), FALSE)) return 0;
    const DWORD code = GetLastError();
    // A failure must never read as success, even if the system left no code.
    return code != 0 ? code : ERROR_GEN_FAILURE;
}

std::string Win32FileOps::ErrorText(std::uint32_t code) {
    char buffer[256];
    // Inserts are left as they stand: the run has no arguments for them.
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                                        0, buffer, static_cast<DWORD>(sizeof buffer), nullptr);
    return std::string(buffer, length);
}

int Win32FileOps::CompareNoCase(const std::string& a, const std::string& b) {
    const int result = CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()),
                                      b.data(), static_cast<int>(b.size()));
    return result - CSTR_EQUAL;
}

bool Win32FileOps::SortKey(const std::string& name, std::string& key) {
    // The key of the same locale and flags as CompareNoCase: comparing two
    // keys byte by byte gives what CompareStringA gives for the names.
    const DWORD flags = LCMAP_SORTKEY | NORM_IGNORECASE;
    const int length = static_cast<int>(name.size());
    // LCMapStringA refuses an empty text; its key sorts before every other.
    if (length == 0) {
        key.clear();
        return true;
    }
    key.resize(name.size() * 4 + 16);
    int size = LCMapStringA(LOCALE_USER_DEFAULT, flags, name.data(), length, key.data(), static_cast<int>(key.size()));
    if (size == 0 && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        size = LCMapStringA(LOCALE_USER_DEFAULT, flags, name.data(), length, nullptr, 0);
        key.resize(static_cast<std::size_t>(size > 0 ? size : 0));
        size = LCMapStringA(LOCALE_USER_DEFAULT, flags, name.data(), length, key.data(), size);
    }
    if (size <= 0) {
        key.clear();
        return false;
    }
    key.resize(static_cast<std::size_t>(size));
    return true;
}

bool Win32FileOps::IsLeadByte(unsigned char byte) { return IsDBCSLeadByte(byte) != FALSE; }
