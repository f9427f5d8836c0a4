// Folder names of every script on real files, in the code page of this
// program (1252, without the UTF-8 element in its manifest): a name the code
// page cannot hold is listed with '?' for what it lacks, gets its one line
// and is never read as another name.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

#include "TestEnvironment.h"
#include "UnicodeTree.h"

namespace {

class UnicodeNamesIn1252 : public FilesTest {};

TEST_F(UnicodeNamesIn1252, NamesTheCodePageLacksAreNeverReadAsOtherNames) {
    ASSERT_EQ(GetACP(), 1252u) << WrongCodePage(1252, kCodePage1252SetUp);
    const std::vector<std::string> log = CheckUnicodeTree(tree, fs);
    // What best fit would have read: a\b reaching the real a\b, Omega.
    for (const std::string& line : log) {
        EXPECT_EQ(line.find("\\a\\b"), std::string::npos) << line;
        EXPECT_EQ(line.find("\\c/d"), std::string::npos) << line;
    }
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& line) { return line.find("\\Omega\\") != std::string::npos; }),
              1);
}

}  // namespace
