// One contract for every FileOps: the in-memory file system of the tests and
// the Win32 file operations on real files are held to the same table of
// cases, so that the model cannot drift from the system. A test program
// compiles FileOpsContract.cpp and instantiates the suite with a factory of
// its backend's tree:
//
//   INSTANTIATE_TEST_SUITE_P(Memory, FileOpsContract, ::testing::Values(&MakeMemTree));
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ContractTree.h"

// Two names in the order of fs.CompareNoCase: a sorts before b, both ways
// round; or, with `equal`, the two compare equal.
struct OrderRow {
    const char* a;
    const char* b;
    bool equal;
    std::string Name() const { return std::string(a) + " | " + b; }
};
// Names the row in its failures.
void ExpectOrder(FileOps& fs, const OrderRow& row);

class FileOpsContract : public ::testing::TestWithParam<ContractTreeFactory> {
protected:
    void SetUp() override { tree = GetParam()(); }
    void TearDown() override { tree.reset(); }

    FileOps& Fs() { return tree->Fs(); }

    std::unique_ptr<ContractTree> tree;
};
