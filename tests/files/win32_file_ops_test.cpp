// The Win32 file operations on real files: the shared FileOps contract, and
// what only the system shows (the read-only attribute for a plain user, the
// user's locale). The error texts are those of Wine's English message table.
#include <gtest/gtest.h>

#include <windows.h>

#include "FileOpsContract.h"
#include "FilesTest.h"
#include "Win32ContractTree.h"

namespace {

INSTANTIATE_TEST_SUITE_P(Win32, FileOpsContract, ::testing::Values(&MakeWin32ContractTree));

class Win32FileOpsTest : public FilesTest {};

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
        ExpectOrder(fs, row.a, row.b, row.equal);
    }
}

}  // namespace
