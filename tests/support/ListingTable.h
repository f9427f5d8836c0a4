// One table of folder texts for the listing, held against each backend of
// FileOps (ContractTree.h): the folder listed, the names and the current
// directory afterwards, once with the system's own EnterFolder and once with
// Windows' limit on the length of the current directory. A test program
// compiles ListingTable.cpp and instantiates the suite with its backend's
// tree.
#pragma once

#include <gtest/gtest.h>

#include "ContractTree.h"

class ListingTable : public ::testing::TestWithParam<ContractTreeFactory> {};
