// Base of the tests on real files: a fresh tree for each test, and the
// current directory put back when the test ends (the listing moves it).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "TempTree.h"
#include "Win32FileOps.h"

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override { start_ = CurrentDirectory(); }
    // Runs before the tree is removed: a folder in use can't be removed.
    void TearDown() override { EnterStart(); }
    void EnterStart() { ASSERT_TRUE(fs.EnterFolder(start_)) << start_; }

    TempTree tree;
    Win32FileOps fs;

private:
    std::string start_;
};
