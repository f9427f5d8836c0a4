// The Win32 file operations on real files: the shared FileOps contract, and
// what only the system shows (Wine's hidden dot names, the read-only
// attribute for a plain user, the user's locale). The error texts are those
// of Wine's English message table.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include <windows.h>

#include "FileOpsContract.h"
#include "FilesTest.h"

namespace {

// The contract's tree on real files, under the user's temp folder; the
// current directory, the attributes and the held files are put back before
// the tree is removed.
class Win32ContractTree final : public ContractTree {
public:
    Win32ContractTree() : start_(CurrentDirectory()) {}
    ~Win32ContractTree() override {
        for (HANDLE held : held_) CloseHandle(held);
        for (const std::string& path : marked_) tree_.SetAttributes(path, FILE_ATTRIBUTE_NORMAL);
        fs_.EnterFolder(start_);
    }
    Win32ContractTree(const Win32ContractTree&) = delete;
    Win32ContractTree& operator=(const Win32ContractTree&) = delete;

    FileOps& Fs() override { return fs_; }
    std::string Root() override { return tree_.Root(); }
    void Folder(const std::string& relative, std::uint32_t attributes) override {
        tree_.Folder(relative);
        Mark(relative, attributes);
    }
    void File(const std::string& relative, const std::string& contents, std::uint32_t attributes) override {
        tree_.File(relative, contents);
        Mark(relative, attributes);
    }
    void HoldOpen(const std::string& relative) override {
        HANDLE held = CreateFileA(tree_.Path(relative).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE) << relative;
        held_.push_back(held);
    }
    bool Lock(const std::string& relative) override { return tree_.Lock(relative); }
    std::map<std::string, std::string> Files() override {
        std::map<std::string, std::string> files;
        for (const auto& [path, contents] : tree_.Take()) {
            if (contents) files[path] = *contents;
        }
        return files;
    }
    bool SingleByteCodePage() override { return GetACP() == 1252; }

private:
    void Mark(const std::string& relative, std::uint32_t attributes) {
        if (attributes == 0) return;
        tree_.SetAttributes(relative, attributes);
        marked_.push_back(relative);
    }

    TempTree tree_;
    Win32FileOps fs_;
    std::string start_;
    std::vector<HANDLE> held_;
    std::vector<std::string> marked_;
};

std::unique_ptr<ContractTree> MakeWin32Tree() { return std::make_unique<Win32ContractTree>(); }

INSTANTIATE_TEST_SUITE_P(Win32, FileOpsContract, ::testing::Values(&MakeWin32Tree));

class Win32FileOpsTest : public FilesTest {};

TEST_F(Win32FileOpsTest, ListsNamesThatBeginWithADotAsHidden) {
    tree.Folder(".punto");
    tree.Folder("visible");
    std::vector<DirEntry> entries;
    ASSERT_TRUE(fs.ListEntries(tree.Path("*.*"), entries));
    std::map<std::string, std::uint32_t> found;
    for (const DirEntry& entry : entries) found[entry.name] = entry.attributes & (attr::kDirectory | attr::kHidden);
    EXPECT_EQ(found.at(".punto"), attr::kDirectory | attr::kHidden);  // Wine hides dot names
    EXPECT_EQ(found.at("visible"), attr::kDirectory);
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

TEST(Win32CompareNoCase, OrdersAsTheUsersLocale) {
    Win32FileOps fs;
    // Each row: a sorts before b; a row with equal set compares equal. What
    // the in-memory model's byte order does not share: "_" before digits,
    // accents weighing less than letters.
    const struct {
        const char* a;
        const char* b;
        bool equal;
    } rows[] = {
        {"_", "0", false}, {"ano", "a\xF1o", false}, {"a\xF1o", "anp", false}, {"A\xD1O", "a\xF1o", true},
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

}  // namespace
