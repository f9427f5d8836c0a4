// The copy's policy as one table of cases, held against each backend of
// FileOps: every way of kCopyWays (copy/TargetCopy.h) is shown by at least
// one row, a copy through RunCopy and the state it leaves; and the
// leftovers of stopped runs, which the next run removes or leaves alone. A
// test program compiles CopyWayTable.cpp and instantiates the suite with its
// backend's tree (ContractTree.h).
#pragma once

#include <gtest/gtest.h>

#include "ContractTree.h"

class CopyWayTable : public ::testing::TestWithParam<ContractTreeFactory> {};
