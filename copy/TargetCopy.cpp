#include "TargetCopy.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "AsciiText.h"
#include "Paths.h"

namespace {

// What the enumeration already tells of a target that the system's own copy
// refuses, or keeps as it is, before it writes anything.
constexpr std::uint32_t kSpecialTargetBits = attr::kDirectory | attr::kReadOnly | attr::kHidden | attr::kSystem |
                                             attr::kCompressed | attr::kEncrypted;

bool NameTaken(std::uint32_t code) { return code == code::kFileExists || code == code::kAlreadyExists; }
bool NothingThere(std::uint32_t code) { return code == code::kFileNotFound || code == code::kPathNotFound; }

bool IdBefore(const FileId& a, const FileId& b) {
    return std::tie(a.volume, a.high, a.low) < std::tie(b.volume, b.high, b.low);
}

constexpr bool WaysInOrder() {
    for (std::size_t i = 0; i < std::size(kCopyWays); ++i) {
        if (static_cast<std::size_t>(kCopyWays[i].way) != i) return false;
    }
    return true;
}
static_assert(WaysInOrder(), "kCopyWays holds each way at its own index");

}  // namespace

const CopyWayRow& CopyWayOf(CopyWay way) { return kCopyWays[static_cast<std::size_t>(way)]; }

TargetCopy::TargetCopy(FileOps& fs, std::string folder, std::vector<DirEntry> entries, const CodePage& codePage,
                       RunSources sources)
    : fs_(fs),
      folder_(std::move(folder)),
      codePage_(codePage),
      entries_(std::move(entries)),
      work_(fs_, folder_),
      sources_(std::move(sources)) {
    byName_.reserve(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) byName_.emplace(fs_.FoldedName(entries_[i].name), i);
}

bool TargetCopy::Finish() { return work_.Finish(); }

const DirEntry* TargetCopy::Existing(const std::string& targetName) {
    // Where names differ only in letter case (a Linux folder under Wine),
    // the system finds the entry of exactly that name first, else the first
    // one enumerated; the index keeps no order among them.
    const auto [first, last] = byName_.equal_range(fs_.FoldedName(targetName));
    const DirEntry* found = nullptr;
    for (auto it = first; it != last; ++it) {
        const DirEntry& entry = entries_[it->second];
        if (entry.name == targetName) return &entry;
        if (found == nullptr || &entry < found) found = &entry;
    }
    if (found != nullptr || targetName.find('~') == std::string::npos) return found;
    // A '~' may make the name another entry's short name, which the listing
    // does not show: the system says what it finds there.
    std::vector<DirEntry> named;
    if (!fs_.ListEntries(folder_ + targetName, named) || named.size() != 1) return nullptr;
    foundByShortName_ = std::move(named.front());
    return &*foundByShortName_;
}

bool TargetCopy::WorkFolderReady() {
    if (!workFolderTried_) {
        workFolderTried_ = true;
        workFolderReady_ = work_.Make(entries_);
        FileIdentity folder;
        if (fs_.Identify(folder_, folder) && !folder.finalPath.empty())
            folderFinal_ = FolderPrefix(folder.finalPath, codePage_);
    }
    return workFolderReady_;
}

CopyWay TargetCopy::Examine(const std::string& source, const DirEntry& existing, FileIdentity& identity) {
    if ((existing.attributes & kSpecialTargetBits) != 0) return CopyWay::kSpecialTarget;
    if (reparse::LeadsElsewhere(existing)) return CopyWay::kLink;
    const std::string target = folder_ + existing.name;
    if (fs_.SameNameIgnoringCase(source, target)) return CopyWay::kItself;
    // '?' stands for a character the code page lacks: the stored name is
    // not known exactly.
    if (ascii::HasWildcard(existing.name) || folderFinal_.empty()) return CopyWay::kUnknown;
    if (!fs_.Identify(target, identity)) return CopyWay::kUnknown;
    if (identity.links > 1) return CopyWay::kHardLinks;
    // Only that entry of that folder, letter case included, is the target
    // itself: a link to a name that differs in case alone (a Linux folder
    // holds both) leads elsewhere, and a rename would replace the link.
    if (identity.finalPath != folderFinal_ + existing.name) return CopyWay::kLink;
    if (identity.security != work_.NewFileSecurity()) return CopyWay::kOtherRights;
    return CopyWay::kReplaced;
}

// The copy holds the source as it was when it was read only if the source
// still has the size and last-write time that the copy took from it.
bool TargetCopy::CopiedWhole(const std::string& source, const std::string& copy) {
    FileStamp taken;
    FileStamp now;
    return fs_.StampOf(copy, taken) == 0 && fs_.StampOf(source, now) == 0 && taken == now;
}

// `code`: the result of the system's copy onto `copied`, which `copy` makes
// again; made once more when the source was written meanwhile, else it is
// a source in use.
std::uint32_t TargetCopy::AgainIfRewritten(std::uint32_t code, const std::string& source, const std::string& copied,
                                           const std::function<std::uint32_t()>& copy) {
    if (code != 0 || CopiedWhole(source, copied)) return code;
    code = copy();
    return code == 0 && !CopiedWhole(source, copied) ? code::kSharingViolation : code;
}

// The copy to a new temporary, waiting out a moment's lock on the source
// and made once more when the source was written meanwhile: nothing when
// `temporary` holds the whole copy, else what the copy then comes to.
std::optional<CopyOutcome> TargetCopy::ToTemporary(const std::string& source, const std::string& target,
                                                   std::string& temporary) {
    for (int attempt = 0;; ++attempt) {
        temporary = work_.NextTemporary();
        // Unless the copy made the temporary: then it broke part-way.
        const auto nothingMade = [&](std::uint32_t) {
            std::uint32_t ignored = 0;
            return !fs_.Attributes(temporary, ignored);
        };
        const std::uint32_t copied = work_.WaitingOut(
            kLockedCopy, [&] { return fs_.CopyToNewFile(source, temporary); }, nothingMade);
        if (copied != 0) return AfterFailedCopy(source, target, temporary, copied);
        if (CopiedWhole(source, temporary)) return std::nullopt;
        work_.Remove(temporary);
        if (attempt == 1) return CopyOutcome{code::kSharingViolation, CopyWay::kSourceRewritten};
    }
}

bool TargetCopy::IsSource(const FileId& id) {
    if (!sourceIds_) {
        std::vector<FileId> ids;
        ids.reserve(sources_.count);
        for (std::size_t i = 0; i < sources_.count; ++i) {
            // A folder is no file to copy (an empty file name names the
            // subfolder itself), and the system's copy writes none.
            const std::string path = sources_.pathOf(i);
            std::uint32_t attributes = 0;
            FileId source;
            if (fs_.Attributes(path, attributes) && (attributes & attr::kDirectory) == 0 &&
                fs_.FileIdOf(path, source) == 0)
                ids.push_back(source);
        }
        std::sort(ids.begin(), ids.end(), IdBefore);
        sourceIds_ = std::move(ids);
    }
    return std::binary_search(sourceIds_->begin(), sourceIds_->end(), id, IdBefore);
}

CopyOutcome TargetCopy::InPlace(const std::string& source, const std::string& target, CopyWay way) {
    // The system refuses the source itself before it writes.
    if (way == CopyWay::kItself) return CopyOutcome{fs_.CopyReplacing(source, target), way};
    // The system's copy writes the file the target reaches: never a source.
    // A target that cannot be told gets nothing.
    FileId reached;
    const std::uint32_t looked = fs_.FileIdOf(target, reached);
    if (looked == 0 && IsSource(reached)) return CopyOutcome{code::kSharingViolation, CopyWay::kSourceBehind};
    if (looked != 0 && !NothingThere(looked)) return CopyOutcome{looked, way};

    const auto copy = [&] { return fs_.CopyReplacing(source, target); };
    // A moment's lock is waited out, but not again after the rename waited
    // it out.
    const bool waited = way == CopyWay::kRenameRefused || way == CopyWay::kNewNameRefused;
    const std::uint32_t code = waited ? copy() : work_.WaitingOut(kLockedCopy, copy);
    return CopyOutcome{AgainIfRewritten(code, source, target, copy), way};
}

CopyOutcome TargetCopy::AfterFailedCopy(const std::string& source, const std::string& target,
                                        const std::string& temporary, std::uint32_t failure) {
    // A name taken in the run's own folder is no one's to remove.
    if (NameTaken(failure)) return InPlace(source, target, CopyWay::kTemporaryTaken);
    // The source is missing: nothing was written. Otherwise whatever part of
    // the copy was written in the run's folder is the run's to remove. A
    // temporary that was made shows a copy that broke part-way, whatever its
    // code: the system's own copy would break there too, and cost the target.
    std::uint32_t ignored = 0;
    const bool made = !NothingThere(failure) && fs_.Attributes(temporary, ignored);
    if (made) {
        work_.Remove(temporary);
        return CopyOutcome{failure, CopyWay::kNotCopied};
    }
    if (failure == code::kAccessDenied || failure == code::kWriteProtected)
        return InPlace(source, target, CopyWay::kNoTemporary);
    return CopyOutcome{failure, CopyWay::kNotCopied};
}

CopyOutcome TargetCopy::Replace(const std::string& source, const std::string& target, const DirEntry& existing,
                                const FileIdentity& identity, const std::string& temporary) {
    // Onto the stored name, so that the entry keeps its letter case, and
    // with the target's creation time.
    const std::string stored = folder_ + existing.name;
    // Access denied is a moment's lock only where the target may be
    // removed at all: a target the user may write but not remove stays so.
    const auto mayPass = [&](std::uint32_t code) {
        return code != code::kAccessDenied || fs_.RemovalRight(stored) != code::kAccessDenied;
    };
    const auto rename = [&] { return fs_.MoveReplacing(temporary, stored, identity.created); };
    if (work_.WaitingOut(kLockedRename, rename, mayPass) == 0) return CopyOutcome{0, CopyWay::kReplaced};
    work_.Remove(temporary);
    return InPlace(source, target, CopyWay::kRenameRefused);
}

// A target made since the listing, a case variant that the listing's names
// did not show, or a link to a file not made yet, which the system does not
// list: asked for as it is now.
CopyOutcome TargetCopy::MadeSinceListed(const std::string& source, const std::string& target,
                                        const std::string& temporary) {
    std::vector<DirEntry> found;
    // Unless one entry alone answers.
    CopyWay way = CopyWay::kAmbiguous;
    FileIdentity identity;
    if (!fs_.ListEntries(target, found)) {
        way = CopyWay::kLinkToNothing;
    } else if (found.size() == 1) {
        way = Examine(source, found.front(), identity);
        if (way == CopyWay::kReplaced) return Replace(source, target, found.front(), identity, temporary);
    }
    work_.Remove(temporary);
    return InPlace(source, target, way);
}

// A new target made at its own name, so that it gets the rights a new file
// there gets: the run makes the file first, so that a copy that fails
// removes that file, proven the run's own, and nothing that stood there.
CopyOutcome TargetCopy::NewAtItsName(const std::string& source, const std::string& target) {
    FileId made;
    const std::uint32_t making = fs_.MakeEmptyFile(target, made);
    if (NameTaken(making)) {
        // Taken since the listing: the ordinary way from there on.
        std::string temporary;
        if (const std::optional<CopyOutcome> failed = ToTemporary(source, target, temporary)) return *failed;
        return MadeSinceListed(source, target, temporary);
    }
    if (making != 0) return CopyOutcome{making, CopyWay::kNewHere};
    const auto copy = [&] { return fs_.CopyReplacing(source, target); };
    const std::uint32_t copied = AgainIfRewritten(copy(), source, target, copy);
    if (copied != 0) fs_.RemoveIfSameFile(target, made);
    return CopyOutcome{copied, CopyWay::kNewHere};
}

CopyOutcome TargetCopy::Copy(const std::string& source, const std::string& target) {
    const CopyOutcome outcome = CopyOnce(source, target);
    work_.CopyEnded();
    return outcome;
}

CopyOutcome TargetCopy::CopyOnce(const std::string& source, const std::string& target) {
    const std::string targetName = target.substr(folder_.size());
    if (!WorkFolderReady()) return InPlace(source, target, CopyWay::kNoWorkFolder);
    if (!work_.TakesRemoval()) return InPlace(source, target, CopyWay::kNoRemoval);

    const DirEntry* existing = Existing(targetName);
    FileIdentity identity;
    if (existing != nullptr) {
        const CopyWay way = Examine(source, *existing, identity);
        if (way != CopyWay::kReplaced) return InPlace(source, target, way);
    } else if (work_.NewTargetsInPlace()) {
        return NewAtItsName(source, target);
    }
    std::string temporary;
    if (const std::optional<CopyOutcome> failed = ToTemporary(source, target, temporary)) return *failed;
    if (existing != nullptr) return Replace(source, target, *existing, identity, temporary);

    const std::uint32_t moved = work_.WaitingOut(kLockedRename, [&] { return fs_.MoveToNewName(temporary, target); });
    if (moved == 0) return CopyOutcome{0, CopyWay::kNew};
    if (NameTaken(moved)) return MadeSinceListed(source, target, temporary);
    work_.Remove(temporary);
    return InPlace(source, target, CopyWay::kNewNameRefused);
}
