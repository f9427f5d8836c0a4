#include "Win32FileOps.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "rtl/AnsiText.h"

namespace {

// Read through the wide function and converted without best fit: an ANSI
// function would fit every character the code page lacks to another one.
template <typename Call>
std::string WideResult(Call call) {
    std::wstring text(MAX_PATH, L'\0');
    DWORD length = call(static_cast<DWORD>(text.size()), text.data());
    if (length >= text.size()) {
        text.resize(length);
        length = call(static_cast<DWORD>(text.size()), text.data());
    }
    if (length == 0 || length >= text.size()) return {};
    text.resize(length);
    return rtl::AnsiFromWide(text);
}

}  // namespace

std::string Win32FileOps::CurrentFolder() {
    return WideResult([](DWORD size, wchar_t* buffer) { return GetCurrentDirectoryW(size, buffer); });
}

bool Win32FileOps::FullPath(const std::string& path, std::string& full) {
    std::wstring wide;
    full.clear();
    if (!rtl::WideFromAnsi(path, wide) || wide.empty()) return false;
    full = WideResult([&](DWORD size, wchar_t* buffer) { return GetFullPathNameW(wide.c_str(), size, buffer, nullptr); });
    return !full.empty();
}

// The A functions serve where a path goes in: the system's conversion of an
// ANSI text to wide is exact.
bool Win32FileOps::EnterFolder(const std::string& path) { return SetCurrentDirectoryA(path.c_str()) != FALSE; }

bool Win32FileOps::ListEntries(const std::string& pattern, std::vector<DirEntry>& entries) {
    std::wstring wide;
    if (!rtl::WideFromAnsi(pattern, wide)) return false;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(wide.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return false;
    // Each name converted here: a name longer than an ANSI find record or
    // one the code page cannot hold is handed over all the same (with '?'),
    // and never ends the enumeration.
    do {
        entries.push_back(DirEntry{rtl::AnsiFromWide(data.cFileName), data.dwFileAttributes});
    } while (FindNextFileW(find, &data));
    FindClose(find);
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

// The locale functions read an A text in the locale's own code page unless
// told to take the process's: under the UTF-8 code page "ABC" would sort
// after "\xC3\xA9t\xC3\xA9" read as code page 1252.
int Win32FileOps::CompareNoCase(const std::string& a, const std::string& b) {
    const int result = CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE | LOCALE_USE_CP_ACP, a.data(), static_cast<int>(a.size()),
                                      b.data(), static_cast<int>(b.size()));
    return result - CSTR_EQUAL;
}

bool Win32FileOps::SortKey(const std::string& name, std::string& key) {
    // The key of the same locale and flags as CompareNoCase: comparing two
    // keys byte by byte gives what CompareStringA gives for the names.
    const DWORD flags = LCMAP_SORTKEY | NORM_IGNORECASE | LOCALE_USE_CP_ACP;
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

bool Win32FileOps::SameNameIgnoringCase(const std::string& a, const std::string& b) {
    std::wstring wa;
    std::wstring wb;
    if (!rtl::WideFromAnsi(a, wa) || !rtl::WideFromAnsi(b, wb)) return a == b;
    return CompareStringOrdinal(wa.data(), static_cast<int>(wa.size()), wb.data(), static_cast<int>(wb.size()), TRUE) ==
           CSTR_EQUAL;
}

bool Win32FileOps::IsLeadByte(unsigned char byte) { return IsDBCSLeadByte(byte) != FALSE; }
