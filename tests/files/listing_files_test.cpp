// The listing on real files: the shared table of folder texts
// (ListingTable.cpp), and whole runs over folder texts that the system reads
// otherwise than typed and over a folder beyond 260 characters, with the
// system's own EnterFolder and with Windows' limit on the current
// directory's length.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "EnterLimit.h"
#include "ListingTable.h"
#include "CopyCall.h"
#include "RunHelpers.h"
#include "Win32ContractTree.h"

namespace {

INSTANTIATE_TEST_SUITE_P(Win32, ListingTable, ::testing::Values(&MakeWin32ContractTree));

class ListingRunTest : public CopyRunFilesTest {};

// Makes the folder and every folder on the way to it.
void Folders(TempTree& t, const std::string& relative) {
    for (std::size_t at = relative.find('\\'); at != std::string::npos; at = relative.find('\\', at + 1))
        t.Folder(relative.substr(0, at));
    t.Folder(relative);
}

const std::string kLong = std::string(150, 'l') + "\\" + std::string(150, 'm');

TEST_F(ListingRunTest, WholeRunsCopyFromTheFolderTheSystemReadsAndShowIt) {
    const struct {
        const char* what;
        std::string folder;  // below the tree's root: the subfolders a and b
        std::string text;    // the folder text, below the tree's root
        bool limit;          // Windows' limit on entering
    } rows[] = {
        {"a trailing blank", "datos", "datos ", false},
        {"dot-dot at the end", "datos", "datos\\a\\..", false},
        {"a trailing blank, entering limited", "datos", "datos ", true},
        {"beyond 260 characters", kLong, kLong, false},
        {"beyond 260 characters, entering limited as on Windows", kLong, kLong, true},
        {"beyond 260 characters with a trailing dot, entering limited", kLong, kLong + ".", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TempTree t;
        Folders(t, row.folder + "\\a");
        t.Folder(row.folder + "\\b");
        t.File(row.folder + "\\a\\acta.pdf", Contents("a" + row.folder, 5000));
        t.File(row.folder + "\\b\\acta.pdf", Contents("b" + row.folder, 7000));
        t.File(row.folder + "\\b.pdf", "el de antes");
        const Snapshot before = t.Take();
        ASSERT_TRUE(fs.EnterFolder(t.Root()));

        WindowsEnterLimit limited(fs);
        FileOps& ops = row.limit ? static_cast<FileOps&>(limited) : fs;
        CopyRecorder recorder;
        const std::string folder = t.Path(row.folder);
        // Whether the current directory can follow the listing there.
        const bool enters = ops.EnterFolder(folder);
        ASSERT_TRUE(fs.EnterFolder(t.Root()));

        RecordingWindow window(t.Path(row.text), "acta.pdf");
        RunCopy(window, ops, &recorder);

        // The lines and the status bar name the folder the system read.
        const std::vector<std::string> lines = {
            expected::CopiedLine(folder + "\\a\\acta.pdf", folder + "\\a.pdf"),
            expected::CopiedLine(folder + "\\b\\acta.pdf", folder + "\\b.pdf"),
        };
        ExpectFinishedRun(window, lines, before, t.Take(),
                          {{row.folder + "\\a.pdf", Contents("a" + row.folder, 5000)},
                           {row.folder + "\\b.pdf", Contents("b" + row.folder, 7000)}});
        ASSERT_EQ(recorder.Copies().size(), 2u);
        EXPECT_EQ(recorder.Copies()[0].source, ExtendedLength(folder + "\\a\\acta.pdf"));
        EXPECT_EQ(recorder.Copies()[1].target, ExtendedLength(folder + "\\b.pdf"));
        EXPECT_EQ(CurrentDirectory(), enters ? folder : t.Root());
        if (row.limit && folder.size() > 258) {
            EXPECT_FALSE(enters) << "the limit holds";
        }
        ASSERT_TRUE(fs.EnterFolder(t.Root() + "\\.."));
    }
}

// What this system does with a folder beyond Windows' limit: the test above
// holds for either answer; this one says which it is here.
TEST_F(ListingRunTest, TheSystemsOwnAnswerForALongCurrentDirectory) {
    Folders(tree, kLong);
    const std::string folder = tree.Path(kLong);
    const std::string start = CurrentDirectory();
    const bool entered = fs.EnterFolder(folder);
    std::printf("[   INFO   ] SetCurrentDirectoryA of %zu characters: %s\n", folder.size(),
                entered ? "entered" : "refused");
    EXPECT_EQ(CurrentDirectory(), entered ? folder : start);
    if (entered) {
        EXPECT_EQ(fs.CurrentFolder(), folder);
    }
}

}  // namespace
