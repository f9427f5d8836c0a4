// The Win32 file operations on real files, as the listing and the copy run
// use them. The error texts are those of Wine's English message table.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include <windows.h>

#include "FilesTest.h"
#include "copy/Paths.h"

namespace {

class Win32FileOpsTest : public FilesTest {};

TEST_F(Win32FileOpsTest, EntersFoldersAndReportsTheCurrentOne) {
    tree.Folder("uno");
    tree.Folder("uno\\Dos");
    tree.File("fichero.txt", "x");
    ASSERT_TRUE(fs.EnterFolder(tree.Root()));
    EXPECT_EQ(fs.CurrentFolder(), tree.Root());

    // Walked in order: each row starts where the one before left off.
    struct Row {
        const char* text;
        bool enters;
        std::string current;
    };
    const std::string drive = tree.Root().substr(0, 2);
    const Row rows[] = {
        {"uno", true, tree.Path("uno")},
        {"Dos\\", true, tree.Path("uno\\Dos")},  // no trailing backslash reported
        {"..\\..", true, tree.Root()},
        {"falta", false, tree.Root()},        // missing: stays
        {"fichero.txt", false, tree.Root()},  // a file is no folder
        {"", false, tree.Root()},
        {"\\", true, drive + "\\"},  // a root keeps its backslash
        {tree.Root().c_str() + 2, true, tree.Root()},  // rooted on the current drive
        {"uno\\Dos\\..\\.", true, tree.Path("uno")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(fs.EnterFolder(row.text), row.enters);
        EXPECT_EQ(fs.CurrentFolder(), row.current);
    }
}

TEST_F(Win32FileOpsTest, FullPathResolvesAgainstTheCurrentDirectory) {
    tree.Folder("uno");
    ASSERT_TRUE(fs.EnterFolder(tree.Path("uno")));
    const std::string drive = tree.Root().substr(0, 2);
    const struct {
        std::string text;
        std::string full;
    } rows[] = {
        {"dos", tree.Path("uno\\dos")},  // need not exist
        {"dos\\", tree.Path("uno\\dos\\")},
        {".", tree.Path("uno")},
        {"..\\x", tree.Path("x")},
        {tree.Root().substr(2) + "\\a", tree.Path("a")},  // rooted
        {drive + "dos", tree.Path("uno\\dos")},           // drive-relative, the current drive
        {drive + "\\abs\\..\\b", drive + "\\b"},
        {tree.Path("a\\b"), tree.Path("a\\b")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        std::string full = "stale";
        EXPECT_TRUE(fs.FullPath(row.text, full));
        EXPECT_EQ(full, row.full);
    }
    EXPECT_EQ(fs.CurrentFolder(), tree.Path("uno")) << "resolving moves nothing";
}

TEST_F(Win32FileOpsTest, ListsEveryEntryWithItsAttributes) {
    tree.Folder("sub");
    tree.Folder("oculta");
    tree.SetAttributes("oculta", FILE_ATTRIBUTE_HIDDEN);
    tree.Folder("sistema");
    tree.SetAttributes("sistema", FILE_ATTRIBUTE_SYSTEM);
    tree.Folder(".punto");
    tree.File("sin-punto", "a");
    tree.File("f.txt", "b");
    tree.File("ro.txt", "c");
    tree.SetAttributes("ro.txt", FILE_ATTRIBUTE_READONLY);

    std::vector<DirEntry> entries;
    ASSERT_TRUE(fs.ListEntries(tree.Path("*.*"), entries));
    tree.SetAttributes("ro.txt", FILE_ATTRIBUTE_NORMAL);

    constexpr std::uint32_t kShown = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                     FILE_ATTRIBUTE_READONLY;
    std::map<std::string, std::uint32_t> found;
    for (const DirEntry& entry : entries) {
        EXPECT_EQ(found.count(entry.name), 0u) << "listed twice: " << entry.name;
        found[entry.name] = entry.attributes & kShown;
    }
    const std::map<std::string, std::uint32_t> expected = {
        {".", FILE_ATTRIBUTE_DIRECTORY},
        {"..", FILE_ATTRIBUTE_DIRECTORY},
        {"sub", FILE_ATTRIBUTE_DIRECTORY},
        {"oculta", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN},
        {"sistema", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_SYSTEM},
        {".punto", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN},  // Wine hides dot names
        {"sin-punto", 0},                                              // "*.*" matches it too
        {"f.txt", 0},
        {"ro.txt", FILE_ATTRIBUTE_READONLY},
    };
    EXPECT_EQ(found, expected);
}

TEST_F(Win32FileOpsTest, ListingAMissingOrUnreadableFolderDoesNotStart) {
    tree.Folder("cerrada");
    tree.File("cerrada\\dentro.txt", "x");
    std::vector<DirEntry> entries{{"previa", 0}};
    EXPECT_FALSE(fs.ListEntries(tree.Path("falta\\*.*"), entries));
    EXPECT_FALSE(fs.ListEntries(tree.Path("cerrada\\*.nada"), entries));  // nothing matches
    EXPECT_EQ(entries.size(), 1u) << "nothing added";
    if (!tree.Lock("cerrada")) GTEST_SKIP() << "this system cannot make a folder unreadable for the test's user";
    EXPECT_FALSE(fs.ListEntries(tree.Path("cerrada\\*.*"), entries));
    EXPECT_FALSE(fs.EnterFolder(tree.Path("cerrada")));
}

TEST_F(Win32FileOpsTest, IsFileOnlyForAnExistingFile) {
    tree.Folder("sub");
    tree.File("sub\\f.txt", "x");
    const struct {
        std::string path;
        bool file;
    } rows[] = {
        {tree.Path("sub\\f.txt"), true},   {tree.Path("sub\\F.TXT"), true},  // case ignored
        {tree.Path("sub"), false},         {tree.Path("sub\\"), false},
        {tree.Path("sub\\g.txt"), false},  {tree.Path("falta\\f.txt"), false},
        {tree.Path("sub\\f.txt\\"), false}, {"", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(fs.IsFile(row.path), row.file);
    }
}

TEST_F(Win32FileOpsTest, CopyReplacingGivesTheSystemsCodes) {
    tree.Folder("sub");
    tree.Folder("sub\\carpeta");
    const std::string source = Contents("fuente", 100000);
    tree.File("sub\\acta.pdf", source);
    tree.File("viejo.pdf", "viejo");
    tree.File("abierto.pdf", "abierto");
    HANDLE held = CreateFileA(tree.Path("abierto.pdf").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);

    const struct {
        const char* what;
        std::string source;
        std::string target;
        std::uint32_t code;
    } rows[] = {
        {"new target", tree.Path("sub\\acta.pdf"), tree.Path("nuevo.pdf"), 0},
        {"existing target", tree.Path("sub\\acta.pdf"), tree.Path("viejo.pdf"), 0},
        {"missing source", tree.Path("sub\\falta.pdf"), tree.Path("x.pdf"), ERROR_FILE_NOT_FOUND},
        {"missing folder", tree.Path("falta\\acta.pdf"), tree.Path("x.pdf"), ERROR_PATH_NOT_FOUND},
        {"source is a folder", tree.Path("sub\\"), tree.Path("x.pdf"), ERROR_ACCESS_DENIED},
        {"target is a folder", tree.Path("sub\\acta.pdf"), tree.Path("sub\\carpeta"), ERROR_ACCESS_DENIED},
        {"target held open", tree.Path("sub\\acta.pdf"), tree.Path("abierto.pdf"), ERROR_SHARING_VIOLATION},
        {"onto itself", tree.Path("sub\\acta.pdf"), tree.Path("sub\\acta.pdf"), ERROR_SHARING_VIOLATION},
    };
    const Snapshot before = tree.Take();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(fs.CopyReplacing(row.source, row.target), row.code);
    }
    CloseHandle(held);
    ExpectOnlyWritten(before, tree.Take(), {{"nuevo.pdf", source}, {"viejo.pdf", source}});
}

TEST_F(Win32FileOpsTest, CopyReplacingRefusesAReadOnlyTarget) {
    tree.File("acta.pdf", "nuevo");
    tree.File("destino.pdf", "viejo");
    tree.SetAttributes("destino.pdf", FILE_ATTRIBUTE_READONLY);
    const std::uint32_t code = fs.CopyReplacing(tree.Path("acta.pdf"), tree.Path("destino.pdf"));
    const Snapshot after = tree.Take();
    tree.SetAttributes("destino.pdf", FILE_ATTRIBUTE_NORMAL);
    if (code == 0) GTEST_SKIP() << "Wine ignores the read-only attribute for root; run as a plain user";
    EXPECT_EQ(code, static_cast<std::uint32_t>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(after.at("destino.pdf"), "viejo");
}

TEST(Win32ErrorText, GivesTheSystemsTextAndNothingForAnUnknownCode) {
    Win32FileOps fs;
    const struct {
        std::uint32_t code;
        const char* text;
    } rows[] = {
        {ERROR_FILE_NOT_FOUND, "File not found"},     {ERROR_PATH_NOT_FOUND, "Path not found"},
        {ERROR_ACCESS_DENIED, "Access denied"},       {ERROR_SHARING_VIOLATION, "Sharing violation"},
        {ERROR_INVALID_NAME, "Invalid name"},         {ERROR_FILENAME_EXCED_RANGE, "File name is too long"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        const std::string raw = fs.ErrorText(row.code);
        EXPECT_EQ(raw, std::string(row.text) + ".\r\n");
        EXPECT_EQ(TrimErrorText(raw), row.text);
    }
    EXPECT_EQ(fs.ErrorText(0x2FFFFFFF), "");
    EXPECT_EQ(TrimErrorText(fs.ErrorText(0x2FFFFFFF)), "");
}

TEST(Win32CompareNoCase, OrdersAsTheUsersLocale) {
    Win32FileOps fs;
    // Each row: a sorts before b; a row with equal set compares equal.
    const struct {
        const char* a;
        const char* b;
        bool equal;
    } rows[] = {
        {"alfa", "Beta", false},  {"Beta", "gamma", false}, {"ALFA", "alfa", true},    {"10", "9", false},
        {"9", "alfa", false},     {" ", "_", false},        {"_", "0", false},         {"ano", "a\xF1o", false},
        {"a\xF1o", "anp", false}, {"A\xD1O", "a\xF1o", true}, {"abc", "abcd", false}, {"", "a", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.a) + " | " + row.b);
        if (row.equal) {
            EXPECT_EQ(fs.CompareNoCase(row.a, row.b), 0);
            EXPECT_EQ(fs.CompareNoCase(row.b, row.a), 0);
        } else {
            EXPECT_LT(fs.CompareNoCase(row.a, row.b), 0);
            EXPECT_GT(fs.CompareNoCase(row.b, row.a), 0);
        }
    }
}

TEST(Win32IsLeadByte, NoByteLeadsInCodePage1252) {
    if (GetACP() != 1252) GTEST_SKIP() << "the ANSI code page is " << GetACP();
    Win32FileOps fs;
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        EXPECT_FALSE(fs.IsLeadByte(static_cast<unsigned char>(byte)));
    }
}

}  // namespace
