#include "CheckingFileOps.h"

#include "Invariant.h"
#include "PlainPathRules.h"
#include "TargetCopy.h"
#include "WorkFolder.h"

namespace fuzz {

namespace {

TargetState StateOf(MemFileSystem& fs, const std::string& path) {
    TargetState state;
    state.contents = fs.Contents(path);
    state.stored = fs.StoredName(path);
    state.link = fs.LinkOf(path);
    state.identified = fs.Identify(path, state.identity);
    fs.Attributes(path, state.attributes);
    return state;
}

}  // namespace

CheckingFileOps::CheckingFileOps(MemFileSystem& fs, const std::vector<LinkGroup>& groups, bool dbcs)
    : ForwardingFileOps(fs), fs_(fs), groups_(groups), dbcs_(dbcs) {}

void CheckingFileOps::BeforeCopy(const std::string& source, const std::string& target) {
    Expect(!inCopy_, "one copy at a time");
    inCopy_ = true;
    source_ = source;
    target_ = target;
    systemCopies_ = 0;
    before_ = StateOf(fs_, target);
    sourceBefore_ = fs_.Contents(source);
}

void CheckingFileOps::AfterCopy(const std::string& source, const std::string& target, const CopyOutcome& outcome) {
    Expect(inCopy_ && source == source_ && target == target_, "the copy told after is the one told before");
    inCopy_ = false;
    const CopyWayRow& way = CopyWayOf(outcome.way);
    const std::string what = std::string(" (") + way.name + ", code " + std::to_string(outcome.code) + ": " + source +
                             " -> " + target + ")";
    const TargetState after = StateOf(fs_, target);
    // The system's own copy for the in-place ways alone: once, or again
    // while a moment's lock refuses it.
    Expect(way.inPlace ? systemCopies_ >= 1u : systemCopies_ == 0u,
           "the system's own copy only for a way in place" + what);
    if (!way.inPlace) {
        // The ways that write nothing fail; every other one succeeds.
        const bool writesNothing = outcome.way == CopyWay::kNotCopied || outcome.way == CopyWay::kSourceBehind ||
                                   outcome.way == CopyWay::kSourceRewritten;
        Expect((outcome.code == 0) == !writesNothing, "a copy not in place succeeds" + what);
    }
    // The target holds its old bytes or a whole copy of its source; only
    // the system's own copy may leave what it always left.
    if (outcome.code == 0) {
        Expect(sourceBefore_ && after.contents == sourceBefore_, "a copy made holds its whole source" + what);
    } else if (!way.inPlace) {
        Expect(after.contents == before_.contents, "a failed copy leaves the target as it was" + what);
    }
    if (before_.stored) {
        // The same entry: its stored name, where it leads, its links and
        // its rights.
        Expect(after.stored == before_.stored, "a replaced target keeps its stored name " + *before_.stored + what);
        Expect(after.link == before_.link, "a link stays the link it was" + what);
        if (before_.identified) {
            Expect(after.identified && after.identity.links == before_.identity.links,
                   "a target keeps its links" + what);
            Expect(after.identity.finalPath == before_.identity.finalPath, "a target leads where it led" + what);
            Expect(after.identity.security == before_.identity.security, "a target keeps its rights" + what);
        }
        // A folder stays a folder, a link a link; the read-only bit
        // comes with the source's, as with the system's own copy. A target
        // replaced by the rename was a reparse point of no link, if any (a
        // cloud placeholder), which its provider makes one again.
        const std::uint32_t bits = outcome.way == CopyWay::kReplaced ? attr::kDirectory
                                                                     : attr::kDirectory | attr::kReparsePoint;
        Expect((after.attributes & bits) == (before_.attributes & bits), "a target keeps what it is" + what);
    } else if (outcome.code == 0) {
        // A new target has the rights a new file in the listed folder gets.
        FileIdentity folder;
        Expect(fs_.Identify(ExtendedForm(ParentAsRead(target, dbcs_)), folder) && after.identified &&
                   after.identity.security == folder.security,
               "a new target has a new file's rights" + what);
    }
    // Every name of a file shows the same bytes.
    for (const LinkGroup& group : groups_) {
        const std::optional<std::string> first = fs_.Contents(group.front());
        for (const std::string& name : group)
            Expect(fs_.Contents(name) == first, "hard-linked names show one file: " + name + what);
    }
    // No temporary is left in the run's folders.
    std::vector<DirEntry> entries;
    const std::string listed = ExtendedForm(ParentAsRead(target, dbcs_));
    if (fs_.ListEntries(listed + "*.*", entries)) {
        for (const DirEntry& entry : entries) {
            if ((entry.attributes & attr::kDirectory) == 0 || !IsWorkFolderName(entry.name)) continue;
            if (!madeFolders_.count(listed + entry.name)) continue;
            std::vector<DirEntry> inside;
            fs_.ListEntries(listed + entry.name + "\\*.*", inside);
            for (const DirEntry& file : inside) {
                Expect(file.name == "." || file.name == ".." || IsMarkName(file.name),
                       "no temporary left: " + entry.name + "\\" + file.name + what);
            }
        }
    }
    copies.push_back(Copy{source, target, outcome});
    if (outcome.code == 0 || way.inPlace) written.push_back(target);
}

std::uint32_t CheckingFileOps::CopyReplacing(const std::string& source, const std::string& target) {
    Expect(inCopy_ && source == source_ && target == target_,
           "the system's own copy only of a subfolder's file onto its target: " + source + " -> " + target);
    ++systemCopies_;
    return ForwardingFileOps::CopyReplacing(source, target);
}

std::uint32_t CheckingFileOps::MakeFolder(const std::string& path, std::uint32_t attributes) {
    const std::uint32_t made = ForwardingFileOps::MakeFolder(path, attributes);
    if (made == 0) madeFolders_.insert(path);
    return made;
}

}  // namespace fuzz
