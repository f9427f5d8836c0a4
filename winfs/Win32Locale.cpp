// Win32FileOps: the locale's texts, comparisons, sort keys and code page.
#include "Win32FileOps.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <iterator>

#include "AnsiText.h"
#include "Win32Calls.h"

std::string Win32FileOps::ErrorText(std::uint32_t code) {
    // 256 characters, as the wide function counts them: under the UTF-8
    // code page an ANSI buffer of 256 bytes would hold fewer, and cut a
    // Spanish text with accents that fits.
    wchar_t buffer[256];
    // Inserts are left as they stand: the run has no arguments for them.
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                        buffer, static_cast<DWORD>(std::size(buffer)), nullptr);
    return rtl::AnsiFromWide(std::wstring_view(buffer, length));
}

// The locale functions read an A text in the locale's own code page unless
// told to take the process's: under the UTF-8 code page "ABC" would sort
// after "\xC3\xA9t\xC3\xA9" read as code page 1252.
int Win32FileOps::CompareNoCase(const std::string& a, const std::string& b) {
    const int result = CompareStringA(locale_, NORM_IGNORECASE | LOCALE_USE_CP_ACP, a.data(),
                                      static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()));
    // A comparison that fails reads as the order of the bytes: still an
    // order, so that the sort stays well defined, and "equal" only for the
    // same bytes, so that no name is taken for another.
    if (result == 0) return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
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
    int size = LCMapStringA(locale_, flags, name.data(), length, key.data(), static_cast<int>(key.size()));
    if (size == 0 && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        size = LCMapStringA(locale_, flags, name.data(), length, nullptr, 0);
        key.resize(static_cast<std::size_t>(size > 0 ? size : 0));
        size = LCMapStringA(locale_, flags, name.data(), length, key.data(), size);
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

std::string Win32FileOps::FoldedName(const std::string& name) {
    // Most names are ASCII, whose upper case the invariant table gives as
    // ASCII does; the others go through the table, and come back as UTF-8
    // whatever the code page, so that no character is lost to a '?'.
    bool ascii = true;
    for (const char c : name) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) {
        std::string folded = name;
        for (char& c : folded)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return folded;
    }
    std::wstring wide;
    std::wstring upper;
    if (!rtl::WideFromAnsi(name, wide) || !UpperCaseName(wide, upper)) return name;
    const int length = static_cast<int>(upper.size());
    const int size = WideCharToMultiByte(CP_UTF8, 0, upper.data(), length, nullptr, 0, nullptr, nullptr);
    std::string folded(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, upper.data(), length, folded.data(), size, nullptr, nullptr);
    return folded;
}

CodePage Win32FileOps::LeadBytes() {
    // ASCII bytes never begin a character of two in an ANSI code page.
    CodePage codePage;
    for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
        const auto b = static_cast<unsigned char>(byte);
        if (IsDBCSLeadByte(b)) codePage.AddLeadBytes(b, b);
    }
    return codePage;
}
