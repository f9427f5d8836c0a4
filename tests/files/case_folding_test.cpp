// Letter case as the file system folds it, for every character of the
// Basic Multilingual Plane that has a case: the program's folded names agree
// with what the file system finds, so that a change of the system's table
// (Wine's, or Windows') shows here.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "AnsiText.h"
#include "FilesTest.h"

namespace {

class CaseFolding : public FilesTest {};

// A character that a file name may hold, alone and not as half of a pair.
bool NameCharacter(wchar_t c) {
    if (c < 0x80 || (c >= 0xD800 && c <= 0xDFFF) || (c >= 0xE000 && c <= 0xF8FF) || c == 0xFFFD) return false;
    return c != 0xFFFE && c != 0xFFFF;
}

TEST_F(CaseFolding, FoldedNamesAreOneExactlyWhereTheFileSystemFindsOneByTheOther) {
    ASSERT_EQ(GetACP(), static_cast<UINT>(CP_UTF8)) << "the names are UTF-8 text of the ANSI code page";
    tree.Folder("d");
    const std::wstring folder = L"\\\\?\\" + rtl::WideFromAnsi(tree.Path("d")) + L"\\";
    int cased = 0;
    for (unsigned code = 0x80; code <= 0xFFFF; ++code) {
        const auto c = static_cast<wchar_t>(code);
        if (!NameCharacter(c)) continue;
        wchar_t other = 0;
        // The other case of the character, by either table.
        if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, &c, 1, &other, 1, nullptr, nullptr, 0) != 1 ||
            other == c) {
            if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, &c, 1, &other, 1, nullptr, nullptr, 0) != 1 ||
                other == c)
                continue;
        }
        if (!NameCharacter(other)) continue;
        ++cased;
        const std::wstring name = std::wstring(L"k") + c;
        const std::wstring variant = std::wstring(L"k") + other;
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << code << " and U+" << static_cast<unsigned>(other));
        const HANDLE made = CreateFileW((folder + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(made, INVALID_HANDLE_VALUE) << GetLastError();
        CloseHandle(made);
        // The ordinary look-up, which Wine makes in any letter case.
        const std::wstring ordinary = rtl::WideFromAnsi(tree.Path("d")) + L"\\" + variant;
        const bool found = GetFileAttributesW(ordinary.c_str()) != INVALID_FILE_ATTRIBUTES;
        const bool folded = fs.FoldedName(rtl::AnsiFromWide(name)) == fs.FoldedName(rtl::AnsiFromWide(variant));
        EXPECT_EQ(folded, found);
        ASSERT_TRUE(DeleteFileW((folder + name).c_str())) << GetLastError();
    }
    EXPECT_GT(cased, 1000) << "Latin, Greek, Cyrillic, Armenian, Georgian, fullwidth and more have a case";
}

}  // namespace
