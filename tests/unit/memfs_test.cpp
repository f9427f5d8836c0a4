// The in-memory file system behaves like the Win32 functions it stands for:
// the shared FileOps contract, and what only the model can show (drives with
// their own current directories, shares, the order of enumeration, injected
// failures, code page 932).
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "FileOpsContract.h"
#include "MemContractTree.h"
#include "MemFileSystem.h"

namespace {

std::unique_ptr<ContractTree> MakeMemTree() { return std::make_unique<MemContractTree>("C:\\Prog"); }

INSTANTIATE_TEST_SUITE_P(Memory, FileOpsContract, ::testing::Values(&MakeMemTree));

// C:\Prog (current, entered as c:\PROG), D:\Fotos (D:'s own current
// directory) and the share \\srv\share.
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

TEST_F(MemFs, ResolvesDrivesAndSharesLikeGetFullPathName) {
    const struct {
        std::string text;
        std::string full;  // empty: fails
    } cases[] = {
        {"a", "c:\\PROG\\a"},
        {"C:", "c:\\PROG"},
        {"D:", "D:\\Fotos"},
        {"D:x", "D:\\Fotos\\x"},
        {"E:x", "E:\\x"},
        {"\\\\srv\\share", "\\\\srv\\share"},
        {"\\\\srv\\share\\", "\\\\srv\\share\\"},
        {"\\\\srv\\share\\s\\..\\..", "\\\\srv\\share"},
        {"\\\\srv", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string full = "junk";
        EXPECT_EQ(fs.FullPath(c.text, full), !c.full.empty());
        EXPECT_EQ(full, c.full);
    }
}

TEST_F(MemFs, ReportsTheCurrentDirectoryOfDrivesAndShares) {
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

TEST_F(MemFs, EnumeratesInTheOrderOfCreationDotEntriesOnlyBelowARoot) {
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
    EXPECT_TRUE(fs.EnterFolder("C:\\Prog\\b")) << "a folder that cannot be listed can still be entered";
}

TEST_F(MemFs, CopiesFailReadOnlyAndInjectedTargets) {
    fs.FailCopiesTo("C:\\Prog\\locked.pdf", 32);
    const struct {
        std::string source;
        std::string target;
        std::uint32_t code;
    } cases[] = {
        {"C:\\Prog\\a\\acta.pdf", "C:\\Prog\\a.pdf", 0},
        {"C:\\Prog\\a\\nada.pdf", "C:\\Prog\\x.pdf", 2},
        {"C:\\Prog\\a\\acta.pdf", "C:\\Prog\\ro.pdf", 5},
        {"C:\\Prog\\a\\acta.pdf", "C:\\Prog\\locked.pdf", 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source + " -> " + c.target);
        EXPECT_EQ(fs.CopyReplacing(c.source, c.target), c.code);
    }
    EXPECT_EQ(fs.Contents("C:\\Prog\\a.pdf"), "acta");
    EXPECT_EQ(fs.Contents("C:\\Prog\\ro.pdf"), "ro");
    EXPECT_EQ(fs.Contents("C:\\Prog\\locked.pdf"), std::nullopt);
}

TEST_F(MemFs, TextsAndLeadBytesAsSetUp) {
    EXPECT_EQ(fs.ErrorText(1224), "");
    fs.SetErrorText(1224, "Otro.\r\n");
    EXPECT_EQ(fs.ErrorText(1224), "Otro.\r\n");
    std::string key = "stale";
    EXPECT_FALSE(fs.SortKey("alfa", key)) << "no keys until asked for";
    EXPECT_EQ(key, "");
    EXPECT_FALSE(fs.LeadBytes().IsLeadByte(0x83));
    fs.UseCodePage932();
    EXPECT_TRUE(fs.LeadBytes().IsLeadByte(0x83));
    EXPECT_TRUE(fs.LeadBytes().IsLeadByte(0xFC));
    EXPECT_FALSE(fs.LeadBytes().IsLeadByte(0xA0));
    EXPECT_FALSE(fs.LeadBytes().IsLeadByte('\\'));
    EXPECT_TRUE(fs.LeadBytes().IsLeadByte(0x81));
    EXPECT_FALSE(fs.LeadBytes().IsLeadByte(0x80));
}

}  // namespace
