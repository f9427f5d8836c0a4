// The table of the ways of the copy (CopyWayTable.cpp) on real files.
#include "CopyWayTable.h"
#include "FolderFormTree.h"
#include "Win32ContractTree.h"

namespace {

INSTANTIATE_TEST_SUITE_P(Win32, CopyWayTable, ::testing::Values(&MakeWin32ContractTree));

// The same ways with the listed folder on the tests' share (which
// scripts/wine-env.sh serves as \\quorvane\pruebas) and below a path past
// 260 characters.
std::unique_ptr<ContractTree> MakeShareTree() { return std::make_unique<Win32ContractTree>("\\\\quorvane\\pruebas"); }
std::unique_ptr<ContractTree> MakeLongTree() {
    return std::make_unique<FolderFormTree>(MakeWin32ContractTree(), std::string(250, 'x') + "\\lista");
}
INSTANTIATE_TEST_SUITE_P(Win32Forms, CopyWayTable, ::testing::Values(&MakeShareTree, &MakeLongTree));

}  // namespace
