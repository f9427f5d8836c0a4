// A whole run on a file system that fills up: the test command mounts a
// small one (about 1 MiB) at QUORVANE_FULL_DISK for this program alone, as
// root, and gives it to the test's user. A copy that does not fit costs the
// old target nothing and leaves no file behind; a subfolder that leads to
// that nearly full file system from an ordinary disk is only read.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>

#include "CopyCall.h"
#include "RunHelpers.h"
#include "Paths.h"

namespace {

// Wine shows the Linux root as drive Z:.
std::string FullDiskFolder() {
    std::string path = "Z:" QUORVANE_FULL_DISK;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// The current directory put back before the tree goes (the listing moves it):
// made after the tree, so that it goes first.
struct BackToStart {
    Win32FileOps& fs;
    std::string start = CurrentDirectory();
    ~BackToStart() { fs.EnterFolder(start); }
};

std::uint32_t Attributes(const TempTree& tree, const std::string& relative) {
    return GetFileAttributesA(tree.Path(relative).c_str());
}

::testing::AssertionResult SmallDiskMounted(const std::string& disk) {
    ULARGE_INTEGER total{};
    if (GetDiskFreeSpaceExA(disk.c_str(), nullptr, &total, nullptr) && total.QuadPart <= 8u * 1024 * 1024)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "\n\n*** NO SMALL FILE SYSTEM AT " << disk << " ***\n"
           << "This test needs the file system of about 1 MiB that scripts/test.sh mounts there when it runs as root. "
              "Run the test command as root; this test does not pass without it.\n";
}

std::uint64_t FreeBytes(const std::string& disk) {
    ULARGE_INTEGER available{};
    EXPECT_TRUE(GetDiskFreeSpaceExA(disk.c_str(), &available, nullptr, nullptr));
    return available.QuadPart;
}

// The last-write time of a folder, as its parent's listing shows it.
std::uint64_t LastWrite(const std::string& path) {
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(path.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return 0;
    FindClose(find);
    return (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
}

TEST(FullDisk, ACopyThatDoesNotFitKeepsTheOldTargetAndLeavesNoFile) {
    const std::string disk = FullDiskFolder();
    ASSERT_TRUE(SmallDiskMounted(disk));
    ULARGE_INTEGER available{};

    Win32FileOps fs;

    TempTree tree(disk);
    BackToStart back{fs};
    tree.Folder("d");
    tree.Folder("d\\cabe");
    tree.Folder("d\\grande");
    tree.Folder("d\\nueva");
    const std::string small = Contents("cabe", 20 * 1024);
    tree.File("d\\cabe\\acta.pdf", small);
    const std::string old = Contents("el de antes", 50 * 1024);
    tree.File("d\\grande.pdf", old);
    tree.SetAttributes("d\\grande.pdf", FILE_ATTRIBUTE_ARCHIVE);
    // Two sources that both fit on the disk, but neither twice.
    ASSERT_TRUE(GetDiskFreeSpaceExA(disk.c_str(), &available, nullptr, nullptr));
    const std::size_t big = static_cast<std::size_t>(available.QuadPart) * 45 / 100;
    tree.File("d\\grande\\acta.pdf", Contents("grande", big));
    tree.File("d\\nueva\\acta.pdf", Contents("nueva", big));
    const std::uint32_t oldAttributes = Attributes(tree, "d\\grande.pdf");
    const Snapshot before = tree.Take();

    const std::string l = tree.Path("d");
    RecordingWindow window(l, "acta.pdf");
    RunCopy(window, fs);

    const std::vector<std::string> lines = {
        expected::CopiedLine(l + "\\cabe\\acta.pdf", l + "\\cabe.pdf"),
        expected::ErrorLine(l + "\\grande\\acta.pdf", l + "\\grande.pdf", expected::kDiskFull),
        expected::ErrorLine(l + "\\nueva\\acta.pdf", l + "\\nueva.pdf", expected::kDiskFull),
    };
    // The old target byte for byte and with its attributes, no nueva.pdf,
    // and nothing of the run's own (its folder, a temporary) anywhere.
    ExpectFinishedRun(window, lines, before, tree.Take(), {{"d\\cabe.pdf", small}});
    EXPECT_EQ(Attributes(tree, "d\\grande.pdf"), oldAttributes);

    // The system's own copy, as the program made it before, loses the old
    // target on this disk: the case above is a real one.
    EXPECT_EQ(fs.CopyReplacing(tree.Path("d\\grande\\acta.pdf"), tree.Path("d\\grande.pdf")),
              static_cast<std::uint32_t>(ERROR_DISK_FULL));
    EXPECT_NE(tree.Read("d\\grande.pdf"), old) << "the system's own copy kept the old target";
}

// A subfolder of a folder on the ordinary disk that is a symbolic link to a
// folder on the nearly full file system: the copies out of it succeed, since
// the targets' disk has room, and nothing is written there (a temporary made
// beside the source would not fit).
TEST(FullDisk, ASubfolderOnAFullVolumeIsOnlyRead) {
    const std::string disk = FullDiskFolder();
    ASSERT_TRUE(SmallDiskMounted(disk));

    Win32FileOps fs;
    TempTree full(disk);
    full.Folder("lejos");
    const std::string source = Contents("lejos", static_cast<std::size_t>(FreeBytes(disk) * 40 / 100));
    full.File("lejos\\acta.pdf", source);
    // Less room than the source takes.
    full.File("relleno", Contents("relleno", static_cast<std::size_t>(FreeBytes(disk) - source.size() / 2)));
    ASSERT_LT(FreeBytes(disk), source.size());

    TempTree ordinary;
    ordinary.Folder("d");
    ordinary.Folder("d\\cerca");
    const std::string small = Contents("cerca", 4096);
    ordinary.File("d\\cerca\\acta.pdf", small);
    ordinary.File("d\\lejos.pdf", Contents("el de antes", 8192));
    // Two links to it: one whose target exists, one whose target is new.
    ASSERT_TRUE(ordinary.LinuxLink("d\\lejos", full.Path("lejos")));
    ASSERT_TRUE(ordinary.LinuxLink("d\\otra", full.Path("lejos")));
    BackToStart back{fs};

    const Snapshot ordinaryBefore = ordinary.Take();
    const Snapshot fullBefore = full.Take();
    const std::uint64_t freeBefore = FreeBytes(disk);
    const std::uint64_t writtenBefore = LastWrite(full.Path("lejos"));

    const std::string l = ordinary.Path("d");
    CopyRecorder recorder;
    RecordingWindow window(l, "acta.pdf", &recorder);
    RunCopy(window, fs, &recorder);

    const std::vector<std::string> expected = {
        expected::CopiedLine(l + "\\cerca\\acta.pdf", l + "\\cerca.pdf"),
        expected::CopiedLine(l + "\\lejos\\acta.pdf", l + "\\lejos.pdf"),
        expected::CopiedLine(l + "\\otra\\acta.pdf", l + "\\otra.pdf"),
    };
    EXPECT_EQ(window.log, expected);
    EXPECT_EQ(window.panels[0], expected::Counts(3, 0));
    ASSERT_EQ(recorder.Copies().size(), 3u);
    EXPECT_EQ(recorder.Copies()[1].way, CopyWay::kReplaced);
    EXPECT_EQ(recorder.Copies()[2].way, CopyWay::kNew);
    ExpectOnlyWritten(ordinaryBefore, ordinary.Take(),
                      {{"d\\cerca.pdf", small}, {"d\\lejos.pdf", source}, {"d\\otra.pdf", source}});
    // The full volume as it was: its files, its free space, its folder's
    // last-write time.
    EXPECT_EQ(full.Take(), fullBefore);
    EXPECT_EQ(FreeBytes(disk), freeBefore);
    EXPECT_EQ(LastWrite(full.Path("lejos")), writtenBefore);
}

}  // namespace
