// One table of whole copy runs, held against each backend of FileOps: the
// exact calls on the window, with the copies among them, and the files
// written. A test program compiles CopyRunTable.cpp and instantiates the
// suite with its backend's tree (ContractTree.h).
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "ContractTree.h"

class CopyRunTable : public ::testing::TestWithParam<ContractTreeFactory> {};
