// Win32FileOps: the entries of a folder, and what an entry is.
#include "Win32FileOps.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <vector>

#include "AnsiText.h"

bool Win32FileOps::ListEntries(const std::string& pattern, std::vector<DirEntry>& entries) {
    std::wstring wide;
    if (!rtl::WideFromAnsi(pattern, wide)) return false;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(wide.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return false;
    // Each name converted here: a name longer than an ANSI find record or
    // one the code page cannot hold is handed over all the same (with '?'),
    // and never ends the enumeration. The stored names are kept for the
    // paths of the Linux form.
    std::vector<std::wstring> names;
    do {
        // The tag of a reparse point stands where the record keeps it.
        const bool reparse = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        entries.push_back(DirEntry{rtl::AnsiFromWide(data.cFileName), data.dwFileAttributes,
                                   reparse ? data.dwReserved0 : 0});
        if (paths_.On()) names.emplace_back(data.cFileName);
    } while (FindNextFileW(find, &data));
    const bool whole = GetLastError() == ERROR_NO_MORE_FILES;
    FindClose(find);
    paths_.Listed(wide, names, whole);
    return true;
}

bool Win32FileOps::IsFile(const std::string& path) {
    std::wstring wide;
    if (!rtl::WideFromAnsi(path, wide)) return false;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(wide.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return false;
    FindClose(find);
    return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool Win32FileOps::Attributes(const std::string& path, std::uint32_t& attributes) {
    return LookUp(path, attributes) == 0;
}
