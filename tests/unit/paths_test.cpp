// The text rules of the copy run and the listing: folder prefix, extension,
// last name and the trimming of error texts, in a single-byte code page and
// in code page 932, whose trail bytes include the backslash byte 0x5C.
#include <gtest/gtest.h>

#include <string>

#include "MemFileSystem.h"
#include "MemPaths.h"
#include "Listing.h"
#include "Paths.h"
#include "RunTexts.h"
#include "SystemPaths.h"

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

namespace {

TEST(RootLength, EndsAfterTheBackslashOfADriveOrAShareInEitherForm) {
    const struct {
        const char* what;
        bool dbcs;
        std::string path;
        std::size_t length;
    } cases[] = {
        {"drive root", false, "C:\\", 3},
        {"below a drive root", false, "C:\\a\\b", 3},
        {"bare drive: no root of a full path", false, "C:", 0},
        {"share root", false, "\\\\srv\\share\\", 12},
        {"share root without its backslash", false, "\\\\srv\\share", 11},
        {"below a share", false, "\\\\srv\\share\\a", 12},
        {"a server without share", false, "\\\\srv\\", 0},
        {"extended drive", false, "\\\\?\\C:\\a", 7},
        {"extended share", false, "\\\\?\\UNC\\srv\\share\\a", 18},
        {"device namespace", false, "\\\\.\\nul", 0},
        {"relative", false, "a\\b", 0},
        {"cp932: a server whose trail byte is 0x5C", true, "\\\\" + kSo + "\\s\\a", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RootLength(c.path, c.dbcs ? mempath::CodePage932() : CodePage()), c.length);
    }
}

TEST(ReadNames, ReadsARelativeTextBelowAFolderAsTheSystemDoes) {
    using Names = std::vector<std::string>;
    const struct {
        const char* what;
        bool dbcs;
        std::string text;
        std::size_t depth;
        std::size_t kept;
        Names names;
        bool trailing;
    } cases[] = {
        {"a plain name", false, "acta.pdf", 2, 2, {"acta.pdf"}, false},
        {"a folder part", false, "docs\\acta.pdf", 2, 2, {"docs", "acta.pdf"}, false},
        {"a slash separates too", false, "docs/acta.pdf", 2, 2, {"docs", "acta.pdf"}, false},
        {"runs of separators count as one", false, "docs\\\\/acta.pdf", 2, 2, {"docs", "acta.pdf"}, false},
        {"a dot stays", false, ".\\acta.pdf", 2, 2, {"acta.pdf"}, false},
        {"dot-dot climbs into the folder", false, "..\\x", 2, 1, {"x"}, false},
        {"dot-dot takes a name of the text first", false, "a\\..\\x", 2, 2, {"x"}, false},
        {"dot-dot never past the root", false, "..\\..\\..\\x", 2, 0, {"x"}, false},
        {"one trailing dot of a name a separator follows", false, "x..\\y", 1, 1, {"x.", "y"}, false},
        {"a blank after the dot keeps both", false, "x. \\y", 1, 1, {"x. ", "y"}, false},
        {"the last name loses its dots and blanks", false, "acta.pdf. .", 1, 1, {"acta.pdf"}, false},
        {"a last name of dots and blanks goes", false, "x\\. .", 1, 1, {"x"}, true},
        {"a trailing separator", false, "docs\\", 1, 1, {"docs"}, true},
        {"nothing but dot-dot", false, "..", 2, 1, {}, false},
        {"empty", false, "", 1, 1, {}, false},
        {"cp932: a trail byte 0x5C is no separator", true, kSo + "\\x", 1, 1, {kSo, "x"}, false},
        {"single-byte: the same byte is one", false, kSo + "\\x", 1, 1, {"\x83", "x"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const NamesRead read = ReadNames(c.text, c.depth, c.dbcs ? mempath::CodePage932() : CodePage());
        EXPECT_EQ(read.kept, c.kept);
        EXPECT_EQ(read.names, c.names);
        EXPECT_EQ(read.trailingSeparator, c.trailing);
    }
}

}  // namespace

namespace {

TEST(ExtendedLength, PrefixesFullPathsAndLeavesEveryOtherText) {
    const struct {
        const char* what;
        std::string text;
        std::string expected;
    } cases[] = {
        {"from a drive root", "C:\\d\\x.", "\\\\?\\C:\\d\\x."},
        {"a share", "\\\\srv\\share\\a ", "\\\\?\\UNC\\srv\\share\\a "},
        {"already extended", "\\\\?\\C:\\d", "\\\\?\\C:\\d"},
        {"the device namespace", "\\\\.\\nul", "\\\\.\\nul"},
        {"relative", "d\\x", "d\\x"},
        {"bare drive", "C:", "C:"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ExtendedLength(c.text), c.expected);
    }
}

// The exact source and target of a subfolder, read from the listed exact
// folder and the file-name text by the system's rules, whichever way the
// text climbs. (How the system reads the folder text itself is the
// listing's: its exact folder is checked there.)
TEST(ResolveSystemPaths, ReadsTheFileNameTextBelowEachSubfolder) {
    const struct {
        const char* what;
        std::string folder;
        std::string fileName;
        std::string source;  // of the subfolder "s."
        std::string target;
    } cases[] = {
        {"a plain name", "\\\\?\\C:\\datos\\", "acta.pdf", "\\\\?\\C:\\datos\\s.\\acta.pdf",
         "\\\\?\\C:\\datos\\s..pdf"},
        {"a folder part with a slash", "\\\\?\\C:\\datos\\", "docs/acta.pdf", "\\\\?\\C:\\datos\\s.\\docs\\acta.pdf",
         "\\\\?\\C:\\datos\\s..pdf"},
        {"trailing dots and blanks: the extension is gone", "\\\\?\\C:\\datos\\", "acta.pdf. ",
         "\\\\?\\C:\\datos\\s.\\acta.pdf", "\\\\?\\C:\\datos\\s."},
        {"into the listed folder", "\\\\?\\C:\\datos\\", "..\\x.pdf", "\\\\?\\C:\\datos\\x.pdf",
         "\\\\?\\C:\\datos\\s..pdf"},
        {"to the drive root", "\\\\?\\C:\\datos\\", "..\\..\\x.pdf", "\\\\?\\C:\\x.pdf", "\\\\?\\C:\\datos\\s..pdf"},
        {"past the drive root", "\\\\?\\C:\\datos\\", "..\\..\\..\\x.pdf", "\\\\?\\C:\\x.pdf",
         "\\\\?\\C:\\datos\\s..pdf"},
        {"a deeper folder, two up", "\\\\?\\C:\\a\\b\\", "..\\..\\x", "\\\\?\\C:\\a\\x", "\\\\?\\C:\\a\\b\\s."},
        {"the subfolder itself, with a backslash", "\\\\?\\C:\\datos\\", "x\\..\\", "\\\\?\\C:\\datos\\s.\\",
         "\\\\?\\C:\\datos\\s."},
        {"on a share, up to its root", "\\\\?\\UNC\\srv\\share\\d\\", "..\\..\\..\\y.txt",
         "\\\\?\\UNC\\srv\\share\\y.txt", "\\\\?\\UNC\\srv\\share\\d\\s..txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SystemPaths paths = ResolveSystemPaths(c.folder, c.fileName, Extension(c.fileName, CodePage()),
                                                     CodePage());
        EXPECT_EQ(SystemSource(paths, "s."), c.source);
        EXPECT_EQ(SystemTarget(paths, "s."), c.target);
    }
}

}  // namespace
