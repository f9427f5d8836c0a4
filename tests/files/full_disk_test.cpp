// A whole run on a file system that fills up: the test command mounts a
// small one (about 1 MiB) at QUORVANE_FULL_DISK for this program alone, as
// root, and gives it to the test's user. A copy that does not fit costs the
// old target nothing and leaves no file behind.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>

#include "RunHelpers.h"
#include "copy/RunTexts.h"
#include "copy/Paths.h"

namespace {

// Wine shows the Linux root as drive Z:.
std::string FullDiskFolder() {
    std::string path = "Z:" QUORVANE_FULL_DISK;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// The current directory put back before the tree goes (the listing moves it).
struct BackToStart {
    Win32FileOps& fs;
    std::string start = CurrentDirectory();
    ~BackToStart() { fs.EnterFolder(start); }
};

std::uint32_t Attributes(const TempTree& tree, const std::string& relative) {
    return GetFileAttributesA(tree.Path(relative).c_str());
}

TEST(FullDisk, ACopyThatDoesNotFitKeepsTheOldTargetAndLeavesNoFile) {
    const std::string disk = FullDiskFolder();
    ULARGE_INTEGER available{};
    ULARGE_INTEGER total{};
    const bool mounted =
        GetDiskFreeSpaceExA(disk.c_str(), &available, &total, nullptr) && total.QuadPart <= 8u * 1024 * 1024;
    ASSERT_TRUE(mounted) << "\n\n*** NO SMALL FILE SYSTEM AT " << disk << " ***\n"
                         << "This test needs the file system of about 1 MiB that scripts/test.sh mounts there when it "
                            "runs as root. Run the test command as root; this test does not pass without it.\n";

    Win32FileOps fs;
    const std::string diskFull = runtext::TrimErrorText(fs.ErrorText(ERROR_DISK_FULL));
    ASSERT_FALSE(diskFull.empty()) << "the system has no text for a full disk";

    BackToStart back{fs};
    TempTree tree(disk);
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

    const std::vector<std::string> expected = {
        CopiedLine(l + "\\cabe\\acta.pdf", l + "\\cabe.pdf"),
        ErrorLine(l + "\\grande\\acta.pdf", l + "\\grande.pdf", diskFull),
        ErrorLine(l + "\\nueva\\acta.pdf", l + "\\nueva.pdf", diskFull),
    };
    EXPECT_EQ(window.log, expected);
    EXPECT_EQ(window.panels[0], CountsText(1, 2));
    EXPECT_EQ(window.panels[1], "Copia finalizada");
    // The old target byte for byte and with its attributes, no nueva.pdf,
    // and no temporary file (kTemporaryName) in any subfolder.
    ExpectOnlyWritten(before, tree.Take(), {{"d\\cabe.pdf", small}});
    EXPECT_EQ(Attributes(tree, "d\\grande.pdf"), oldAttributes);

    // The system's own copy, as the program made it before, loses the old
    // target on this disk: the case above is a real one.
    EXPECT_EQ(fs.CopyReplacing(tree.Path("d\\grande\\acta.pdf"), tree.Path("d\\grande.pdf")),
              static_cast<std::uint32_t>(ERROR_DISK_FULL));
    EXPECT_NE(tree.Read("d\\grande.pdf"), old) << "the system's own copy kept the old target";
}

}  // namespace
