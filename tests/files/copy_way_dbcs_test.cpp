// The table of the ways of the copy (CopyWayTable.cpp) on real files in code
// page 932, with the listed folder named so that it ends in a character
// whose second byte is a backslash (ソ, 0x83 0x5C).
#include "CopyWayTable.h"
#include "FolderFormTree.h"
#include "Win32ContractTree.h"

namespace {

std::unique_ptr<ContractTree> MakeDoubleByteTree() {
    return std::make_unique<FolderFormTree>(MakeWin32ContractTree(), "lista\x83\x5C");
}
INSTANTIATE_TEST_SUITE_P(Win32DoubleByte, CopyWayTable, ::testing::Values(&MakeDoubleByteTree));

}  // namespace
