// The table of the ways of the copy (CopyWayTable.cpp) on real files.
#include "CopyWayTable.h"
#include "Win32ContractTree.h"

namespace {

INSTANTIATE_TEST_SUITE_P(Win32, CopyWayTable, ::testing::Values(&MakeWin32ContractTree));

// The same ways with the listed folder on the tests' share (which
// scripts/wine-env.sh serves as \\quorvane\pruebas). Below a path past 260
// characters they are held in memory (copy_run_test.cpp): this program
// ends without a word when it holds them on real files.
std::unique_ptr<ContractTree> MakeShareTree() { return std::make_unique<Win32ContractTree>("\\\\quorvane\\pruebas"); }
INSTANTIATE_TEST_SUITE_P(Win32Forms, CopyWayTable, ::testing::Values(&MakeShareTree));

}  // namespace
