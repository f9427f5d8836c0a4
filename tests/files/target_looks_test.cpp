// The looks at targets made on a second thread ahead of their copies, on
// real files: the same ways, files and log lines as looks made at each copy,
// and a target changed between its look and its copy.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "CopyCall.h"
#include "RecordingWindow.h"
#include "RunHelpers.h"
#include "TempTree.h"
#include "Win32FileOps.h"

namespace {

// Every kind of target that the look decides, and one it does not reach.
enum class Kind { kPlain, kHardLinked, kOtherRights, kLinuxLink, kReadOnly, kAbsent };

struct KindRow {
    Kind kind;
    const char* what;
    CopyWay way;
};

const KindRow kKinds[] = {
    {Kind::kPlain, "a plain file", CopyWay::kReplaced},
    {Kind::kHardLinked, "a file with another name", CopyWay::kHardLinks},
    {Kind::kOtherRights, "other rights", CopyWay::kOtherRights},
    {Kind::kLinuxLink, "a link made from Linux", CopyWay::kLink},
    {Kind::kReadOnly, "read-only", CopyWay::kOwnWay},
    {Kind::kAbsent, "no target", CopyWay::kNew},
};

constexpr std::size_t kSubfolders = 300;
// Each kind this many times among the first subfolders, the rest plain: the
// kinds made from Linux start a program each.
constexpr std::size_t kEachKind = 4;

const KindRow& KindOf(std::size_t i) {
    return i < kEachKind * std::size(kKinds) ? kKinds[i % std::size(kKinds)] : kKinds[0];
}

std::string Name(std::size_t i) { return std::string(1, 's').append(std::to_string(1000 + i)); }

std::wstring Wide(const std::string& path) { return std::wstring(path.begin(), path.end()); }

void MakeTree(TempTree& t) {
    t.Folder("d");
    t.Folder("names");
    t.Folder("elsewhere");
    for (std::size_t i = 0; i < kSubfolders; ++i) {
        const std::string name = Name(i);
        t.Folder("d\\" + name);
        t.File("d\\" + name + "\\acta.pdf", Contents(name));
        const Kind kind = KindOf(i).kind;
        if (kind == Kind::kAbsent) continue;
        if (kind == Kind::kLinuxLink) {
            t.File("elsewhere\\" + name + ".pdf", Contents("old " + name));
            ASSERT_TRUE(t.LinuxLink("d\\" + name + ".pdf", t.Path("elsewhere\\" + name + ".pdf"))) << name;
            continue;
        }
        const std::string target = "d\\" + name + ".pdf";
        t.File(target, Contents("old " + name));
        if (kind == Kind::kHardLinked) {
            ASSERT_TRUE(CreateHardLinkW(Wide(t.Path("names\\" + name + ".pdf")).c_str(), Wide(t.Path(target)).c_str(),
                                        nullptr))
                << name << ": " << GetLastError();
        }
        if (kind == Kind::kReadOnly) t.SetAttributes(target, FILE_ATTRIBUTE_READONLY);
        if (kind == Kind::kOtherRights) {
            Win32FileOps fs;
            FileIdentity before;
            ASSERT_TRUE(fs.Identify("\\\\?\\" + t.Path(target), before)) << name;
            ASSERT_TRUE(t.RunLinux("chmod", "600", target, [&] {
                FileIdentity now;
                return fs.Identify("\\\\?\\" + t.Path(target), now) && now.security != before.security;
            })) << name;
        }
    }
}

struct Outcome {
    std::vector<CopyWay> ways;
    std::vector<std::string> log;
    Snapshot files;
};

Outcome RunOver(TempTree& t, bool looksAside) {
    Win32FileOps fs(Win32FileOps::kUserLocale, WinePaths::Wanted(), looksAside);
    EXPECT_EQ(fs.IdentifiesAside(), looksAside);
    RecordingWindow window(t.Path("d"), "acta.pdf");
    CopyRecorder recorder;
    const std::string start = CurrentDirectory();
    RunCopy(window, fs, &recorder);
    fs.EnterFolder(start);
    Outcome outcome;
    for (const CopyCall& copy : recorder.Copies()) outcome.ways.push_back(copy.way);
    // The trees differ in their roots alone.
    for (std::string line : window.log) {
        for (std::size_t at = line.find(t.Root()); at != std::string::npos; at = line.find(t.Root()))
            line.replace(at, t.Root().size(), "<root>");
        outcome.log.push_back(line);
    }
    outcome.files = t.Take();
    // Read-only files stand in the way of the tree's removal.
    for (std::size_t i = 0; i < kSubfolders; ++i)
        if (KindOf(i).kind == Kind::kReadOnly) t.SetAttributes("d\\" + Name(i) + ".pdf", FILE_ATTRIBUTE_NORMAL);
    return outcome;
}

TEST(TargetLooks, LooksAheadGiveTheWaysFilesAndLinesOfLooksAtEachCopy) {
    TempTree atEachCopy;
    TempTree ahead;
    MakeTree(atEachCopy);
    MakeTree(ahead);
    const Outcome expected = RunOver(atEachCopy, false);
    const Outcome got = RunOver(ahead, true);
    ASSERT_EQ(expected.ways.size(), kSubfolders);
    ASSERT_EQ(got.ways.size(), kSubfolders);
    for (std::size_t i = 0; i < kSubfolders; ++i) {
        SCOPED_TRACE(Name(i) + ": " + KindOf(i).what);
        EXPECT_EQ(CopyWayOf(expected.ways[i]).name, std::string(CopyWayOf(KindOf(i).way).name));
        EXPECT_EQ(CopyWayOf(got.ways[i]).name, std::string(CopyWayOf(expected.ways[i]).name));
    }
    EXPECT_EQ(got.log, expected.log);
    EXPECT_EQ(got.files, expected.files);
}

// A target made hard-linked by another program after the copy before it:
// a look at each copy sees the link and writes into the file; a look made
// ahead may have seen one name, and the rename then gives the target the
// copy and leaves the other name with the old file, as a link made today
// between the look and the rename does.
struct ChangedCase {
    const char* what;
    bool looksAside;
    bool seesLink;  // the look comes after the change
};

const ChangedCase kChanged[] = {
    {"look at each copy", false, true},
    {"looks ahead", true, false},
};

TEST(TargetLooks, ATargetHardLinkedAfterTheCopyBeforeItKeepsEitherFile) {
    constexpr std::size_t kCount = 40;
    constexpr std::size_t kChangedAt = 10;
    for (const ChangedCase& row : kChanged) {
        SCOPED_TRACE(row.what);
        TempTree t;
        t.Folder("d");
        t.Folder("names");
        for (std::size_t i = 0; i < kCount; ++i) {
            t.Folder("d\\" + Name(i));
            t.File("d\\" + Name(i) + "\\acta.pdf", Contents(Name(i)));
            t.File("d\\" + Name(i) + ".pdf", Contents("old " + Name(i)));
        }
        const std::string changed = Name(kChangedAt + 1);
        struct Linker final : CopyObserver {
            TempTree& tree;
            std::string after;  // the target of the copy after which the link is made
            std::string name;
            std::vector<CopyCall> copies;
            Linker(TempTree& t, std::string a, std::string n) : tree(t), after(std::move(a)), name(std::move(n)) {}
            void BeforeCopy(const std::string&, const std::string&) override {}
            void AfterCopy(const std::string& source, const std::string& target, const CopyOutcome& outcome) override {
                copies.push_back(CopyCall{source, target, outcome.code, outcome.way});
                if (target.size() < after.size() || target.compare(target.size() - after.size(), after.size(), after))
                    return;
                ASSERT_TRUE(CreateHardLinkW(Wide(tree.Path("names\\" + name + ".pdf")).c_str(),
                                            Wide(tree.Path("d\\" + name + ".pdf")).c_str(), nullptr))
                    << GetLastError();
            }
        } linker(t, "\\" + Name(kChangedAt) + ".pdf", changed);
        Win32FileOps fs(Win32FileOps::kUserLocale, WinePaths::Wanted(), row.looksAside);
        RecordingWindow window(t.Path("d"), "acta.pdf");
        const std::string start = CurrentDirectory();
        RunCopy(window, fs, &linker);
        fs.EnterFolder(start);

        ASSERT_EQ(linker.copies.size(), kCount);
        const CopyCall& copy = linker.copies[kChangedAt + 1];
        EXPECT_EQ(copy.result, 0u);
        EXPECT_EQ(t.Read("d\\" + changed + ".pdf"), Contents(changed)) << "the target holds the copy";
        if (copy.way == CopyWay::kHardLinks) {
            EXPECT_EQ(t.Read("names\\" + changed + ".pdf"), Contents(changed)) << "one file, written in place";
        } else {
            EXPECT_FALSE(row.seesLink) << CopyWayOf(copy.way).name;
            EXPECT_EQ(CopyWayOf(copy.way).name, std::string(CopyWayOf(CopyWay::kReplaced).name));
            EXPECT_EQ(t.Read("names\\" + changed + ".pdf"), Contents("old " + changed)) << "the other name split off";
        }
        for (std::size_t i = 0; i < kCount; ++i) {
            if (i == kChangedAt + 1) continue;
            SCOPED_TRACE(Name(i));
            EXPECT_EQ(CopyWayOf(linker.copies[i].way).name, std::string(CopyWayOf(CopyWay::kReplaced).name));
            EXPECT_EQ(t.Read("d\\" + Name(i) + ".pdf"), Contents(Name(i)));
        }
    }
}

}  // namespace
