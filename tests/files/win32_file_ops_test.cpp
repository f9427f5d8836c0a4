// The Win32 file operations on real files: the shared FileOps contract, and
// what only the system shows (the read-only attribute for a plain user, the
// user's locale). The error texts are those of Wine's English message table.
#include <gtest/gtest.h>

#include <windows.h>

#include "FileOpsContract.h"
#include "FilesTest.h"
#include "TestEnvironment.h"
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
    ASSERT_NE(code, 0u) << kPlainUser;
    EXPECT_EQ(code, static_cast<std::uint32_t>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(after.at("destino.pdf"), "viejo");
}

TEST(Win32CompareNoCase, OrdersAsTheUsersLocale) {
    Win32FileOps fs;
    // What the in-memory model's byte order does not share: "_" before
    // digits, accents weighing less than letters.
    const OrderRow rows[] = {
        {"_", "0", false},
        {"ano", "a\xF1o", false},
        {"a\xF1o", "anp", false},
        {"A\xD1O", "a\xF1o", true},
    };
    for (const OrderRow& row : rows) ExpectOrder(fs, row);
}

TEST(Win32CompareNoCase, AComparisonTheSystemRefusesReadsAsTheByteOrder) {
    // A locale the system does not know makes every comparison and sort key
    // fail; the listing must still get an order, and no two names equal.
    Win32FileOps fs(0x7FFF0000);
    ASSERT_EQ(CompareStringA(0x7FFF0000, NORM_IGNORECASE, "a", 1, "b", 1), 0) << "the locale is known after all";
    std::string key;
    EXPECT_FALSE(fs.SortKey("a", key)) << "so the listing compares instead";
    const OrderRow rows[] = {
        {"B", "a", false}, {"a", "b", false}, {"abc", "abd", false}, {"x", "x", true}, {"ab", "abc", false}};
    for (const OrderRow& row : rows) ExpectOrder(fs, row);
}

}  // namespace
