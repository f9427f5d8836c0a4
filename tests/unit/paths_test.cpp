// The text rules of the copy run and the listing: folder prefix, extension,
// last name and the trimming of error texts, in a single-byte code page and
// in code page 932, whose trail bytes include the backslash byte 0x5C.
#include <gtest/gtest.h>

#include <string>

#include "MemPaths.h"
#include "copy/Listing.h"
#include "copy/Paths.h"
#include "copy/RunTexts.h"

namespace {

// In code page 932 "\x83\x5C" is one character (katakana so), "\x95\x5C"
// another (hyo); read byte by byte, both end in a backslash.
const std::string kSo = "\x83\x5C";
const std::string kHyo = "\x95\x5C";

struct TextCase {
    const char* what;
    bool dbcs;  // code page 932
    std::string input;
    std::string expected;
};

void WalkCases(const std::vector<TextCase>& cases, std::string (*rule)(const std::string&, const CodePage&)) {
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.what);
        const CodePage codePage = c.dbcs ? mempath::CodePage932() : CodePage();
        EXPECT_EQ(rule(c.input, codePage), c.expected);
    }
}

TEST(FolderPrefix, AppendsOneBackslashUnlessTheLastCharacterIsOne) {
    WalkCases(
        {
            {"no trailing backslash", false, "C:\\datos", "C:\\datos\\"},
            {"one trailing backslash", false, "C:\\datos\\", "C:\\datos\\"},
            {"two trailing backslashes stay two", false, "C:\\datos\\\\", "C:\\datos\\\\"},
            {"a trailing slash is no backslash", false, "C:\\datos/", "C:\\datos/\\"},
            {"empty folder", false, "", "\\"},
            {"drive root", false, "C:\\", "C:\\"},
            {"bare drive", false, "C:", "C:\\"},
            {"share root", false, "\\\\srv\\share", "\\\\srv\\share\\"},
            {"cp932: trail byte 0x5C is no backslash", true, "C:\\" + kSo, "C:\\" + kSo + "\\"},
            {"cp932: a real backslash after the character", true, "C:\\" + kSo + "\\", "C:\\" + kSo + "\\"},
            {"single-byte: 0x5C after 0x83 is a backslash", false, "C:\\" + kSo, "C:\\" + kSo},
            {"cp932: half-width kana is a single byte", true, "C:\\\xB1\\", "C:\\\xB1\\"},
        },
        FolderPrefix);
}

TEST(Extension, TakesTheTextFromALastDotThatFollowsEveryBackslashAndColon) {
    WalkCases(
        {
            {"plain name", false, "acta.pdf", ".pdf"},
            {"several dots: only the last counts", false, "informe.final.pdf", ".pdf"},
            {"no dot", false, "leeme", ""},
            {"dot only in a folder part", false, "docs.old\\leeme", ""},
            {"folder part and a dot in the name", false, "docs\\acta.pdf", ".pdf"},
            {"trailing dot is the extension alone", false, "acta.", "."},
            {"leading dot and no other: the whole name", false, ".config", ".config"},
            {"leading dot and another dot", false, ".config.bak", ".bak"},
            {"colon after the dot", false, "acta.pdf:flujo", ""},
            {"dot after a colon", false, "C:acta.pdf", ".pdf"},
            {"drive and no dot", false, "C:acta", ""},
            {"trailing backslash", false, "acta.pdf\\", ""},
            {"empty", false, "", ""},
            {"cp932: character before the dot", true, kSo + ".txt", ".txt"},
            {"cp932: trail byte 0x5C inside the extension", true, "acta." + kSo, "." + kSo},
            {"single-byte: the same 0x5C ends the extension", false, "acta." + kSo, ""},
            {"cp932: trail byte 0x5C between dots", true, "a.b" + kHyo + "c", ".b" + kHyo + "c"},
            {"cp932: a real backslash still counts", true, "a." + kSo + "\\leeme", ""},
        },
        Extension);
}

TEST(UltimaCarpeta, GivesTheCharactersAfterTheLastBackslash) {
    WalkCases(
        {
            {"folder path", false, "C:\\Datos\\Fotos", "Fotos"},
            {"trailing backslash", false, "C:\\Datos\\Fotos\\", ""},
            {"no backslash", false, "Fotos", "Fotos"},
            {"empty", false, "", ""},
            {"drive root", false, "C:\\", ""},
            {"bare drive", false, "C:", "C:"},
            {"share root", false, "\\\\srv\\share", "share"},
            {"a single backslash", false, "\\", ""},
            {"a trailing slash belongs to the name", false, "C:\\Datos/", "Datos/"},
            {"cp932: name that ends in trail byte 0x5C", true, "C:\\Datos\\" + kSo, kSo},
            {"cp932: trail byte 0x5C in the middle", true, "C:\\" + kHyo + "x\\a" + kSo + "b", "a" + kSo + "b"},
            {"single-byte: the trail byte ends the path", false, "C:\\Datos\\" + kSo, ""},
            {"cp932: half-width kana before a backslash", true, "\xB1\\x", "x"},
        },
        UltimaCarpeta);
}

TEST(TrimErrorText, CutsClosingFullStopsBlanksAndControlCharacters) {
    const struct {
        const char* what;
        std::string input;
        std::string expected;
    } cases[] = {
        {"system text", "File not found.\r\n", "File not found"},
        {"full stop and line break only", ".\r\n", ""},
        {"runs of stops, blanks and controls", "Locked . . .\r\n \t\x01\x1F", "Locked"},
        {"inner full stops stay", "No. 5 failed.\r\n", "No. 5 failed"},
        {"no closing characters", "Sin texto", "Sin texto"},
        {"other punctuation stays", "Fin!\r\n", "Fin!"},
        {"empty", "", ""},
        {"only blanks and control characters", "\r\n\t \x01", ""},
        {"DEL is no control character here", "a\x7F", "a\x7F"},
        {"bytes above 0x7F are characters", "Cach\xE9.\r\n", "Cach\xE9"},
        {"cp1252 ellipsis stays", "Espera\x85\r\n", "Espera\x85"},
        {"a leading blank stays", " a.", " a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(runtext::TrimErrorText(c.input), c.expected);
    }
}

}  // namespace
