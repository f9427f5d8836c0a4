#include "RunChecks.h"

#include <cstdint>
#include <map>
#include <vector>

#include "CheckingFileOps.h"
#include "CheckingWindow.h"
#include "CopyRun.h"
#include "Exceptions.h"
#include "ExpectedRun.h"
#include "Invariant.h"
#include "PlainPathRules.h"
#include "RunTexts.h"
#include "WorkFolder.h"

namespace fuzz {

namespace {

// Whether two paths name one folder, as the system finds them: two folders
// may differ only in letter case.
bool SameFolder(MemFileSystem& fs, const std::string& a, const std::string& b) {
    FileIdentity first;
    FileIdentity second;
    return fs.Identify(ExtendedForm(OrdinaryForm(a)), first) && fs.Identify(ExtendedForm(OrdinaryForm(b)), second) &&
           first.finalPath == second.finalPath;
}

// Whether the scenario took the writes of the folder away.
bool Unwritable(const Scenario& s, const std::string& folder) {
    for (const std::string& denied : s.unwritable)
        if (SameNoCase(FolderKey(denied), FolderKey(folder), s.dbcs)) return true;
    return false;
}

// Whether `path` is one of `paths`, letter case ignored.
bool Listed(const std::vector<std::string>& paths, const std::string& path, bool dbcs) {
    for (const std::string& p : paths)
        if (SameNoCase(OrdinaryForm(p), OrdinaryForm(path), dbcs)) return true;
    return false;
}

// After the run: only its targets changed (and the files their links lead
// to and the other names of their files), nothing of the run is left, dead
// leftovers in the listed folder are gone and live ones untouched, and no
// folder but the listed one and the runs' own was written.
void CheckWhatTheRunLeft(const Scenario& s, MemFileSystem& fs, const CheckingFileOps& run,
                         const std::string& exactFolder, const std::map<std::string, std::string>& before,
                         const std::map<std::string, std::uint64_t>& changesBefore,
                         const std::map<std::string, std::string>& linksBefore) {
    // The listed folder as the system reads the run's paths in it: a folder
    // text that ends in a lone lead byte gets a backslash that the system
    // reads as that character's trail byte.
    const std::string listed = ParentAsRead(exactFolder + "x", s.dbcs);
    // What the copies may write: each target, the file its link leads to,
    // the other names of its file.
    std::vector<std::string> writable;
    std::vector<std::string> linkFolders;
    for (const std::string& target : run.written) {
        writable.push_back(OrdinaryForm(target));
        for (const auto& [link, pointsTo] : linksBefore) {
            if (!SameNoCase(link, OrdinaryForm(target), s.dbcs)) continue;
            writable.push_back(OrdinaryForm(pointsTo));
            linkFolders.push_back(ParentAsRead(pointsTo, s.dbcs));
        }
    }
    // Every name of a file written, whether a target or the file a link
    // leads to.
    for (const LinkGroup& group : s.groups) {
        bool written = false;
        for (const std::string& path : writable) written = written || Listed(group, path, s.dbcs);
        if (!written) continue;
        for (const std::string& name : group) writable.push_back(OrdinaryForm(name));
    }
    // A folder text that ends in a lone lead byte gets a backslash that the
    // system reads as its trail byte: the run's paths then name no folder of
    // their own, and its listing shows no leftover.
    const bool copied = !run.copies.empty() && SameNoCase(listed, OrdinaryForm(exactFolder), s.dbcs);
    // Nothing the program did not make is removed: a file gone is a stopped
    // run's own, one of its temporaries or its mark, in a folder that holds
    // the mark of a run that no longer goes on.
    std::vector<std::string> stoppedRunsOwn;
    for (const Leftover& left : s.leftovers) {
        if (left.marked && !left.live) stoppedRunsOwn.insert(stoppedRunsOwn.end(), left.ours.begin(), left.ours.end());
    }
    const std::map<std::string, std::string> after = fs.Files();
    for (const auto& [path, contents] : before) {
        // A file lost to a rename onto another letter case shows under the
        // name given.
        Expect(after.count(path) == 1 || Listed(stoppedRunsOwn, path, s.dbcs),
               "a file the program did not make is removed: " + path);
    }
    for (const auto& [path, contents] : after) {
        const auto old = before.find(path);
        if (old != before.end() && old->second == contents) continue;
        // A link elsewhere that leads to a file written reads the new bytes.
        const auto link = linksBefore.find(path);
        bool allowed = false;
        for (const std::string& target : writable) {
            allowed = allowed || SameNoCase(target, path, s.dbcs) ||
                      (link != linksBefore.end() && SameNoCase(target, OrdinaryForm(link->second), s.dbcs));
        }
        // A mark the run leaves in a run's folder that takes no removal, for
        // the next run to take that folder again.
        const std::size_t cut = path.rfind('\\');
        const std::string parent = cut == std::string::npos ? std::string() : path.substr(0, cut);
        const std::size_t parentCut = parent.rfind('\\');
        const std::string parentName = parentCut == std::string::npos ? parent : parent.substr(parentCut + 1);
        allowed = allowed || (cut != std::string::npos && IsWorkFolderName(parentName) &&
                              IsMarkName(path.substr(cut + 1)) && contents == kHoldMark);
        Expect(allowed, "file changed or left that is no target: " + path);
    }
    // Dead leftovers: what a run makes there is gone unless its removal is
    // refused, and the folder with it once empty; a folder that takes no
    // writes keeps all.
    for (const Leftover& left : s.leftovers) {
        const std::string folder = OrdinaryForm(left.folder);
        if (!copied || left.live || !left.marked || !SameFolder(fs, ParentAsRead(left.folder, s.dbcs), listed)) {
            Expect(fs.IsFolder(left.folder),
                   "a live run's folder, one without the mark, or one in another folder, stays: " + folder);
            continue;
        }
        const bool frozen = Unwritable(s, left.folder);
        const std::string hold = left.folder + "\\" + kHoldName;
        bool stays = false;
        for (const std::string& path : left.ours) {
            if (path == hold) continue;
            const bool there = fs.Contents(path).has_value();
            Expect(!there || frozen || Listed(left.mayStay, path, s.dbcs),
                   "a dead run's temporary is removed: " + path);
            stays = stays || there;
        }
        // The mark stays with what stays of the run's, so that the folder
        // stays the run's.
        const bool marked = fs.Contents(hold).has_value();
        // A folder that cannot be removed keeps its mark too.
        Expect(!marked || frozen || stays || Unwritable(s, exactFolder), "a dead run's held file is removed: " + hold);
        stays = stays || marked;
        std::vector<DirEntry> inside;
        const bool empty = !fs.ListEntries(left.folder + "\\*.*", inside) || inside.size() <= 2;
        if (fs.IsFolder(left.folder) && empty && !stays)
            Expect(Unwritable(s, exactFolder), "an emptied leftover is removed: " + folder);
    }
    // No folder of the run is left: any new folder of that name in the
    // listed folder.
    for (const std::string& made : run.MadeFolders()) {
        Expect(!fs.IsFolder(made) || Unwritable(s, exactFolder), "the run's folder is removed: " + made);
    }
    // No folder was written but the listed one, the runs' folders in it, and
    // those a link of a target leads into.
    const std::map<std::string, std::uint64_t> changesAfter = fs.FolderChanges();
    for (const auto& [folder, count] : changesBefore) {
        const auto now = changesAfter.find(folder);
        if (now == changesAfter.end() || now->second == count) continue;
        const std::string withBackslash = folder.back() == '\\' ? folder : folder + "\\";
        bool allowed = SameFolder(fs, withBackslash, listed);
        if (Inside(withBackslash, listed, s.dbcs)) {
            const std::string first = withBackslash.substr(listed.size(),
                                                           withBackslash.find('\\', listed.size()) - listed.size());
            allowed = allowed || IsWorkFolderName(first);
        }
        for (const std::string& linked : linkFolders) allowed = allowed || SameNoCase(withBackslash, linked, s.dbcs);
        Expect(allowed, "a folder that holds no target was written: " + folder);
    }
}

}  // namespace

// `listed`: the folder the listing enumerated, where every copy is made.
void CheckRun(const Scenario& s, MemFileSystem& fs, const NameList& names, const std::string& listed) {
    CheckingFileOps run(fs, s.groups, s.dbcs);
    const std::string folder = ShownFolder(s.folderText, fs);
    const std::string prefix = PlainPrefix(folder, s.dbcs);
    const std::string extension = PlainExtension(s.fileName, s.dbcs);
    const std::string exactFolder = ExtendedForm(listed);
    const std::string exactExtension = WithoutTrailingDotsAndBlanks(extension);
    const std::map<std::string, std::string> before = fs.Files();
    const std::map<std::string, std::uint64_t> changesBefore = fs.FolderChanges();
    const std::map<std::string, std::string> linksBefore = fs.Links();

    CheckingWindow window(s.folderText, s.fileName);
    bool refused = false;
    try {
        RunCopy(window, run, &run);
    } catch (const EInvalidOperation&) {
        refused = true;
    }
    const std::size_t n = names.size();
    const auto& copies = run.copies;
    if (n == 0) {
        Expect(refused, "an empty list stops the run at the progress range");
        Expect(window.lines.empty() && copies.empty(), "nothing copied nor logged without names");
        Expect(window.panels[0].empty() && window.panels[1] == runtext::kStarting, "panels after a refused range");
        Expect(fs.Files() == before, "no file touched without names");
        return;
    }
    Expect(!refused, "the run goes to its end");
    Expect(window.lines.size() == n, "one line per name");
    std::size_t copied = 0;
    std::size_t failed = 0;
    std::size_t next = 0;  // the next copy call
    for (std::size_t i = 0; i < n; ++i) {
        const std::string source = prefix + names[i] + "\\" + s.fileName;
        const std::string target = prefix + names[i] + extension;
        if (!CopyIsMade(names[i], extension, source, target, fs, s.dbcs)) {
            ++failed;
            Expect(window.lines[i] == FailedLine(source, target, 123, fs),
                   "line of a name that is not copied: " + window.lines[i]);
            continue;
        }
        Expect(next < copies.size(), "a copy for a plain name");
        const Copy& copy = copies[next++];
        const std::uint32_t result = copy.outcome.code;
        // Every target lies directly in the listed folder.
        Expect(copy.target.compare(0, exactFolder.size(), exactFolder) == 0 &&
                   !HoldsBackslash(copy.target.substr(exactFolder.size()), s.dbcs),
               "target directly in the listed folder " + exactFolder + ": " + copy.target);
        Expect(copy.target == exactFolder + names[i] + exactExtension, "exact target " + copy.target);
        Expect(copy.source.compare(0, 4, "\\\\?\\") == 0, "exact source " + copy.source);
        // A plain file name is below the subfolder as it stands.
        if (IsPlainName(s.fileName, s.dbcs) && !s.fileName.empty() &&
            WithoutTrailingDotsAndBlanks(s.fileName) == s.fileName)
            Expect(copy.source == exactFolder + names[i] + "\\" + s.fileName, "exact source " + copy.source);
        if (result == 0) {
            ++copied;
            Expect(window.lines[i] == CopiedLine(source, target), "line " + window.lines[i]);
        } else {
            ++failed;
            Expect(window.lines[i] == FailedLine(source, target, result, fs), "line " + window.lines[i]);
        }
    }
    Expect(next == copies.size(), "no copy but one per name that may be copied");
    Expect(copied + failed == n, "counts add up");
    Expect(window.panels[0] == CountsPanel(copied, failed), "counts panel " + window.panels[0]);
    Expect(window.panels[1] == runtext::kFinished, "last action panel");
    Expect(window.max == static_cast<int>(n) - 1 && window.position == window.max, "progress at its end");

    CheckWhatTheRunLeft(s, fs, run, exactFolder, before, changesBefore, linksBefore);
}

}  // namespace fuzz
