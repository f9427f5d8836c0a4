// The copy run against the in-memory file system and a recording window:
// the shared tables of whole runs (CopyRunTable.cpp) and of the ways of the
// copy (CopyWayTable.cpp), and the runs that need what only the model
// offers and a table does not hold (a second run on the same window, locks
// on many targets, the folder text and the current directories of several
// drives, converted names).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CopyRunTable.h"
#include "ExpectedTexts.h"
#include "CopyWayTable.h"
#include "MemContractTree.h"
#include "MemFileSystem.h"
#include "RecordingWindow.h"
#include "CopyRun.h"
#include "Exceptions.h"
#include "WorkFolder.h"

namespace {

using Lines = std::vector<std::string>;
using Files = std::map<std::string, std::string>;

// Every file of `before`, changed as `changes` says (nullopt: must be gone).
Files Expected(Files before, const std::map<std::string, std::optional<std::string>>& changes) {
    // The map came in by value, so the caller's snapshot stays as it was. With 2023.pdf as "old"
    // in before and a change of it to "pdf 2023", the result holds the new text; paths that
    // changes does not name pass through untouched.
    for (const auto& [path, contents] : changes) {
        if (contents) {
            // operator[] serves both outcomes of a copy: it overwrites the entry of a replaced
            // target and inserts one for a target that did not exist.
            before[path] = *contents;
        } else {
            // Erasing a path that is not in the map does nothing, so a row that expects a file to
            // be gone must have put it there first, or its nullopt proves nothing.
            before.erase(path);
        }
    }
    return before;
}

// The shared table of whole runs, with the tree below C:\.
std::unique_ptr<ContractTree> MakeMemTree() { return std::make_unique<MemContractTree>("C:"); }
// The parameter is the address of a factory, not a tree, so the shared suites can build a tree of
// their own whenever they need one. The Memory prefix becomes part of the test names and keeps
// these runs apart in a filter.
INSTANTIATE_TEST_SUITE_P(Memory, CopyRunTable, ::testing::Values(&MakeMemTree));
INSTANTIATE_TEST_SUITE_P(Memory, CopyWayTable, ::testing::Values(&MakeMemTree));

// The same ways with the listed folder in the forms where its closing
// backslash or its length matter: on a share, below a path past 260
// characters, and named with a double-byte character whose second byte is a
// backslash (code page 932).
std::unique_ptr<ContractTree> MakeMemShareTree() { return std::make_unique<MemContractTree>("\\\\SRV\\SHARE"); }
std::unique_ptr<ContractTree> MakeMemLongTree() {
    return std::make_unique<FolderFormTree>(MakeMemTree(), std::string(250, 'x') + "\\lista");
}
std::unique_ptr<ContractTree> MakeMemDoubleByteTree() {
    return std::make_unique<FolderFormTree>(std::make_unique<MemContractTree>("C:", true), "lista\x83\x5C");
}
INSTANTIATE_TEST_SUITE_P(MemoryForms, CopyWayTable,
                         ::testing::Values(&MakeMemShareTree, &MakeMemLongTree, &MakeMemDoubleByteTree));

// The same ways where every removal leaves its name taken for a while, as
// on FAT32, exFAT, ReFS and shares while a scanner or an indexer looks.
std::unique_ptr<ContractTree> MakeMemPendingTree() { return std::make_unique<MemContractTree>("C:", false, 2); }
INSTANTIATE_TEST_SUITE_P(MemoryPendingRemovals, CopyWayTable, ::testing::Values(&MakeMemPendingTree));

// C:\datos\2023 and C:\datos\2024 each hold acta.pdf.
class CopyRun : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each TEST_F and calls this before the body, so a test
    // that alters fs cannot affect the next one.
    void SetUp() override {
        fs.AddFile("C:\\datos\\2023\\acta.pdf", "pdf 2023");
        fs.AddFile("C:\\datos\\2024\\acta.pdf", "pdf 2024");
    }

    MemFileSystem fs;

    // Handed to RunCopy to note the copies. When a window is also constructed with its address,
    // the copies appear among the window's own calls, which lets a test check their order against
    // the status texts and log lines.
    CopyRecorder recorder;
};

TEST_F(CopyRun, ASecondRunStartsAfreshButKeepsTheOldCountsUntilItEnds) {
    RecordingWindow window("C:\\datos", "acta.pdf", &recorder);
    RunCopy(window, fs, &recorder);
    ASSERT_EQ(window.panels[0], "OK: 2 | E: 0");

    fs.AddFile("C:\\datos\\2023\\acta.pdf", "pdf 2023 v2");
    fs.FailCopiesTo("C:\\datos\\2024.pdf", 32);
    window.calls.clear();
    RunCopy(window, fs, &recorder);

    const Lines expected = {
        "panel 1: " + expected::kStarting,
        "repaint status",
        "clear log",
        "min 0",
        "max 1",
        "position 0",
        "position 0",
        "repaint progress",
        "panel 1: " + expected::CopyingTo("C:\\datos\\2023.pdf"),
        "repaint status",
        "copy C:\\datos\\2023\\acta.pdf -> C:\\datos\\2023.pdf = 0",
        "log: Copiado: C:\\datos\\2023\\acta.pdf -> C:\\datos\\2023.pdf",
        "position 1",
        "repaint progress",
        "panel 1: " + expected::CopyingTo("C:\\datos\\2024.pdf"),
        "repaint status",
        "copy C:\\datos\\2024\\acta.pdf -> C:\\datos\\2024.pdf = 32",
        "log: Error: C:\\datos\\2024\\acta.pdf -> C:\\datos\\2024.pdf<--> Sharing violation",
        "panel 0: OK: 1 | E: 1",
        "panel 1: " + expected::kFinished,
        "repaint status",
    };
    // Panel 0 is written once, at the end: until then it shows "OK: 2 | E: 0".
    EXPECT_EQ(window.calls, expected);
    EXPECT_EQ(window.log, (Lines{"Copiado: C:\\datos\\2023\\acta.pdf -> C:\\datos\\2023.pdf",
                                 "Error: C:\\datos\\2024\\acta.pdf -> C:\\datos\\2024.pdf<--> Sharing violation"}));
    EXPECT_EQ(fs.Contents("C:\\datos\\2023.pdf"), "pdf 2023 v2");
    EXPECT_EQ(fs.Contents("C:\\datos\\2024.pdf"), "pdf 2024") << "the target of the first run stays";
}

// The folder text is resolved once when the run starts: the copies happen in
// the folder that was listed, although the listing moves the current
// directory.
// Targets that another program keeps: each rename onto them is tried again
// for a moment, but a run waits a few seconds in all, however many there are.
TEST(CopyRunLocks, ARunWaitsOutLocksForAFewSecondsInAll) {
    // All targets exist and refuse the rename, which is the situation in which a run waits. The
    // total wait must be one fixed amount for the run, and every copy must still succeed by the
    // other way.
    MemFileSystem fs;
    CopyRecorder recorder;
    // The expected wait does not depend on this number, which is the point of the test. The text
    // "OK: 20" below does, so the two have to be changed together.
    constexpr int kLocked = 20;
    for (int i = 0; i < kLocked; ++i) {
        // Starting at 100 gives the names 100 to 119, all of three digits, so the order of the
        // listing is also the order of the numbers.
        const std::string name = "C:\\datos\\" + std::to_string(100 + i);
        fs.AddFile(name + "\\acta.pdf", "nuevo");
        fs.AddFile(name + ".pdf", "viejo");
        fs.FailMovesTo(name + ".pdf", code::kSharingViolation);
    }
    RecordingWindow window("C:\\datos", "acta.pdf");
    RunCopy(window, fs, &recorder);
    EXPECT_EQ(window.panels[0], "OK: 20 | E: 0") << "the system's copy, which the lock does not refuse";
    // Checked before the loop, which would pass without testing anything if no copy had been
    // recorded.
    ASSERT_EQ(recorder.Copies().size(), static_cast<std::size_t>(kLocked));
    for (const CopyCall& copy : recorder.Copies()) EXPECT_EQ(copy.way, CopyWay::kRenameRefused) << copy.target;
    // An exact comparison: waiting anew for each target would give more, and giving up at once
    // would give less.
    EXPECT_EQ(fs.Waited(), kRunLockWaits) << "every wait of the first copies, none after";
}

// The run's few seconds go to locks that stay; copies that meet none give
// a step's waits back, so that a brief hold late in a long run is waited out.
TEST(CopyRunLocks, ABriefHoldAfterLocksThatStayedIsWaitedOut) {
    MemFileSystem fs;
    CopyRecorder recorder;
    const auto subfolder = [&](int i, std::uint32_t lockedTimes) {
        const std::string name = "C:\\datos\\" + std::to_string(100 + i);
        fs.AddFile(name + "\\acta.pdf", "nuevo");
        fs.AddFile(name + ".pdf", "viejo");
        if (lockedTimes != 0) fs.FailMovesTo(name + ".pdf", code::kSharingViolation, lockedTimes);
    };
    for (int i = 0; i < 12; ++i) subfolder(i, MemFileSystem::kAlways);
    for (int i = 12; i < 32; ++i) subfolder(i, 0);
    subfolder(32, 2);
    RecordingWindow window("C:\\datos", "acta.pdf");
    RunCopy(window, fs, &recorder);
    ASSERT_EQ(recorder.Copies().size(), 33u);
    EXPECT_EQ(recorder.Copies().back().way, CopyWay::kReplaced) << "the last target's two refusals waited out";
    EXPECT_EQ(fs.Waited(), kRunLockWaits + 30) << "the run's seconds, then the brief hold's two waits";
}

// A rename refused because the user may write the target but not remove it
// is no lock: no wait, the system's copy writes into it.
TEST(CopyRunLocks, ATargetWithoutTheRightToRemoveItIsNotWaitedFor) {
    MemFileSystem fs;
    CopyRecorder recorder;
    fs.AddFile("C:\\datos\\2023\\acta.pdf", "nuevo");
    fs.AddFile("C:\\datos\\2023.pdf", "viejo");
    fs.DenyRemovalOf("C:\\datos\\2023.pdf");
    RecordingWindow window("C:\\datos", "acta.pdf");
    RunCopy(window, fs, &recorder);
    ASSERT_EQ(recorder.Copies().size(), 1u);
    EXPECT_EQ(recorder.Copies().front().way, CopyWay::kRenameRefused);
    EXPECT_EQ(recorder.Copies().front().result, 0u);
    EXPECT_EQ(fs.Contents("C:\\datos\\2023.pdf"), "nuevo");
    EXPECT_EQ(fs.Waited(), 0u);
}

// Each text is resolved against the current directory of the process or of a drive. The run must
// log and copy with full paths in that folder and leave it as the current directory.
TEST(CopyRunFolderText, RelativeRootedAndDriveRelativeTextsCopyInTheFolderListed) {
    const struct {
        const char* what;
        std::string start;  // current directory; C: was at C:\Prog and D: at D:\Fotos before
        std::string folder;
        Lines lines;
        std::string after;
    } cases[] = {
        {"relative",
         "C:\\Prog",
         "Fotos",
         {"Copiado: C:\\Prog\\Fotos\\2023\\acta.pdf -> C:\\Prog\\Fotos\\2023.pdf"},
         "C:\\Prog\\Fotos"},
        {"dot",
         "C:\\Prog\\Fotos",
         ".",
         {"Copiado: C:\\Prog\\Fotos\\2023\\acta.pdf -> C:\\Prog\\Fotos\\2023.pdf"},
         "C:\\Prog\\Fotos"},
        {"dot-dot",
         "C:\\Prog\\Fotos\\2023",
         "..",
         {"Copiado: C:\\Prog\\Fotos\\2023\\acta.pdf -> C:\\Prog\\Fotos\\2023.pdf"},
         "C:\\Prog\\Fotos"},
        {"rooted",
         "C:\\Prog\\Fotos\\2023",
         "\\Prog\\Fotos",
         {"Copiado: C:\\Prog\\Fotos\\2023\\acta.pdf -> C:\\Prog\\Fotos\\2023.pdf"},
         "C:\\Prog\\Fotos"},
        {"drive-relative from another drive",
         "D:\\Fotos",
         "C:Fotos",
         {"Copiado: C:\\Prog\\Fotos\\2023\\acta.pdf -> C:\\Prog\\Fotos\\2023.pdf"},
         "C:\\Prog\\Fotos"},
        {"bare other drive", "C:\\Prog", "D:", {"Copiado: D:\\Fotos\\f1\\acta.pdf -> D:\\Fotos\\f1.pdf"}, "D:\\Fotos"},
        {"relative on a share",
         "\\\\srv\\share",
         "casos",
         {"Copiado: \\\\srv\\share\\casos\\c1\\acta.pdf -> \\\\srv\\share\\casos\\c1.pdf"},
         "\\\\srv\\share\\casos"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemFileSystem fs;
        CopyRecorder recorder;
        fs.AddFile("C:\\Prog\\Fotos\\2023\\acta.pdf", "2023");
        fs.AddFile("D:\\Fotos\\f1\\acta.pdf", "f1");
        fs.AddFile("\\\\srv\\share\\casos\\c1\\acta.pdf", "c1");
        // The order matters. The first two calls give C: and D: a current folder each, and the
        // third sets the one the run starts from. So "C:Fotos" started from D:\Fotos means
        // C:\Prog\Fotos, and a bare "D:" started from C:\Prog means D:\Fotos.
        fs.SetCurrentFolder("C:\\Prog");
        fs.SetCurrentFolder("D:\\Fotos");
        fs.SetCurrentFolder(c.start);
        RecordingWindow window(c.folder, "acta.pdf");
        RunCopy(window, fs, &recorder);
        EXPECT_EQ(window.log, c.lines);
        EXPECT_EQ(fs.CurrentFolder(), c.after);
        // Must stop the test when it fails, because the next line indexes the first copy.
        ASSERT_EQ(recorder.Copies().size(), 1u);
        // Reads the paths that the copy was really given, not those in the log, so a copy made
        // elsewhere under a correct log line would be noticed.
        EXPECT_EQ(fs.Contents(recorder.Copies()[0].target), fs.Contents(recorder.Copies()[0].source));
    }
}

// Names as a conversion from wide names can hand them over: with best fit a
// fullwidth reverse solidus becomes a backslash, a division slash a slash, a
// fullwidth colon a colon; without it a character the code page lacks is
// '?'. Stored here with stand-ins: '#' for the backslash, '%' the slash, ';'
// the colon, '~' the question mark and '^' the star.
std::string AsConverted(const std::string& stored) {
    std::string name = stored;
    // Replaces one character by one in a single pass, so the length stays the same and a replaced
    // character is not looked at again: "x#..#..#fuera" becomes "x\..\..\fuera".
    for (char& c : name) {
        switch (c) {
        case '#': c = '\\'; break;
        case '%': c = '/'; break;
        case ';': c = ':'; break;
        case '~': c = '?'; break;
        case '^': c = '*'; break;
        default: break;
        }
    }
    return name;
}

// Places real files where the converted names would lead if they were used as paths, then checks
// that these stay untouched. Names that cannot be one plain component must be refused before any
// copy is tried, yet still get an error line and a count.
TEST(CopyRunConvertedNames, ANameThatIsNoPlainNameTouchesNothingAndGetsItsLine) {
    // Each such name would reach another file as a path: a#b as a\b copies
    // the real a\b\acta.pdf over the real a\b.pdf; x#..#..#fuera leaves the
    // folder altogether.
    MemFileSystem fs;
    CopyRecorder recorder;
    fs.AddFile("C:\\datos\\a\\b\\acta.pdf", "inner b");
    fs.AddFile("C:\\datos\\a\\b.pdf", "beside b");
    fs.AddFile("C:\\datos\\c\\d\\acta.pdf", "inner d");
    fs.AddFile("C:\\datos\\c\\d.pdf", "beside d");
    // The bait for the name that climbs out: C:\datos\x\..\..\fuera goes up from x to C:\datos,
    // then to C:\, and ends at C:\fuera, outside the listed folder.
    fs.AddFile("C:\\fuera\\acta.pdf", "outside");
    // Six of these names turn into something that is not a plain name; z stays as it is and shows
    // that the run carries on to the end. The contents start with "own" to tell them from the
    // baits.
    for (const char* stored : {"a#b", "c%d", "x#..#..#fuera", "e;f", "~elta", "^", "z"})
        fs.AddFile(std::string("C:\\datos\\") + stored + "\\acta.pdf", std::string("own ") + stored);
    // Set after the files are added, so they are created under their stored names and the
    // conversion shows when the run lists them.
    fs.HandOutNamesAs(AsConverted);
    const Files before = fs.Files();

    RecordingWindow window("C:\\datos", "acta.pdf");
    RunCopy(window, fs, &recorder);

    const auto invalid = [](const std::string& name) {
        return "Error: C:\\datos\\" + name + "\\acta.pdf -> C:\\datos\\" + name + ".pdf<--> Invalid name";
    };
    // The lines follow the order of the converted names, with * and ? ahead of the letters. The
    // plain folders a and c are listed as well; they hold no acta.pdf of their own, so they fail
    // in the ordinary way with "File not found".
    const Lines expected = {invalid("*"),
                            invalid("?elta"),
                            "Error: C:\\datos\\a\\acta.pdf -> C:\\datos\\a.pdf<--> File not found",
                            invalid("a\\b"),
                            "Error: C:\\datos\\c\\acta.pdf -> C:\\datos\\c.pdf<--> File not found",
                            invalid("c/d"),
                            invalid("e:f"),
                            invalid("x\\..\\..\\fuera"),
                            "Copiado: C:\\datos\\z\\acta.pdf -> C:\\datos\\z.pdf"};
    EXPECT_EQ(window.log, expected);
    // Nine subfolders: z succeeds, six names are invalid, and a and c lack the file, which makes
    // eight errors.
    EXPECT_EQ(window.panels[0], "OK: 1 | E: 8");
    // Only the plain names reached the file system.
    ASSERT_EQ(recorder.Copies().size(), 3u);
    // The copy gets the extended-length form of the path, while the log shows it without the
    // prefix. Windows takes such a path literally and does not resolve dots or slashes in it.
    EXPECT_EQ(recorder.Copies()[0].source, "\\\\?\\C:\\datos\\a\\acta.pdf");
    EXPECT_EQ(recorder.Copies()[1].source, "\\\\?\\C:\\datos\\c\\acta.pdf");
    EXPECT_EQ(recorder.Copies()[2].source, "\\\\?\\C:\\datos\\z\\acta.pdf");
    EXPECT_EQ(fs.Files(), Expected(before, {{"C:\\datos\\z.pdf", "own z"}}));
}

TEST(CopyRunConvertedNames, ABackslashByteInsideADoubleByteCharacterIsNoSeparator) {
    // In code page 932 the second byte of a character can be 0x5C.
    MemFileSystem fs;
    CopyRecorder recorder;
    // Set before the path is added, because the second byte of the name equals a backslash and
    // would otherwise read as a separator there too.
    fs.UseCodePage932();
    const std::string so = "\x83\x5C";
    fs.AddFile("C:\\datos\\" + so + "\\acta.pdf", "so");
    RecordingWindow window("C:\\datos", "acta.pdf");
    RunCopy(window, fs, &recorder);
    EXPECT_EQ(window.log, Lines{"Copiado: C:\\datos\\" + so + "\\acta.pdf -> C:\\datos\\" + so + ".pdf"});
    EXPECT_EQ(fs.Contents("C:\\datos\\" + so + ".pdf"), "so");
}

TEST(CopyRunConvertedNames, NamesBeyondAnAnsiFindRecordAreListedAndCopiedWhole) {
    // 255 characters that take three bytes each in UTF-8: 765 bytes, more
    // than the 260 of an ANSI find record. The names after it still come.
    std::string longest;
    // Three bytes for one character, so the name has 255 characters, the usual limit for a single
    // name on Windows, and 765 bytes.
    for (int i = 0; i < 255; ++i) longest += "\xE6\x97\xA5";
    ASSERT_EQ(longest.size(), 765u);
    MemFileSystem fs;
    CopyRecorder recorder;
    fs.AddFile("C:\\datos\\a\\acta.pdf", "a");
    // Added between a and b but expected last in the log, because its first byte, 0xE6, is greater
    // than any ASCII letter. That b is copied too shows that the long name does not end the
    // listing.
    fs.AddFile("C:\\datos\\" + longest + "\\acta.pdf", "long");
    fs.AddFile("C:\\datos\\b\\acta.pdf", "b");
    RecordingWindow window("C:\\datos", "acta.pdf");
    RunCopy(window, fs, &recorder);
    const auto copied = [](const std::string& name) {
        return "Copiado: C:\\datos\\" + name + "\\acta.pdf -> C:\\datos\\" + name + ".pdf";
    };
    EXPECT_EQ(window.log, (Lines{copied("a"), copied("b"), copied(longest)}));
    EXPECT_EQ(fs.Contents("C:\\datos\\" + longest + ".pdf"), "long");
}

TEST(CopyRunFolderText, AFolderTextWithSlashesCopiesAsTheOneWithBackslashes) {
    const std::string line = "Copiado: C:\\casos\\datos\\s\\acta.pdf -> C:\\casos\\datos\\s.pdf";
    // All four spellings must give the very same line, with backslashes throughout and no doubled
    // one from the trailing slash of the last.
    for (const std::string text : {"C:\\casos\\datos", "C:/casos/datos", "C:\\casos/datos", "C:\\casos/datos/"}) {
        SCOPED_TRACE(text);
        MemFileSystem fs;
        CopyRecorder recorder;
        fs.AddFile("C:\\casos\\datos\\s\\acta.pdf", "s");
        fs.SetCurrentFolder("C:\\");
        RecordingWindow window(text, "acta.pdf");
        RunCopy(window, fs, &recorder);
        EXPECT_EQ(window.log, Lines{line});
        EXPECT_EQ(window.panels[0], "OK: 1 | E: 0");
        EXPECT_EQ(fs.Contents("C:\\casos\\datos\\s.pdf"), "s");
    }
}

TEST(CopyRunFolderText, TheSecondRunOfARelativeTextCopiesInTheFolderItLists) {
    // C:\R\N holds k1 and N; C:\R\N\N holds k2.
    MemFileSystem fs;
    CopyRecorder recorder;
    fs.AddFile("C:\\R\\N\\k1\\acta.pdf", "k1");
    // Serves the first run, which lists N as a subfolder of C:\R\N. In the second run this file
    // lies directly in the listed folder, where only subfolders count, so it gives no line.
    fs.AddFile("C:\\R\\N\\N\\acta.pdf", "N");
    fs.AddFile("C:\\R\\N\\N\\k2\\acta.pdf", "k2");
    fs.SetCurrentFolder("C:\\R");
    RecordingWindow window("N", "acta.pdf");

    RunCopy(window, fs, &recorder);
    EXPECT_EQ(window.log, (Lines{"Copiado: C:\\R\\N\\k1\\acta.pdf -> C:\\R\\N\\k1.pdf",
                                 "Copiado: C:\\R\\N\\N\\acta.pdf -> C:\\R\\N\\N.pdf"}));
    EXPECT_EQ(fs.CurrentFolder(), "C:\\R\\N");

    // Same window and same text "N", but the first run left the current directory at C:\R\N, so
    // the text now means C:\R\N\N.
    RunCopy(window, fs, &recorder);
    EXPECT_EQ(window.log, (Lines{"Copiado: C:\\R\\N\\N\\k2\\acta.pdf -> C:\\R\\N\\N\\k2.pdf"}));
    EXPECT_EQ(fs.CurrentFolder(), "C:\\R\\N\\N");
    EXPECT_EQ(fs.Contents("C:\\R\\N\\N\\k2.pdf"), "k2");

    // C:\R\N\N\N does not exist: no names, and the run stops.
    EXPECT_THROW(RunCopy(window, fs, &recorder), EInvalidOperation);
    // The failed run must not move the current directory, and the count below stays at two copies
    // of the first run plus one of the second.
    EXPECT_EQ(fs.CurrentFolder(), "C:\\R\\N\\N");
    EXPECT_EQ(recorder.Copies().size(), 3u);
}

// Puts the byte 0x5C at the end of the folder, the file name and the extension, the places where
// reading byte by byte would take it for a separator. The folder would then miss its joining
// backslash, and the extension "." plus so would look like a dot inside a folder part and be
// dropped.
TEST(CopyRunDoubleByte, TrailByte0x5CIsNoBackslashInPrefixExtensionOrName) {
    const std::string so = "\x83\x5C";   // one character in code page 932
    const std::string hyo = "\x95\x5C";  // another
    const struct {
        const char* what;
        std::string folder;
        std::string fileName;
        std::string source;
        std::string target;
    } cases[] = {
        {"folder ending in 0x5C gets its backslash", "C:\\" + so, so + ".txt",
         "C:\\" + so + "\\" + hyo + "\\" + so + ".txt", "C:\\" + so + "\\" + hyo + ".txt"},
        {"folder with a real trailing backslash", "C:\\" + so + "\\", so + ".txt",
         "C:\\" + so + "\\" + hyo + "\\" + so + ".txt", "C:\\" + so + "\\" + hyo + ".txt"},
        {"extension ending in 0x5C", "C:\\" + so, "acta." + so, "C:\\" + so + "\\" + hyo + "\\acta." + so,
         "C:\\" + so + "\\" + hyo + "." + so},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemFileSystem fs;
        CopyRecorder recorder;
        fs.UseCodePage932();
        // Both files exist in every case; the row's file name picks which one is copied.
        fs.AddFile("C:\\" + so + "\\" + hyo + "\\" + so + ".txt", "txt");
        fs.AddFile("C:\\" + so + "\\" + hyo + "\\acta." + so, "so");
        RecordingWindow window(c.folder, c.fileName, &recorder);
        RunCopy(window, fs, &recorder);
        EXPECT_EQ(window.log, Lines{"Copiado: " + c.source + " -> " + c.target});
        EXPECT_EQ(window.panels[0], "OK: 1 | E: 0");
        EXPECT_EQ(fs.Contents(c.target), fs.Contents(c.source));
        // The copy is handed the exact paths (a trace shows them without their
        // extended-length prefix).
        EXPECT_NE(std::find(window.calls.begin(), window.calls.end(), "copy " + c.source + " -> " + c.target + " = 0"),
                  window.calls.end());
    }
}

}  // namespace
