// Each row is one run over a listed folder "lista" whose one subfolder 2023
// holds acta.pdf, onto the target lista\2023.pdf: the way the copy took, its
// code, and the state it leaves: every file's bytes, the target's stored
// name, its links, where it leads and its rights, its attribute bits, the
// source folder unwritten, and nothing left of the run. Rows that need what
// only the in-memory file system can inject run there alone, and are named
// in the output where they are skipped; none is skipped in memory.
#include "CopyWayTable.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "MemContractTree.h"
#include "ForwardingFileOps.h"
#include "RecordingWindow.h"
#include "TableRows.h"
#include "CopyRun.h"
#include "Paths.h"
#include "ExpectedTexts.h"
#include "SystemPaths.h"
#include "TargetCopy.h"
#include "WorkFolder.h"

namespace {

using Files = std::map<std::string, std::string>;

const std::string kSource = "lista\\2023\\acta.pdf";
const std::string kTarget = "lista\\2023.pdf";
const std::string kSourceFolder = "lista\\2023";
const std::string kOtherCaseTarget = "lista\\2023.PDF";
// A file set up in the listed folder: it has the rights a new file there gets.
const std::string kNewFile = "lista\\leeme.txt";

std::string Exact(ContractTree& tree, const std::string& relative) { return ExtendedLength(tree.Path(relative)); }

std::string SourceBytes() { return Big("nueva"); }

// The tree every row starts from: the source, and a file of the listed folder.
void Source(ContractTree& t) {
    t.File(kSource, SourceBytes(), 0);
    t.File(kNewFile, "leeme", 0);
}

std::string WorkFolderPath(int number) { return std::string("lista\\") + kWorkFolderName + std::to_string(number); }
std::string In(int number, const std::string& name) { return WorkFolderPath(number) + "\\" + name; }

// The file operations of the run, watched: the system's own copies onto a
// target, and the run's folders made.
class WatchedFileOps final : public ForwardingFileOps {
public:
    using ForwardingFileOps::ForwardingFileOps;
    std::uint32_t CopyReplacing(const std::string& source, const std::string& target) override {
        systemCopies.push_back(source + " -> " + target);
        return ForwardingFileOps::CopyReplacing(source, target);
    }
    std::uint32_t MakeFolder(const std::string& path, std::uint32_t attributes) override {
        const std::uint32_t made = ForwardingFileOps::MakeFolder(path, attributes);
        // Made once more after the run found out whether it can be removed.
        if (made == 0 && std::find(foldersMade.begin(), foldersMade.end(), path) == foldersMade.end())
            foldersMade.push_back(path);
        return made;
    }
    std::vector<std::string> systemCopies;
    std::vector<std::string> foldersMade;
};

struct Identity {
    bool known = false;
    FileIdentity identity;
    std::uint32_t attributes = 0;
};

Identity IdentityOf(ContractTree& tree, const std::string& relative) {
    Identity found;
    found.known = tree.Fs().Identify(Exact(tree, relative), found.identity);
    tree.Fs().Attributes(Exact(tree, relative), found.attributes);
    return found;
}

// The entries of the listed folder that are the target but for letter case.
std::vector<std::string> StoredTargetNames(ContractTree& tree) {
    std::vector<DirEntry> entries;
    tree.Fs().ListEntries(Exact(tree, "lista\\*.*"), entries);
    std::vector<std::string> names;
    for (const DirEntry& entry : entries) {
        if (tree.Fs().SameNameIgnoringCase(entry.name, "2023.pdf")) names.push_back(entry.name);
    }
    return names;
}

struct RunResult {
    std::vector<CopyCall> copies;
    std::vector<std::string> systemCopies;
    std::vector<std::string> foldersMade;
    std::vector<std::string> log;
    std::string counts;
};

// One run over "lista" with the file name, watched; `during` is called
// once the run says it copies onto the target.
RunResult RunOnce(ContractTree& tree, const std::string& fileName, const std::function<void(ContractTree&)>& during);

struct WayRow {
    const char* what;
    CopyWay way;
    // Builds the tree; false when this backend cannot show the row.
    std::function<bool(ContractTree&)> build;
    std::uint32_t code;
    // The files the run writes, with their bytes; nothing else changes.
    Files written;
    // The target's entry after the run, as stored; empty: no file there.
    std::string stored = "2023.pdf";
    std::uint32_t links = 1;
    std::string fileName = "acta.pdf";
    // Called once the run says it copies onto the target.
    std::function<void(ContractTree&)> during = nullptr;
    // What only this row shows, checked after the run.
    std::function<void(ContractTree&)> check = nullptr;
    // A second entry of the target's name in another letter case, as stored
    // after the run; empty: none.
    std::string alsoStored = {};
};

bool Target(ContractTree& t, std::uint32_t attributes = 0) {
    Source(t);
    t.File(kTarget, "vieja", attributes);
    return true;
}

// The source, the target when `target`, and every copy from the source
// broken part-way with `code`: only the in-memory file system breaks one.
bool BreaksPartWay(ContractTree& t, bool target, std::uint32_t code) {
    MemFileSystem* mem = MemOf(t);
    if (mem == nullptr) return false;
    if (target) {
        Target(t);
    } else {
        Source(t);
    }
    mem->BreakCopiesFrom(Exact(t, kSource), code);
    return true;
}

const WayRow kRows[] = {
    {"no target yet",
     CopyWay::kNew,
     [](ContractTree& t) {
         Source(t);
         return true;
     },
     0,
     {{kTarget, SourceBytes()}}},
    {"no target yet, where a folder made in the listed folder passes other rights to its files: made at its name",
     CopyWay::kNewHere,
     [](ContractTree& t) {
         MemFileSystem* mem = MemOf(t);
         if (mem == nullptr) return false;
         Source(t);
         mem->SetNewFolderSecurity(Exact(t, "lista"), "sin la entrada de la carpeta");
         return true;
     },
     0,
     {{kTarget, SourceBytes()}}},
    {"the same, from a copy that breaks part-way: what it wrote at the target's name is removed",
     CopyWay::kNewHere,
     [](ContractTree& t) {
         MemFileSystem* mem = MemOf(t);
         if (mem == nullptr) return false;
         Source(t);
         mem->SetNewFolderSecurity(Exact(t, "lista"), "sin la entrada de la carpeta");
         mem->BreakCopiesFrom(Exact(t, kSource), 112);
         return true;
     },
     112,
     {},
     "",
     0},
    {"the same, with a target made by another program since the listing: asked for as it is",
     CopyWay::kOtherRights,
     [](ContractTree& t) {
         MemFileSystem* mem = MemOf(t);
         if (mem == nullptr) return false;
         Source(t);
         mem->SetNewFolderSecurity(Exact(t, "lista"), "sin la entrada de la carpeta");
         return true;
     },
     0,
     {{kTarget, SourceBytes()}},
     "2023.pdf",
     0,  // made after the look at the tree before the run
     "acta.pdf",
     [](ContractTree& t) { t.File(kTarget, "vieja", 0); }},
    {"a plain target", CopyWay::kReplaced, [](ContractTree& t) { return Target(t); }, 0, {{kTarget, SourceBytes()}}},
    {"a target stored in another letter case keeps its stored name",
     CopyWay::kReplaced,
     [](ContractTree& t) {
         Source(t);
         t.File("lista\\2023.PDF", "vieja", 0);
         return true;
     },
     0,
     {{"lista\\2023.PDF", SourceBytes()}},
     "2023.PDF"},
    {"a target made after the listing",
     CopyWay::kReplaced,
     [](ContractTree& t) {
         Source(t);
         return true;
     },
     0,
     {{kTarget, SourceBytes()}},
     "2023.pdf",
     1,
     "acta.pdf",
     [](ContractTree& t) { t.File(kTarget, "vieja", 0); }},
    {"two targets that differ in letter case alone, made after the listing: the system's copy writes the one of "
     "the exact name",
     CopyWay::kAmbiguous,
     [](ContractTree& t) {
         if (MemOf(t) == nullptr) return false;
         Source(t);
         return true;
     },
     0,
     {{kTarget, SourceBytes()}, {kOtherCaseTarget, "otra"}},
     "2023.pdf",
     1,
     "acta.pdf",
     [](ContractTree& t) {
         t.File(kTarget, "vieja", 0);
         t.File(kOtherCaseTarget, "otra", 0);
     },
     nullptr,
     "2023.PDF"},
    {"a read-only target made after the listing: asked for as it is, the system's copy refuses it",
     CopyWay::kSpecialTarget,
     [](ContractTree& t) {
         Source(t);
         return true;
     },
     code::kAccessDenied,
     {},
     "2023.pdf",
     0,  // its rights are a read-only file's, not a new file's
     "acta.pdf",
     [](ContractTree& t) { t.File(kTarget, "vieja", attr::kReadOnly); }},
    {"a moment's lock on the rename is waited out",
     CopyWay::kReplaced,
     [](ContractTree& t) {
         MemFileSystem* mem = MemOf(t);
         if (mem == nullptr) return false;
         Target(t);
         mem->FailMovesTo(Exact(t, kTarget), code::kSharingViolation, 2);
         return true;
     },
     0,
     {{kTarget, SourceBytes()}},
     "2023.pdf",
     1,
     "acta.pdf",
     nullptr,
     [](ContractTree& t) { EXPECT_EQ(MemOf(t)->Waited(), 30u) << "two waits"; }},
    {"the source is missing: nothing is written",
     CopyWay::kNotCopied,
     [](ContractTree& t) {
         t.Folder(kSourceFolder, 0);
         t.File(kNewFile, "leeme", 0);
         t.File(kTarget, "vieja", 0);
         return true;
     },
     code::kFileNotFound,
     {}},
    {"a copy that breaks part-way keeps the old target",
     CopyWay::kNotCopied,
     [](ContractTree& t) { return BreaksPartWay(t, true, 112); },
     112,
     {}},
    {"a copy that breaks part-way with access denied keeps the old target: not tried again in place",
     CopyWay::kNotCopied,
     [](ContractTree& t) { return BreaksPartWay(t, true, code::kAccessDenied); },
     code::kAccessDenied,
     {}},
    {"a copy that breaks part-way with no target yet leaves none",
     CopyWay::kNotCopied,
     [](ContractTree& t) { return BreaksPartWay(t, false, 59); },
     59,
     {},
     "",
     0},
    {"a hidden target: the system's copy, which keeps the bit",
     CopyWay::kSpecialTarget,
     [](ContractTree& t) { return Target(t, attr::kHidden); },
     0,
     {{kTarget, SourceBytes()}}},
    {"a system target: the system's copy, which keeps the bit",
     CopyWay::kSpecialTarget,
     [](ContractTree& t) { return Target(t, attr::kSystem); },
     0,
     {{kTarget, SourceBytes()}}},
    {"a read-only target: the system's copy refuses it",
     CopyWay::kSpecialTarget,
     [](ContractTree& t) { return Target(t, attr::kReadOnly); },
     code::kAccessDenied,
     {}},
    {"a (hidden) folder of the target's name",
     CopyWay::kSpecialTarget,
     [](ContractTree& t) {
         Source(t);
         // Hidden, so that the listing takes it for no subfolder.
         t.Folder(kTarget, attr::kHidden);
         return true;
     },
     code::kAccessDenied,
     {},
     "2023.pdf",
     0},
    {"the source itself",
     CopyWay::kItself,
     [](ContractTree& t) {
         Source(t);
         t.File(kTarget, "la misma", 0);
         return true;
     },
     code::kSharingViolation,
     {},
     "2023.pdf",
     1,
     "..\\2023.pdf"},
    {"a symbolic link: the file it leads to gets the copy, the link stays",
     CopyWay::kLink,
     [](ContractTree& t) {
         Source(t);
         t.File("fuera\\real.pdf", "vieja", 0);
         return t.SymbolicLink(kTarget, "fuera\\real.pdf");
     },
     0,
     {{"fuera\\real.pdf", SourceBytes()}, {kTarget, SourceBytes()}}},
    {"a link that the listing shows as a reparse point, as on Windows",
     CopyWay::kLink,
     [](ContractTree& t) {
         MemFileSystem* mem = MemOf(t);
         if (mem == nullptr) return false;
         Source(t);
         t.File("fuera\\real.pdf", "vieja", 0);
         mem->AddLink(Exact(t, kTarget), Exact(t, "fuera\\real.pdf"), attr::kReparsePoint);
         return true;
     },
     0,
     {{"fuera\\real.pdf", SourceBytes()}, {kTarget, SourceBytes()}}},
    {"a target that is its own source's other name: nothing is written",
     CopyWay::kSourceBehind,
     [](ContractTree& t) {
         Source(t);
         t.HardLink(kTarget, kSource);
         return true;
     },
     code::kSharingViolation,
     {},
     "2023.pdf",
     2},
    {"a symbolic link to its own source: nothing is written",
     CopyWay::kSourceBehind,
     [](ContractTree& t) {
         Source(t);
         return t.SymbolicLink(kTarget, kSource);
     },
     code::kSharingViolation,
     {}},
    {"a link to the target's name in another letter case (a folder that holds both): the file it leads to gets "
     "the copy, the link stays",
     CopyWay::kLink,
     [](ContractTree& t) {
         Source(t);
         t.File(kOtherCaseTarget, "vieja", 0);
         // Made where the folder then lists both names.
         return t.SymbolicLink(kTarget, kOtherCaseTarget) && StoredTargetNames(t).size() == 2;
     },
     0,
     {{kOtherCaseTarget, SourceBytes()}, {kTarget, SourceBytes()}},
     "2023.pdf",
     1,
     "acta.pdf",
     nullptr,
     nullptr,
     "2023.PDF"},
    {"a link into a folder whose name differs from the listed folder's in letter case alone",
     CopyWay::kLink,
     [](ContractTree& t) {
         MemFileSystem* mem = MemOf(t);
         if (mem == nullptr) return false;
         Source(t);
         mem->AddFolder(Exact(t, "LISTA"));
         t.File("LISTA\\2023.pdf", "vieja", 0);
         mem->AddLink(Exact(t, kTarget), Exact(t, "LISTA\\2023.pdf"));
         return true;
     },
     0,
     {{"LISTA\\2023.pdf", SourceBytes()}, {kTarget, SourceBytes()}}},
    {"a source written by another program while it is copied: copied again",
     CopyWay::kReplaced,
     [](ContractTree& t) {
         MemFileSystem* mem = MemOf(t);
         if (mem == nullptr) return false;
         Target(t);
         mem->RewriteWhileCopied(Exact(t, kSource), 1);
         return true;
     },
     0,
     {{kSource, "reescrito " + SourceBytes()}, {kTarget, "reescrito " + SourceBytes()}}},
    {"a source written by another program while it is copied, and again: the target stays",
     CopyWay::kSourceRewritten,
     [](ContractTree& t) {
         MemFileSystem* mem = MemOf(t);
         if (mem == nullptr) return false;
         Target(t);
         mem->RewriteWhileCopied(Exact(t, kSource), 2);
         return true;
     },
     code::kSharingViolation,
     {{kSource, "reescrito reescrito " + SourceBytes()}}},
    {"a file of two names: both show the copy",
     CopyWay::kHardLinks,
     [](ContractTree& t) {
         Source(t);
         t.File("fuera\\otro.pdf", "vieja", 0);
         t.HardLink(kTarget, "fuera\\otro.pdf");
         return true;
     },
     0,
     {{"fuera\\otro.pdf", SourceBytes()}, {kTarget, SourceBytes()}},
     "2023.pdf",
     2},
    {"a target with rights other than a new file gets keeps them",
     CopyWay::kOtherRights,
     [](ContractTree& t) {
         Target(t);
         t.OtherRights(kTarget);
         return true;
     },
     0,
     {{kTarget, SourceBytes()}}},
    {"a link that leads nowhere: the system's copy makes the file it names",
     CopyWay::kUnknown,
     [](ContractTree& t) {
         Source(t);
         t.Folder("fuera", 0);
         return t.SymbolicLink(kTarget, "fuera\\falta.pdf");
     },
     0,
     {{"fuera\\falta.pdf", SourceBytes()}, {kTarget, SourceBytes()}}},
    // Wine lists no link that leads to a missing file, and refuses to make
    // its name (tests/files/dangling_link_test.cpp shows it on real files).
    {"a name refused that nothing listed takes: a link to a file not made yet, as under Wine",
     CopyWay::kLinkToNothing,
     [](ContractTree& t) {
         MemFileSystem* mem = MemOf(t);
         if (mem == nullptr) return false;
         Source(t);
         mem->FailMovesTo(Exact(t, kTarget), code::kAlreadyExists);
         return true;
     },
     0,
     {{kTarget, SourceBytes()}}},
    {"every name of the run's folder taken by a user's file: the system's copy",
     CopyWay::kNoWorkFolder,
     [](ContractTree& t) {
         Target(t);
         for (int number = 1; number <= 16; ++number) t.File(WorkFolderPath(number), "mio", 0);
         return true;
     },
     0,
     {{kTarget, SourceBytes()}}},
    {"a run's folder that takes no file: it is removed again, and the system's copy",
     CopyWay::kNoWorkFolder,
     [](ContractTree& t) {
         MemFileSystem* mem = MemOf(t);
         if (mem == nullptr) return false;
         Target(t);
         mem->DenyWritesInNewFolders(Exact(t, "lista"));
         return true;
     },
     0,
     {{kTarget, SourceBytes()}},
     "2023.pdf",
     1,
     "acta.pdf",
     nullptr,
     [](ContractTree& t) {
         std::uint32_t attributes = 0;
         EXPECT_FALSE(t.Fs().Attributes(Exact(t, WorkFolderPath(1)), attributes)) << "the folder made is gone";
     }},
    {"a listed folder that takes no new entry",
     CopyWay::kNoWorkFolder,
     [](ContractTree& t) { return Target(t) && t.DenyWrites("lista"); },
     0,
     {{kTarget, SourceBytes()}}},
    {"a listed folder that takes additions but no removal: no temporary, the system's copy",
     CopyWay::kNoRemoval,
     [](ContractTree& t) {
         MemFileSystem* mem = MemOf(t);
         if (mem == nullptr) return false;
         Target(t);
         mem->DenyRemovals(Exact(t, "lista"), true);
         return true;
     },
     0,
     // The probe inside the run's folder, refused, stays with the mark.
     {{kTarget, SourceBytes()},
      {In(1, kHoldName), kHoldMark},
      {In(1, std::string(kOtherMarkName) + "1" + kTemporaryExtension), kHoldMark},
      {WorkFolderPath(1), kFolderEntry}},
     "2023.pdf",
     1,
     "acta.pdf",
     nullptr,
     [](ContractTree& t) {
         // The next run takes the same folder, and again leaves nothing else.
         const Files first = t.Files();
         RunOnce(t, "acta.pdf", nullptr);
         EXPECT_EQ(t.Files(), first);
     }},
    {"no temporary can be made in the run's folder",
     CopyWay::kNoTemporary,
     [](ContractTree& t) {
         MemFileSystem* mem = MemOf(t);
         if (mem == nullptr) return false;
         Target(t);
         mem->FailCopiesTo(Exact(t, WorkFolderPath(1) + "\\1" + kTemporaryExtension), code::kAccessDenied);
         return true;
     },
     0,
     {{kTarget, SourceBytes()}}},
    {"the temporary's name taken in the run's folder",
     CopyWay::kTemporaryTaken,
     [](ContractTree& t) {
         MemFileSystem* mem = MemOf(t);
         if (mem == nullptr) return false;
         Target(t);
         mem->FailCopiesTo(Exact(t, WorkFolderPath(1) + "\\1" + kTemporaryExtension), code::kFileExists);
         return true;
     },
     0,
     {{kTarget, SourceBytes()}}},
    {"a target held open by another program: the rename is tried again, then the system's copy refuses it",
     CopyWay::kRenameRefused,
     [](ContractTree& t) {
         Target(t);
         t.HoldOpen(kTarget);
         return true;
     },
     code::kSharingViolation,
     {},
     "2023.pdf",
     1,
     "acta.pdf",
     nullptr,
     [](ContractTree& t) {
         if (MemFileSystem* mem = MemOf(t)) {
             EXPECT_EQ(mem->Waited(), 300u) << "every wait";
         }
     }},
    {"a rename to the new target's name that the system keeps refusing: the system's copy makes it",
     CopyWay::kNewNameRefused,
     [](ContractTree& t) {
         MemFileSystem* mem = MemOf(t);
         if (mem == nullptr) return false;
         Source(t);
         mem->FailMovesTo(Exact(t, kTarget), 17);
         return true;
     },
     0,
     {{kTarget, SourceBytes()}}},
    {"a rename the system keeps refusing: the system's copy",
     CopyWay::kRenameRefused,
     [](ContractTree& t) {
         MemFileSystem* mem = MemOf(t);
         if (mem == nullptr) return false;
         Target(t);
         mem->FailMovesTo(Exact(t, kTarget), 17);
         return true;
     },
     0,
     {{kTarget, SourceBytes()}}},
};

RunResult RunOnce(ContractTree& tree, const std::string& fileName, const std::function<void(ContractTree&)>& during) {
    EXPECT_TRUE(tree.Fs().EnterFolder(tree.Root()));
    WatchedFileOps fs(tree.Fs());
    CopyRecorder recorder;
    RecordingWindow window(tree.Path("lista"), fileName, &recorder);
    if (during) {
        window.onPanelText = [&](int panel, const std::string& text) {
            if (panel == kActionPanel && text.rfind("Copiando a ", 0) == 0) during(tree);
        };
    }
    RunCopy(window, fs, &recorder);
    return RunResult{recorder.Copies(), fs.systemCopies, fs.foldersMade, window.log, window.panels[kCountsPanel]};
}

TEST_P(CopyWayTable, EachWayOfTheCopyLeavesTheTargetWhatItWasAndNothingOfTheRun) {
    std::set<CopyWay> shown;
    for (const WayRow& row : kRows) {
        SCOPED_TRACE(std::string(CopyWayOf(row.way).name) + ": " + row.what);
        const std::unique_ptr<ContractTree> tree = GetParam()();
        const bool memory = MemOf(*tree) != nullptr;
        if (!row.build(*tree)) {
            EXPECT_FALSE(memory) << "every row runs in memory";
            SayRowSkipped(row.what);
            continue;
        }
        shown.insert(row.way);
        const Files before = tree->Files();
        const Identity target = IdentityOf(*tree, kTarget);
        const Identity newFile = IdentityOf(*tree, kNewFile);
        const std::string sourceFolder = tree->FolderState(kSourceFolder);

        const RunResult run = RunOnce(*tree, row.fileName, row.during);

        ASSERT_EQ(run.copies.size(), 1u);
        const CopyCall& copy = run.copies.front();
        EXPECT_EQ(CopyWayOf(copy.way).name, std::string(CopyWayOf(row.way).name));
        EXPECT_EQ(copy.result, row.code);
        // The system's own copy onto the target for the in-place ways alone.
        const std::vector<std::string> systemCopies = CopyWayOf(row.way).inPlace
                                                          ? std::vector<std::string>{copy.source + " -> " + copy.target}
                                                          : std::vector<std::string>{};
        EXPECT_EQ(run.systemCopies, systemCopies);
        // The line and the counts say what the files below show: "Copiado"
        // only where the target holds the copy, else the system's text.
        const CodePage codePage = tree->Fs().LeadBytes();
        const std::string prefix = FolderPrefix(tree->Path("lista"), codePage);
        const std::string shownSource = prefix + "2023\\" + row.fileName;
        const std::string shownTarget = prefix + "2023" + Extension(row.fileName, codePage);
        // The system's text as the log shows it: without the line break that
        // closes it, and the full stop before it (an ideographic full stop,
        // as Japanese texts end, is no full stop and stays).
        std::string text = tree->Fs().ErrorText(row.code);
        if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) text.resize(text.size() - 2);
        if (!text.empty() && text.back() == '.') text.pop_back();
        const std::string line = row.code == 0 ? expected::CopiedLine(shownSource, shownTarget)
                                               : expected::ErrorLine(shownSource, shownTarget, text);
        EXPECT_EQ(run.log, std::vector<std::string>{line});
        EXPECT_EQ(run.counts, row.code == 0 ? expected::Counts(1, 0) : expected::Counts(0, 1));

        // Every file as it was but those written; no temporary and no
        // folder of the run is left.
        Files expected = before;
        if (row.during) expected[kTarget] = "vieja";
        for (const auto& [path, bytes] : row.written) expected[path] = bytes;
        EXPECT_EQ(tree->Files(), expected);
        EXPECT_EQ(tree->FolderState(kSourceFolder), sourceFolder) << "the source folder is not written";

        // In any order: a real folder enumerates in an order of its own.
        std::vector<std::string> stored = StoredTargetNames(*tree);
        std::vector<std::string> storedExpected;
        for (const std::string& name : {row.stored, row.alsoStored}) {
            if (!name.empty()) storedExpected.push_back(name);
        }
        std::sort(stored.begin(), stored.end());
        std::sort(storedExpected.begin(), storedExpected.end());
        EXPECT_EQ(stored, storedExpected);
        if (row.links == 0) continue;
        const Identity after = IdentityOf(*tree, kTarget);
        if (!target.known) {
            // No target before, or one that led nowhere: a new file's rights.
            ASSERT_TRUE(after.known);
            EXPECT_EQ(after.identity.security, newFile.identity.security);
        } else {
            ASSERT_TRUE(after.known);
            EXPECT_EQ(after.identity.finalPath, target.identity.finalPath) << "it leads where it led";
            EXPECT_EQ(after.identity.security, target.identity.security) << "the same rights";
            constexpr std::uint32_t kBits = attr::kHidden | attr::kSystem | attr::kReadOnly | attr::kReparsePoint;
            EXPECT_EQ(after.attributes & kBits, target.attributes & kBits);
            // Windows sets the creation time the rename keeps; Wine on
            // Linux cannot set one, and shows none that a rename keeps.
            if (memory) {
                EXPECT_EQ(after.identity.created, target.identity.created) << "its creation time";
            }
        }
        EXPECT_EQ(after.identity.links, row.links);
        if (row.check) row.check(*tree);
    }
    if (MemOf(*GetParam()()) != nullptr) {
        for (const CopyWayRow& way : kCopyWays) {
            EXPECT_EQ(shown.count(way.way), 1u) << "no row shows the way " << way.name;
        }
    }
}

// Runs over the subfolders a, b and c, each with its own acta.pdf, whose
// targets lead to other subfolders' sources: no source changes, whatever
// the targets are.
struct SourcesRow {
    const char* what;
    std::function<bool(ContractTree&)> build;
    // The way and the code of the copies of a, b and c, in that order.
    std::vector<std::pair<CopyWay, std::uint32_t>> copies;
    // The files the run writes, with their bytes; nothing else changes.
    Files written;
};

std::string SourceOf(const std::string& name) { return "lista\\" + name + "\\acta.pdf"; }
std::string BytesOf(const std::string& name) { return Big("de " + name); }

void ThreeSources(ContractTree& t) {
    for (const std::string name : {"a", "b", "c"}) t.File(SourceOf(name), BytesOf(name), 0);
}

const SourcesRow kSourcesRows[] = {
    {"a hard link to one source and a symbolic link to another",
     [](ContractTree& t) {
         ThreeSources(t);
         t.HardLink("lista\\a.pdf", SourceOf("b"));
         return t.SymbolicLink("lista\\b.pdf", SourceOf("c"));
     },
     {{CopyWay::kSourceBehind, code::kSharingViolation},
      {CopyWay::kSourceBehind, code::kSharingViolation},
      {CopyWay::kNew, 0}},
     {{"lista\\c.pdf", BytesOf("c")}}},
    {"a chain of links that ends at a source",
     [](ContractTree& t) {
         ThreeSources(t);
         return t.SymbolicLink("lista\\b.pdf", SourceOf("c")) && t.SymbolicLink("lista\\a.pdf", "lista\\b.pdf");
     },
     {{CopyWay::kSourceBehind, code::kSharingViolation},
      {CopyWay::kSourceBehind, code::kSharingViolation},
      {CopyWay::kNew, 0}},
     {{"lista\\c.pdf", BytesOf("c")}}},
    {"a link that the listing shows as a reparse point, to a later subfolder's source",
     [](ContractTree& t) {
         MemFileSystem* mem = MemOf(t);
         if (mem == nullptr) return false;
         ThreeSources(t);
         mem->AddLink(Exact(t, "lista\\a.pdf"), Exact(t, SourceOf("c")), attr::kReparsePoint);
         return true;
     },
     {{CopyWay::kSourceBehind, code::kSharingViolation}, {CopyWay::kNew, 0}, {CopyWay::kNew, 0}},
     {{"lista\\b.pdf", BytesOf("b")}, {"lista\\c.pdf", BytesOf("c")}}},
};

TEST_P(CopyWayTable, NoCopyWritesASourceThroughATarget) {
    for (const SourcesRow& row : kSourcesRows) {
        SCOPED_TRACE(row.what);
        const std::unique_ptr<ContractTree> tree = GetParam()();
        if (!row.build(*tree)) {
            EXPECT_EQ(MemOf(*tree), nullptr) << "every row runs in memory";
            SayRowSkipped(row.what);
            continue;
        }
        const Files before = tree->Files();
        std::map<std::string, std::string> sourceFolders;
        for (const std::string name : {"a", "b", "c"}) sourceFolders[name] = tree->FolderState("lista\\" + name);

        const RunResult run = RunOnce(*tree, "acta.pdf", nullptr);

        ASSERT_EQ(run.copies.size(), row.copies.size());
        for (std::size_t i = 0; i < row.copies.size(); ++i) {
            SCOPED_TRACE(run.copies[i].target);
            EXPECT_EQ(CopyWayOf(run.copies[i].way).name, std::string(CopyWayOf(row.copies[i].first).name));
            EXPECT_EQ(run.copies[i].result, row.copies[i].second);
        }
        Files expected = before;
        for (const auto& [path, bytes] : row.written) expected[path] = bytes;
        EXPECT_EQ(tree->Files(), expected);
        for (const std::string name : {"a", "b", "c"}) {
            EXPECT_EQ(tree->Files()[SourceOf(name)], BytesOf(name)) << "the source of " << name;
            EXPECT_EQ(tree->FolderState("lista\\" + name), sourceFolders[name]) << "the folder of " << name;
        }
    }
}

// The leftovers of stopped runs in the listed folder. The run's own folder
// gets the first number that no folder or file takes once the leftovers
// are gone.
struct LeftoverRow {
    const char* what;
    std::function<bool(ContractTree&)> build;
    // Entries the run removes before it copies.
    std::vector<std::string> gone;
    // The number of the folder the run makes; 0: it makes none, and takes a
    // stopped run's.
    int number;
};

// A stopped run's folder, hidden as the run makes it, with its files: its
// hold file with the run's mark.
void Leftover(ContractTree& t, int number, const std::vector<std::string>& files) {
    t.Folder(WorkFolderPath(number), attr::kHidden);
    for (const std::string& name : files)
        t.File(In(number, name), name == kHoldName ? kHoldMark : "fragmento " + name, 0);
}

const LeftoverRow kLeftovers[] = {
    {"a stopped run's folder with its mark and its temporaries",
     [](ContractTree& t) {
         Leftover(t, 1, {"1.tmp", "17.tmp", kHoldName});
         return true;
     },
     {In(1, "1.tmp"), In(1, "17.tmp"), In(1, kHoldName), WorkFolderPath(1)},
     1},
    {"a folder without the run's mark is no one's to remove, whatever it holds",
     [](ContractTree& t) {
         Leftover(t, 1, {"1.tmp"});
         t.File(In(1, kHoldName), "mio", 0);
         Leftover(t, 2, {"1.tmp"});
         return true;
     },
     {},
     3},
    {"a live run's folder is left alone, and its number too",
     [](ContractTree& t) {
         Leftover(t, 1, {"1.tmp", kHoldName});
         t.HoldOpen(In(1, kHoldName));
         return true;
     },
     {},
     2},
    {"a live run's folder beside a stopped one",
     [](ContractTree& t) {
         Leftover(t, 1, {"3.tmp", kHoldName});
         t.HoldOpen(In(1, kHoldName));
         Leftover(t, 2, {"1.tmp", kHoldName});
         return true;
     },
     {In(2, "1.tmp"), In(2, kHoldName), WorkFolderPath(2)},
     2},
    {"a user's own file in a stopped run's folder keeps it, and the folder is the user's",
     [](ContractTree& t) {
         Leftover(t, 1, {"2.tmp", "notas.txt", "2.tmp.txt", "x.tmp", kHoldName});
         return true;
     },
     {In(1, "2.tmp"), In(1, kHoldName)},
     2},
    {"a visible stopped run's folder, as where no hidden bit is kept, is no subfolder and goes",
     [](ContractTree& t) {
         t.Folder(WorkFolderPath(1), 0);
         t.File(In(1, "1.tmp"), "fragmento", 0);
         t.File(In(1, kHoldName), kHoldMark, 0);
         return true;
     },
     {In(1, "1.tmp"), In(1, kHoldName), WorkFolderPath(1)},
     1},
    {"names that are no run's are left alone",
     [](ContractTree& t) {
         t.Folder("lista\\Quorvane copias sin terminar", attr::kHidden);
         t.File("lista\\Quorvane copias sin terminar\\1.tmp", "de otro", 0);
         t.File(std::string("lista\\Quorvane copias sin terminar\\") + kHoldName, kHoldMark, 0);
         t.Folder("lista\\Quorvane copias sin terminar 2b", attr::kHidden);
         t.File("lista\\Quorvane copias sin terminar 2b\\1.tmp", "de otro", 0);
         t.File(std::string("lista\\Quorvane copias sin terminar 2b\\") + kHoldName, kHoldMark, 0);
         t.File("lista\\1.tmp", "de otro", 0);
         t.File("lista\\2023\\1.tmp", "de otro", 0);
         return true;
     },
     {},
     1},
    {"a file of the folder's name takes the number",
     [](ContractTree& t) {
         t.File(WorkFolderPath(1), "mio", 0);
         return true;
     },
     {},
     2},
    {"a temporary that cannot be removed keeps its folder and mark, and the run takes that folder",
     [](ContractTree& t) {
         MemFileSystem* mem = MemOf(t);
         if (mem == nullptr) return false;
         Leftover(t, 1, {"1.tmp", "2.tmp", kHoldName});
         mem->FailRemovesOf(Exact(t, In(1, "1.tmp")), code::kAccessDenied);
         return true;
     },
     {In(1, "2.tmp")},
     0},
};

TEST_P(CopyWayTable, TheLeftoversOfStoppedRunsAreRemovedAndNothingElse) {
    for (const LeftoverRow& row : kLeftovers) {
        SCOPED_TRACE(row.what);
        const std::unique_ptr<ContractTree> tree = GetParam()();
        if (!row.build(*tree)) {
            EXPECT_EQ(MemOf(*tree), nullptr) << "every row runs in memory";
            SayRowSkipped(row.what);
            continue;
        }
        Source(*tree);
        const Files before = tree->Files();
        const std::string sourceFolder = tree->FolderState(kSourceFolder);

        const RunResult run = RunOnce(*tree, "acta.pdf", nullptr);

        ASSERT_EQ(run.copies.size(), 1u);
        EXPECT_EQ(run.copies.front().result, 0u);
        EXPECT_EQ(CopyWayOf(run.copies.front().way).name, std::string(CopyWayOf(CopyWay::kNew).name));
        EXPECT_EQ(run.foldersMade, row.number == 0
                                       ? std::vector<std::string>{}
                                       : std::vector<std::string>{Exact(*tree, WorkFolderPath(row.number))});
        Files expected = before;
        for (const std::string& path : row.gone) {
            EXPECT_EQ(expected.erase(path), 1u) << "set up: " << path;
        }
        expected[kTarget] = SourceBytes();
        EXPECT_EQ(tree->Files(), expected);
        EXPECT_EQ(tree->FolderState(kSourceFolder), sourceFolder) << "the source folder is not written";
    }
}

// What the run's folder proves before it removes or takes a name: probes
// left beside it, the marks of an earlier version, a folder a sync client
// made a placeholder, and names that another program keeps taken a while
// after their removal ("delete pending": FAT32, exFAT, ReFS, shares, Windows
// before 10 1903), which only the in-memory file system shows.
struct ProvenRow {
    const char* what;
    std::function<bool(ContractTree&)> build;
    CopyWay way;
    // Entries the run removes, and those it leaves that were not there.
    std::vector<std::string> gone;
    Files added;
    // The numbers of the folders the run makes.
    std::vector<int> made;
    // Called once the run says it copies onto the target.
    std::function<void(ContractTree&)> during = nullptr;
    // What only this row shows, checked after the run.
    std::function<void(ContractTree&)> check = nullptr;
};

std::string OtherMark(int number) { return std::string(kOtherMarkName) + std::to_string(number) + kTemporaryExtension; }
std::string Probe(int number) { return WorkFolderPath(number) + kTemporaryExtension; }

// Once the other program lets go of `held`, the next run leaves nothing of
// the runs' in the listed folder.
void NextRunLeavesNothing(ContractTree& t, const std::string& held) {
    MemFileSystem* mem = MemOf(t);
    EXPECT_TRUE(mem->IsPending(Exact(t, held))) << "its name stays taken while it is held";
    mem->LetGo(Exact(t, held));
    RunOnce(t, "acta.pdf", nullptr);
    for (const auto& [path, bytes] : t.Files()) {
        EXPECT_FALSE(path.starts_with(std::string("lista\\") + kWorkFolderName)) << path;
    }
}

const ProvenRow kProvenRows[] = {
    {"a probe a run left beside its folder, holding the mark, is removed; a file of such a name that holds anything "
     "else is the user's",
     [](ContractTree& t) {
         t.File(Probe(1), kHoldMark, 0);
         t.File(Probe(2), "mio", 0);
         return true;
     },
     CopyWay::kNew,
     {Probe(1)},
     {},
     {1}},
    {"the probe's names taken: it takes a fresh one, and still finds that a new target there gets other rights",
     [](ContractTree& t) {
         MemFileSystem* mem = MemOf(t);
         if (mem == nullptr) return false;
         Source(t);
         for (int number = 1; number <= 3; ++number) t.File(Probe(number), "mio", 0);
         mem->SetNewFolderSecurity(Exact(t, "lista"), "sin la entrada de la carpeta");
         return true;
     },
     CopyWay::kNewHere,
     {},
     {},
     {1}},
    {"a stopped run's folder of an earlier version, whose hold file is 'en uso', is removed",
     [](ContractTree& t) {
         t.Folder(WorkFolderPath(1), attr::kHidden);
         t.File(In(1, "2.tmp"), "fragmento", 0);
         t.File(In(1, kOldHoldName), kHoldMark, 0);
         return true;
     },
     CopyWay::kNew,
     {In(1, "2.tmp"), In(1, kOldHoldName), WorkFolderPath(1)},
     {},
     {1}},
    {"a live run's folder of an earlier version is left alone, and its number too",
     [](ContractTree& t) {
         t.Folder(WorkFolderPath(1), attr::kHidden);
         t.File(In(1, "2.tmp"), "de la otra", 0);
         t.File(In(1, kOldHoldName), kHoldMark, 0);
         t.HoldOpen(In(1, kOldHoldName));
         return true;
     },
     CopyWay::kNew,
     {},
     {},
     {2}},
    {"a stopped run's folder that a sync client made a cloud placeholder is still the program's, and goes",
     [](ContractTree& t) {
         MemFileSystem* mem = MemOf(t);
         if (mem == nullptr) return false;
         Leftover(t, 1, {"1.tmp", kHoldName});
         mem->SetReparseTag(Exact(t, WorkFolderPath(1)), reparse::kCloud | 0x1000);
         return true;
     },
     CopyWay::kNew,
     {In(1, "1.tmp"), In(1, kHoldName), WorkFolderPath(1)},
     {},
     {1}},
    {"a folder of the run's name that is a junction leads elsewhere, and is left alone, mark and all",
     [](ContractTree& t) {
         MemFileSystem* mem = MemOf(t);
         if (mem == nullptr) return false;
         Leftover(t, 1, {"1.tmp", kHoldName});
         mem->SetReparseTag(Exact(t, WorkFolderPath(1)), reparse::kMountPoint);
         return true;
     },
     CopyWay::kNew,
     {},
     {},
     {2}},
    {"a stopped run's mark that may be written but not removed: the folder stays marked and is taken, and every "
     "copy goes in place",
     [](ContractTree& t) {
         MemFileSystem* mem = MemOf(t);
         if (mem == nullptr) return false;
         Leftover(t, 1, {kHoldName});
         mem->DenyRemovalOf(Exact(t, In(1, kHoldName)));
         return true;
     },
     CopyWay::kNoRemoval,
     {},
     {},
     {}},
    {"a stopped run's hold file that another program holds open with delete sharing: its name stays taken, and "
     "the folder, marked again under a name of its own, is taken and stays marked",
     [](ContractTree& t) {
         MemFileSystem* mem = MemOf(t);
         if (mem == nullptr) return false;
         Leftover(t, 1, {"1.tmp", kHoldName});
         mem->HoldWithDeleteSharing(Exact(t, In(1, kHoldName)));
         return true;
     },
     CopyWay::kNew,
     {In(1, "1.tmp"), In(1, kHoldName)},
     {{In(1, OtherMark(1)), kHoldMark}},
     {},
     nullptr,
     [](ContractTree& t) { NextRunLeavesNothing(t, In(1, kHoldName)); }},
    {"the run's hold file held open with delete sharing when the run ends: the folder stays, marked again under a "
     "name of its own, and the next run removes it",
     [](ContractTree& t) {
         MemFileSystem* mem = MemOf(t);
         if (mem == nullptr) return false;
         Source(t);
         mem->HoldWithDeleteSharing(Exact(t, In(1, kHoldName)));
         return true;
     },
     CopyWay::kNew,
     {},
     {{WorkFolderPath(1), kFolderEntry}, {In(1, OtherMark(1)), kHoldMark}},
     {1},
     nullptr,
     [](ContractTree& t) { NextRunLeavesNothing(t, In(1, kHoldName)); }},
    {"the first folder's name still being removed by another program: the run makes the next one, and leaves "
     "nothing unmarked",
     [](ContractTree& t) {
         MemFileSystem* mem = MemOf(t);
         if (mem == nullptr) return false;
         t.Folder(WorkFolderPath(1), attr::kHidden);
         mem->HoldWithDeleteSharing(Exact(t, WorkFolderPath(1)));
         return mem->RemoveFolder(Exact(t, WorkFolderPath(1))) == 0;
     },
     CopyWay::kNew,
     {},
     {},
     {2},
     nullptr,
     [](ContractTree& t) { EXPECT_TRUE(MemOf(t)->IsPending(Exact(t, WorkFolderPath(1)))); }},
    {"every removal stays pending a while: a stopped run's folder goes, and the run's folder takes its number once "
     "the name is free",
     [](ContractTree& t) {
         MemFileSystem* mem = MemOf(t);
         if (mem == nullptr) return false;
         Leftover(t, 1, {"1.tmp", kHoldName});
         mem->KeepRemovalsPending(10);
         return true;
     },
     CopyWay::kNew,
     {In(1, "1.tmp"), In(1, kHoldName), WorkFolderPath(1)},
     {},
     {1}},
};

TEST_P(CopyWayTable, TheRunsFolderRemovesOnlyWhatItProvesItsOwnAndLeavesNothingUnmarked) {
    for (const ProvenRow& row : kProvenRows) {
        SCOPED_TRACE(row.what);
        const std::unique_ptr<ContractTree> tree = GetParam()();
        if (!row.build(*tree)) {
            EXPECT_EQ(MemOf(*tree), nullptr) << "every row runs in memory";
            SayRowSkipped(row.what);
            continue;
        }
        Source(*tree);
        const Files before = tree->Files();

        const RunResult run = RunOnce(*tree, "acta.pdf", row.during);

        ASSERT_EQ(run.copies.size(), 1u);
        EXPECT_EQ(run.copies.front().result, 0u);
        EXPECT_EQ(CopyWayOf(run.copies.front().way).name, std::string(CopyWayOf(row.way).name));
        std::vector<std::string> made;
        for (const int number : row.made) made.push_back(Exact(*tree, WorkFolderPath(number)));
        EXPECT_EQ(run.foldersMade, made);
        Files expected = before;
        for (const std::string& path : row.gone) {
            EXPECT_EQ(expected.erase(path), 1u) << "set up: " << path;
        }
        for (const auto& [path, bytes] : row.added) expected[path] = bytes;
        expected[kTarget] = SourceBytes();
        EXPECT_EQ(tree->Files(), expected);
        if (row.check) row.check(*tree);
    }
}

}  // namespace
