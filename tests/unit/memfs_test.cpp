// The in-memory file system behaves like the Win32 functions it stands for,
// where the listing and the run rely on it.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "MemFileSystem.h"

namespace {

class MemFs : public ::testing::Test {
protected:
    void SetUp() override {
        fs.AddFile("C:\\Prog\\a\\acta.pdf", "acta");
        fs.AddFile("C:\\Prog\\ro.pdf", "ro", MemFileSystem::kReadOnly);
        fs.AddFolder("C:\\Prog\\b");
        fs.AddFolder("D:\\Fotos");
        fs.AddFolder("\\\\srv\\share\\s");
        fs.SetCurrentFolder("D:\\Fotos");
        fs.SetCurrentFolder("c:\\PROG");
    }
    MemFileSystem fs;
};

TEST_F(MemFs, ResolvesPathsLikeGetFullPathName) {
    const struct {
        std::string text;
        std::string full;  // empty: fails
    } cases[] = {
        {"a", "c:\\PROG\\a"},
        {"a\\", "c:\\PROG\\a\\"},
        {"a/b", "c:\\PROG\\a\\b"},
        {".\\a\\..\\b", "c:\\PROG\\b"},
        {"..\\..\\..", "c:\\"},
        {"\\x", "c:\\x"},
        {"C:", "c:\\PROG"},
        {"D:", "D:\\Fotos"},
        {"D:x", "D:\\Fotos\\x"},
        {"E:x", "E:\\x"},
        {"C:\\a\\.\\b\\..\\c", "C:\\a\\c"},
        {"C:\\a\\\\b", "C:\\a\\b"},
        {"\\\\srv\\share", "\\\\srv\\share"},
        {"\\\\srv\\share\\", "\\\\srv\\share\\"},
        {"\\\\srv\\share\\s\\..\\..", "\\\\srv\\share"},
        {"\\\\srv", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string full = "junk";
        EXPECT_EQ(fs.FullPath(c.text, full), !c.full.empty());
        EXPECT_EQ(full, c.full);
    }
}

TEST_F(MemFs, ReportsTheCurrentDirectoryAsEnteredWithABackslashOnlyAtARoot) {
    EXPECT_EQ(fs.CurrentFolder(), "c:\\PROG");
    const struct {
        std::string enter;
        std::string reported;
    } cases[] = {
        {"C:\\prog\\A\\", "C:\\prog\\A"}, {"\\", "C:\\"}, {"D:", "D:\\Fotos"},
        {"\\\\SRV\\share", "\\\\SRV\\share\\"}, {"s", "\\\\SRV\\share\\s"}, {"\\", "\\\\SRV\\share\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.enter);
        EXPECT_TRUE(fs.EnterFolder(c.enter));
        EXPECT_EQ(fs.CurrentFolder(), c.reported);
    }
    for (const std::string missing : {"C:\\Nada", "C:\\Prog\\ro.pdf", "Q:\\", ""}) {
        SCOPED_TRACE(missing);
        EXPECT_FALSE(fs.EnterFolder(missing));
        EXPECT_EQ(fs.CurrentFolder(), "\\\\SRV\\share\\");
    }
}

TEST_F(MemFs, EnumeratesDotEntriesOnlyBelowARoot) {
    std::vector<DirEntry> entries;
    ASSERT_TRUE(fs.ListEntries("C:\\Prog\\*.*", entries));
    std::vector<std::string> names;
    for (const DirEntry& e : entries) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "a", "ro.pdf", "b"}));
    entries.clear();
    ASSERT_TRUE(fs.ListEntries("C:\\*.*", entries));
    EXPECT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "Prog");
    entries.clear();
    fs.AddFolder("E:\\");
    EXPECT_FALSE(fs.ListEntries("E:\\*.*", entries)) << "an empty root has nothing to enumerate";
    fs.DenyList("C:\\Prog\\b");
    EXPECT_FALSE(fs.ListEntries("C:\\Prog\\b\\*.*", entries));
    EXPECT_TRUE(entries.empty());
}

TEST_F(MemFs, CopiesWithTheCodesOfCopyFile) {
    fs.FailCopiesTo("C:\\Prog\\locked.pdf", 32);
    const struct {
        std::string source;
        std::string target;
        std::uint32_t code;
    } cases[] = {
        {"C:\\Prog\\a\\acta.pdf", "C:\\Prog\\a.pdf", 0},
        {"a\\acta.pdf", "b\\acta.pdf", 0},
        {"C:\\Prog\\a\\nada.pdf", "C:\\Prog\\x.pdf", 2},
        {"C:\\Prog\\nada\\acta.pdf", "C:\\Prog\\x.pdf", 3},
        {"C:\\Prog\\a\\acta.pdf", "C:\\Prog\\nada\\x.pdf", 3},
        {"C:\\Prog\\a\\", "C:\\Prog\\x.pdf", 5},
        {"C:\\Prog\\a", "C:\\Prog\\x.pdf", 5},
        {"C:\\Prog\\a\\acta.pdf", "C:\\Prog\\b", 5},
        {"C:\\Prog\\a\\acta.pdf", "C:\\Prog\\ro.pdf", 5},
        {"C:\\Prog\\a\\acta.pdf", "C:\\PROG\\A\\ACTA.PDF", 32},
        {"C:\\Prog\\a\\acta.pdf", "C:\\Prog\\locked.pdf", 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source + " -> " + c.target);
        EXPECT_EQ(fs.CopyReplacing(c.source, c.target), c.code);
    }
    EXPECT_EQ(fs.Contents("C:\\Prog\\a.pdf"), "acta");
    EXPECT_EQ(fs.Contents("C:\\Prog\\b\\acta.pdf"), "acta");
    EXPECT_EQ(fs.Contents("C:\\Prog\\ro.pdf"), "ro");
    EXPECT_EQ(fs.Contents("C:\\Prog\\locked.pdf"), std::nullopt);
    EXPECT_EQ(fs.Copies().size(), std::size(cases));
    EXPECT_EQ(fs.Copies()[2].result, 2u);
}

TEST_F(MemFs, TextsOrderAndLeadBytes) {
    EXPECT_EQ(fs.ErrorText(2), "File not found.\r\n");
    EXPECT_EQ(fs.ErrorText(5), "Access denied.\r\n");
    EXPECT_EQ(fs.ErrorText(1224), "");
    EXPECT_LT(fs.CompareNoCase("alfa", "Beta"), 0);
    EXPECT_LT(fs.CompareNoCase("10", "9"), 0);
    EXPECT_LT(fs.CompareNoCase("9", "a"), 0);
    EXPECT_EQ(fs.CompareNoCase("Alfa", "aLFA"), 0);
    EXPECT_GT(fs.CompareNoCase("alfa2", "ALFA"), 0);
    EXPECT_FALSE(fs.IsLeadByte(0x83));
    fs.UseCodePage932();
    EXPECT_TRUE(fs.IsLeadByte(0x83));
    EXPECT_TRUE(fs.IsLeadByte(0xFC));
    EXPECT_FALSE(fs.IsLeadByte(0xA0));
    EXPECT_FALSE(fs.IsLeadByte('\\'));
}

}  // namespace
