// The in-memory file system behaves like the Win32 functions it stands for:
// the shared FileOps contract, and what only the model can show (drives with
// their own current directories, shares, the order of enumeration, injected
// failures, code page 932).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "DoubleByteCase.h"
#include "FileOpsContract.h"
#include "MemContractTree.h"
#include "MemFileSystem.h"
#include "Listing.h"

namespace {

std::unique_ptr<ContractTree> MakeMemTree() { return std::make_unique<MemContractTree>("C:\\Prog"); }

INSTANTIATE_TEST_SUITE_P(Memory, FileOpsContract, ::testing::Values(&MakeMemTree));

// C:\Prog (current, entered as c:\PROG), D:\Fotos (D:'s own current
// directory) and the share \\srv\share.
class MemFs : public ::testing::Test {
protected:
    void SetUp() override {
        fs.AddFile("C:\\Prog\\a\\acta.pdf", "acta");
        fs.AddFile("C:\\Prog\\ro.pdf", "ro", MemFileSystem::kReadOnly);
        fs.AddFolder("C:\\Prog\\b");
        fs.AddFolder("D:\\Fotos");
        fs.AddFolder("\\\\srv\\share\\s");
        fs.SetCurrentFolder("D:\\Fotos");
        fs.SetCurrentFolder("c:\\PROG");
    }
    MemFileSystem fs;
};

TEST_F(MemFs, ResolvesDrivesAndSharesLikeGetFullPathName) {
    const struct {
        std::string text;
        std::string full;  // empty: fails
    } cases[] = {
        {"a", "c:\\PROG\\a"},
        {"C:", "c:\\PROG"},
        {"D:", "D:\\Fotos"},
        {"D:x", "D:\\Fotos\\x"},
        {"E:x", "E:\\x"},
        // Share roots with and without their backslash: the shared contract.
        {"\\\\srv\\share\\s\\..\\..", "\\\\srv\\share"},
        {"\\\\srv", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string full = "junk";
        EXPECT_EQ(fs.FullPath(c.text, full), !c.full.empty());
        EXPECT_EQ(full, c.full);
    }
}

TEST_F(MemFs, ReportsTheCurrentDirectoryOfDrivesAndShares) {
    EXPECT_EQ(fs.CurrentFolder(), "c:\\PROG");
    const struct {
        std::string enter;
        std::string reported;
    } cases[] = {
        {"C:\\prog\\A\\", "C:\\prog\\A"},
        {"\\", "C:\\"},
        {"D:", "D:\\Fotos"},
        {"\\\\SRV\\share", "\\\\SRV\\share\\"},
        {"s", "\\\\SRV\\share\\s"},
        {"\\", "\\\\SRV\\share\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.enter);
        EXPECT_TRUE(fs.EnterFolder(c.enter));
        EXPECT_EQ(fs.CurrentFolder(), c.reported);
    }
    for (const std::string missing : {"C:\\Nada", "C:\\Prog\\ro.pdf", "Q:\\", ""}) {
        SCOPED_TRACE(missing);
        EXPECT_FALSE(fs.EnterFolder(missing));
        EXPECT_EQ(fs.CurrentFolder(), "\\\\SRV\\share\\");
    }
}

TEST_F(MemFs, EnumeratesInTheOrderOfCreationDotEntriesOnlyBelowARoot) {
    std::vector<DirEntry> entries;
    ASSERT_TRUE(fs.ListEntries("C:\\Prog\\*.*", entries));
    std::vector<std::string> names;
    for (const DirEntry& e : entries) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "a", "ro.pdf", "b"}));
    entries.clear();
    ASSERT_TRUE(fs.ListEntries("C:\\*.*", entries));
    EXPECT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "Prog");
    entries.clear();
    fs.AddFolder("E:\\");
    EXPECT_FALSE(fs.ListEntries("E:\\*.*", entries)) << "an empty root has nothing to enumerate";
    fs.DenyList("C:\\Prog\\b");
    EXPECT_FALSE(fs.ListEntries("C:\\Prog\\b\\*.*", entries));
    EXPECT_TRUE(entries.empty());
    EXPECT_TRUE(fs.EnterFolder("C:\\Prog\\b")) << "a folder that cannot be listed can still be entered";
}

TEST_F(MemFs, CopiesFailReadOnlyAndInjectedTargets) {
    fs.FailCopiesTo("C:\\Prog\\locked.pdf", 32);
    const struct {
        std::string source;
        std::string target;
        std::uint32_t code;
    } cases[] = {
        {"C:\\Prog\\a\\acta.pdf", "C:\\Prog\\a.pdf", 0},
        {"C:\\Prog\\a\\nada.pdf", "C:\\Prog\\x.pdf", 2},
        {"C:\\Prog\\a\\acta.pdf", "C:\\Prog\\ro.pdf", 5},
        {"C:\\Prog\\a\\acta.pdf", "C:\\Prog\\locked.pdf", 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source + " -> " + c.target);
        EXPECT_EQ(fs.CopyReplacing(c.source, c.target), c.code);
    }
    EXPECT_EQ(fs.Contents("C:\\Prog\\a.pdf"), "acta");
    EXPECT_EQ(fs.Contents("C:\\Prog\\ro.pdf"), "ro");
    EXPECT_EQ(fs.Contents("C:\\Prog\\locked.pdf"), std::nullopt);
}

TEST_F(MemFs, EachFolderCountsTheChangesToItsEntriesAndNothingElse) {
    fs.AddFile("C:\\Prog\\viejo.pdf", "viejo");
    const std::uint64_t prog = fs.Changes("C:\\Prog");
    const std::uint64_t a = fs.Changes("C:\\Prog\\a");
    const struct {
        const char* what;
        std::function<std::uint32_t()> call;
        std::uint64_t prog;  // the changes of C:\Prog and of C:\Prog\a after it
        std::uint64_t a;
    } rows[] = {
        {"a read", [&] { return fs.Contents("C:\\Prog\\a\\acta.pdf") ? 0u : 1u; }, 0, 0},
        {"a copy onto an existing file",
         [&] { return fs.CopyReplacing("C:\\Prog\\a\\acta.pdf", "C:\\Prog\\a\\acta.pdf.bak"); }, 0, 1},
        {"the same copy again writes no entry",
         [&] { return fs.CopyReplacing("C:\\Prog\\a\\acta.pdf", "C:\\Prog\\a\\acta.pdf.bak"); }, 0, 1},
        {"a rename within the folder",
         [&] { return fs.MoveToNewName("C:\\Prog\\a\\acta.pdf.bak", "C:\\Prog\\a\\b.pdf"); }, 0, 3},
        {"a rename out of it", [&] { return fs.MoveReplacing("C:\\Prog\\a\\b.pdf", "C:\\Prog\\b.pdf", 0); }, 1, 4},
        {"a rename onto an entry", [&] { return fs.MoveReplacing("C:\\Prog\\b.pdf", "C:\\Prog\\viejo.pdf", 0); }, 3, 4},
        {"a folder made", [&] { return fs.MakeFolder("C:\\Prog\\n", 0); }, 4, 4},
        {"a folder removed", [&] { return fs.RemoveFolder("C:\\Prog\\n"); }, 5, 4},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.call(), 0u);
        EXPECT_EQ(fs.Changes("C:\\Prog") - prog, row.prog);
        EXPECT_EQ(fs.Changes("C:\\Prog\\a") - a, row.a);
    }
}

TEST_F(MemFs, InjectedRenameAndRemovalFailuresClearAfterTheirAttempts) {
    fs.AddFile("C:\\Prog\\t.tmp", "t");
    fs.AddFile("C:\\Prog\\r.tmp", "r");
    fs.FailMovesTo("C:\\Prog\\x.pdf", 32, 2);
    fs.FailRemovesOf("C:\\Prog\\r.tmp", 5, 1);
    EXPECT_EQ(fs.MoveReplacing("C:\\Prog\\t.tmp", "C:\\Prog\\x.pdf", 0), 32u);
    EXPECT_EQ(fs.MoveToNewName("C:\\Prog\\t.tmp", "C:\\Prog\\x.pdf"), 32u);
    EXPECT_EQ(fs.MoveReplacing("C:\\Prog\\t.tmp", "C:\\Prog\\x.pdf", 0), 0u);
    EXPECT_EQ(fs.Contents("C:\\Prog\\x.pdf"), "t");
    EXPECT_EQ(fs.RemoveFile("C:\\Prog\\r.tmp"), 5u);
    EXPECT_EQ(fs.RemoveFile("C:\\Prog\\r.tmp"), 0u);
    fs.FailMovesTo("C:\\Prog\\y.pdf", 5);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(fs.MoveReplacing("C:\\Prog\\x.pdf", "C:\\Prog\\y.pdf", 0), 5u);
}

TEST_F(MemFs, AFolderThatTakesNoWritesRefusesEveryNewRemovedOrRenamedEntry) {
    fs.AddFile("C:\\Prog\\b\\f.txt", "f");
    fs.DenyWrites("C:\\Prog\\b");
    std::uint32_t code = 0;
    EXPECT_EQ(fs.MakeFolder("C:\\Prog\\b\\n", 0), 5u);
    EXPECT_EQ(fs.CopyToNewFile("C:\\Prog\\a\\acta.pdf", "C:\\Prog\\b\\n.pdf"), 5u);
    EXPECT_EQ(fs.HoldFile("C:\\Prog\\b\\h", "marca", true, code), nullptr);
    EXPECT_EQ(code, 5u);
    EXPECT_EQ(fs.MoveToNewName("C:\\Prog\\b\\f.txt", "C:\\Prog\\f.txt"), 5u);
    EXPECT_EQ(fs.MoveToNewName("C:\\Prog\\a\\acta.pdf", "C:\\Prog\\b\\acta.pdf"), 5u);
    EXPECT_EQ(fs.RemoveFile("C:\\Prog\\b\\f.txt"), 5u);
    EXPECT_EQ(fs.CopyReplacing("C:\\Prog\\a\\acta.pdf", "C:\\Prog\\b\\f.txt"), 0u) << "its files can be written";
    EXPECT_EQ(fs.Contents("C:\\Prog\\b\\f.txt"), "acta");
}

TEST_F(MemFs, LinksAsTheListingAndTheLookersSeeThem) {
    fs.AddLink("C:\\Prog\\w.pdf", "C:\\Prog\\a\\acta.pdf", attr::kReparsePoint);
    fs.AddLink("C:\\Prog\\l.pdf", "C:\\Prog\\a\\acta.pdf");
    fs.AddLink("C:\\Prog\\nada.pdf", "C:\\Prog\\a\\falta.pdf");
    fs.AddLink("C:\\Prog\\bucle.pdf", "C:\\Prog\\bucle.pdf");
    std::vector<DirEntry> entries;
    ASSERT_TRUE(fs.ListEntries("C:\\Prog\\*.pdf", entries));
    std::map<std::string, std::uint32_t> listed;
    for (const DirEntry& entry : entries) listed[entry.name] = entry.attributes;
    EXPECT_EQ(listed, (std::map<std::string, std::uint32_t>{{"ro.pdf", attr::kReadOnly},
                                                            {"w.pdf", attr::kReparsePoint},
                                                            {"l.pdf", 0},
                                                            {"nada.pdf", 0},
                                                            {"bucle.pdf", 0}}));
    EXPECT_EQ(fs.Contents("C:\\Prog\\L.PDF"), "acta");
    EXPECT_EQ(fs.Contents("C:\\Prog\\nada.pdf"), std::nullopt);
    EXPECT_EQ(fs.Contents("C:\\Prog\\bucle.pdf"), std::nullopt);
    EXPECT_EQ(fs.LinkOf("C:\\Prog\\l.pdf"), "C:\\Prog\\a\\acta.pdf");
    EXPECT_EQ(fs.LinkOf("C:\\Prog\\ro.pdf"), std::nullopt);
    EXPECT_EQ(fs.Links().size(), 4u);
    EXPECT_EQ(fs.Files().count("C:\\Prog\\nada.pdf"), 0u) << "a link that leads nowhere reads nothing";
    FileIdentity identity;
    EXPECT_FALSE(fs.Identify("C:\\Prog\\nada.pdf", identity));
    EXPECT_FALSE(fs.Identify("C:\\Prog\\bucle.pdf", identity));
    EXPECT_EQ(fs.CopyReplacing("C:\\Prog\\a\\acta.pdf", "C:\\Prog\\bucle.pdf"), 1921u);
    // The system's copy onto a link that leads nowhere makes the file it names.
    EXPECT_EQ(fs.CopyReplacing("C:\\Prog\\ro.pdf", "C:\\Prog\\nada.pdf"), 0u);
    EXPECT_EQ(fs.Contents("C:\\Prog\\a\\falta.pdf"), "ro");
    // A copy from a link onto the file it leads to is a copy onto itself.
    EXPECT_EQ(fs.CopyReplacing("C:\\Prog\\l.pdf", "C:\\Prog\\a\\acta.pdf"), 32u);
    // Removing a link removes the link alone.
    EXPECT_EQ(fs.RemoveFile("C:\\Prog\\w.pdf"), 0u);
    EXPECT_EQ(fs.Contents("C:\\Prog\\a\\acta.pdf"), "acta");
}

TEST_F(MemFs, SecurityLabelsComeFromTheFolderAndStayWithTheFile) {
    fs.SetSecurity("C:\\Prog\\b", "b");
    fs.AddFile("C:\\Prog\\b\\puesto.txt", "p");
    fs.AddFile("C:\\Prog\\b\\sub\\hondo.txt", "h");
    ASSERT_EQ(fs.CopyToNewFile("C:\\Prog\\a\\acta.pdf", "C:\\Prog\\b\\copia.pdf"), 0u);
    ASSERT_EQ(fs.CopyReplacing("C:\\Prog\\b\\copia.pdf", "C:\\Prog\\a\\acta.pdf"), 0u);
    ASSERT_EQ(fs.MoveToNewName("C:\\Prog\\b\\puesto.txt", "C:\\Prog\\puesto.txt"), 0u);
    const struct {
        const char* path;
        const char* label;
    } rows[] = {
        {"C:\\Prog\\b\\sub\\hondo.txt", "b"},  // set up below it
        {"C:\\Prog\\b\\copia.pdf", "b"},       // a new file
        {"C:\\Prog\\a\\acta.pdf", ""},         // a copy in place keeps the target's
        {"C:\\Prog\\puesto.txt", "b"},         // a rename keeps the file's own
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        FileIdentity identity;
        ASSERT_TRUE(fs.Identify(row.path, identity));
        EXPECT_EQ(identity.security, row.label);
    }
}

TEST_F(MemFs, AFileHeldByAnotherProgramIsMadeWhenMissing) {
    fs.Hold("C:\\Prog\\otro\\en uso");
    fs.Hold("C:\\Prog\\ro.pdf");
    EXPECT_EQ(fs.Contents("C:\\Prog\\otro\\en uso"), "");
    EXPECT_EQ(fs.RemoveFile("C:\\Prog\\otro\\en uso"), 32u);
    EXPECT_EQ(fs.RemoveFile("C:\\Prog\\ro.pdf"), 32u);
    EXPECT_EQ(fs.Contents("C:\\Prog\\ro.pdf"), "ro");
}

// A removal while another program holds the entry open with delete
// sharing answers 0 and leaves the name taken, as Windows does and Wine
// does not show: every look and every making of that name gives 5, the
// listing still shows it, its folder is not empty, until the holder lets go.
TEST_F(MemFs, ARemovedEntryHeldWithDeleteSharingStaysDeletePendingUntilLetGo) {
    fs.AddFile("C:\\Prog\\b\\f.txt", "f");
    fs.AddFolder("C:\\Prog\\b\\sub");
    const struct {
        const char* what;
        std::string path;
        bool folder;
    } cases[] = {{"a file", "C:\\Prog\\b\\f.txt", false}, {"a folder", "C:\\Prog\\b\\sub", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs.HoldWithDeleteSharing(c.path);
        EXPECT_EQ(c.folder ? fs.RemoveFolder(c.path) : fs.RemoveFile(c.path), 0u);
        EXPECT_TRUE(fs.IsPending(c.path));
        std::uint32_t attributes = 0;
        EXPECT_EQ(fs.LookUp(c.path, attributes), 5u);
        EXPECT_FALSE(fs.Attributes(c.path, attributes));
        FileIdentity identity;
        EXPECT_FALSE(fs.Identify(c.path, identity));
        EXPECT_EQ(fs.MakeFolder(c.path, 0), 5u);
        std::uint32_t code = 0;
        EXPECT_EQ(fs.HoldFile(c.path, "x", true, code), nullptr);
        EXPECT_EQ(code, 5u);
        EXPECT_EQ(fs.CopyToNewFile("C:\\Prog\\a\\acta.pdf", c.path), 5u);
        EXPECT_EQ(fs.RemoveFolder("C:\\Prog\\b"), 145u) << "its folder is not empty";
        std::vector<DirEntry> listed;
        ASSERT_TRUE(fs.ListEntries(c.path, listed)) << "still listed";
        EXPECT_FALSE(fs.IsFolder(c.path));
        EXPECT_FALSE(fs.Contents(c.path).has_value());
        fs.LetGo(c.path);
        EXPECT_EQ(fs.LookUp(c.path, attributes), 2u);
        EXPECT_FALSE(fs.IsPending(c.path));
    }
    std::uint32_t attributes = 0;
    EXPECT_EQ(fs.LookUp("C:\\Prog\\nada\\x", attributes), 3u);
    EXPECT_EQ(fs.RemoveFolder("C:\\Prog\\b"), 0u) << "empty once the last one went";
}

TEST_F(MemFs, AnEntryHeldFromWhenItIsMadeAndRemovalsPendingForSomeCalls) {
    fs.HoldWithDeleteSharing("C:\\Prog\\b\\nuevo.txt");
    std::uint32_t code = 0;
    EXPECT_NE(fs.HoldFile("C:\\Prog\\b\\nuevo.txt", "m", true, code), nullptr);
    EXPECT_EQ(fs.RemoveFile("C:\\Prog\\b\\nuevo.txt"), 0u);
    EXPECT_TRUE(fs.IsPending("C:\\Prog\\b\\nuevo.txt")) << "held from when it was made";
    fs.LetGo("C:\\Prog\\b\\nuevo.txt");

    fs.KeepRemovalsPending(3);
    EXPECT_EQ(fs.RemoveFile("C:\\Prog\\ro.pdf"), 0u);
    std::uint32_t attributes = 0;
    EXPECT_EQ(fs.LookUp("C:\\Prog\\ro.pdf", attributes), 5u) << "1 call later";
    EXPECT_EQ(fs.LookUp("C:\\Prog\\ro.pdf", attributes), 5u) << "2 calls later";
    EXPECT_EQ(fs.LookUp("C:\\Prog\\ro.pdf", attributes), 2u) << "gone at the third call";
}

// The removal by a mark, as the run's folder removes its own files.
TEST_F(MemFs, ARemovalByItsMarkRemovesOnlyAFileThatHoldsExactlyIt) {
    fs.AddFile("C:\\Prog\\b\\marca", "marca");
    fs.AddFile("C:\\Prog\\b\\otra", "marca y mas");
    fs.AddFile("C:\\Prog\\b\\fija", "marca");
    fs.DenyRemovalOf("C:\\Prog\\b\\fija");
    fs.AddFile("C:\\Prog\\b\\tomada", "marca");
    fs.Hold("C:\\Prog\\b\\tomada");
    fs.AddFile("C:\\Prog\\fuera\\marca", "marca");
    fs.AddLink("C:\\Prog\\b\\enlace", "C:\\Prog\\fuera\\marca");
    const struct {
        const char* path;
        std::uint32_t code;
        bool stays;
    } cases[] = {
        {"C:\\Prog\\b\\marca", 0, false},    {"C:\\Prog\\b\\otra", 13, true},   {"C:\\Prog\\b\\fija", 5, true},
        {"C:\\Prog\\b\\tomada", 32, true},   {"C:\\Prog\\b\\enlace", 13, true}, {"C:\\Prog\\b\\nada", 2, false},
        {"C:\\Prog\\nada\\marca", 3, false}, {"C:\\Prog\\b", 5, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(fs.RemoveMarked(c.path, "marca"), c.code);
        std::uint32_t attributes = 0;
        EXPECT_EQ(fs.LookUp(c.path, attributes) == 0, c.stays);
    }
    EXPECT_EQ(fs.Contents("C:\\Prog\\fuera\\marca"), std::optional<std::string>("marca")) << "a link's file stays";
    EXPECT_EQ(fs.RemoveFile("C:\\Prog\\b\\fija"), 5u) << "nor removed by name";
}

TEST_F(MemFs, AnEntryListedAsAReparsePointOfItsTag) {
    fs.SetReparseTag("C:\\Prog\\b", reparse::kCloud);
    std::vector<DirEntry> entries;
    ASSERT_TRUE(fs.ListEntries("C:\\Prog\\b", entries));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_NE(entries[0].attributes & attr::kReparsePoint, 0u);
    EXPECT_EQ(entries[0].reparseTag, reparse::kCloud);
    EXPECT_FALSE(reparse::LeadsElsewhere(entries[0]));
}

TEST(MemFsDoubleByte, LetterCaseIsNeverFoldedInsideACharacter) {
    for (const DoubleByteCaseRow& row : DoubleByteCaseRows()) {
        SCOPED_TRACE(row.what);
        MemFileSystem fs;
        fs.UseCodePage932();
        EXPECT_EQ(fs.SameNameIgnoringCase(row.a, row.b), row.same);
        // Two folders of these names: two names, or one for case variants.
        fs.AddFolder("C:\\t\\" + row.a);
        fs.AddFolder("C:\\t\\" + row.b);
        NameList names = ObtenerSubcarpetas("C:\\t", fs);
        std::sort(names.begin(), names.end());
        std::vector<std::string> expected = {row.a};
        if (!row.same) expected.push_back(row.b);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected);
        // A failure set up for one of them befalls the other only when the
        // two are one name.
        fs.AddFile("C:\\s.pdf", "s");
        fs.FailCopiesTo("C:\\t\\" + row.a + ".pdf", 5);
        EXPECT_EQ(fs.CopyReplacing("C:\\s.pdf", "C:\\t\\" + row.b + ".pdf"), row.same ? 5u : 0u);
    }
}

TEST(MemFsDoubleByte, ABackslashAfterALeadByteIsTheSecondByteOfACharacter) {
    // The lead bytes of code page 932 are 0x81-0x9F and 0xE0-0xFC; after any
    // other byte a backslash separates, in an ordinary path as in an
    // extended-length one.
    const struct {
        unsigned char byte;
        bool lead;
    } rows[] = {{0x80, false}, {0x81, true}, {0x9F, true}, {0xA0, false},
                {0xDF, false}, {0xE0, true}, {0xFC, true}, {0xFD, false}};
    for (const auto& row : rows) {
        const std::string b(1, static_cast<char>(row.byte));
        SCOPED_TRACE(static_cast<int>(row.byte));
        MemFileSystem fs;
        fs.UseCodePage932();
        fs.AddFile("C:\\t\\" + b + "\\f.txt", "f");
        std::vector<DirEntry> entries;
        ASSERT_TRUE(fs.ListEntries("\\\\?\\C:\\t\\*", entries));
        std::map<std::string, bool> listed;  // name: a folder
        for (const DirEntry& entry : entries) {
            if (entry.name != "." && entry.name != "..")
                listed[entry.name] = (entry.attributes & attr::kDirectory) != 0;
        }
        const std::map<std::string, bool> expected = row.lead ? std::map<std::string, bool>{{b + "\\f.txt", false}}
                                                              : std::map<std::string, bool>{{b, true}};
        EXPECT_EQ(listed, expected);
        // The extended-length path of the file reads its names alike.
        EXPECT_EQ(fs.CopyToNewFile("\\\\?\\C:\\t\\" + b + "\\f.txt", "C:\\copia.txt"), 0u);
        EXPECT_EQ(fs.Contents("C:\\copia.txt"), "f");
    }
}

}  // namespace
