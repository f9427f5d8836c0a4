// The table of the ways of the copy (CopyWayTable.cpp) on real files.
#include "CopyWayTable.h"
#include "Win32ContractTree.h"

namespace {

INSTANTIATE_TEST_SUITE_P(Win32, CopyWayTable, ::testing::Values(&MakeWin32ContractTree));

}  // namespace
