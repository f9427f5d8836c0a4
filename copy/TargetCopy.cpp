#include "TargetCopy.h"

#include <utility>

#include "AsciiText.h"
#include "Paths.h"

namespace {

// What the enumeration already tells of a target that the system's own copy
// refuses, or keeps as it is, before it writes anything.
constexpr std::uint32_t kOwnWayBits = attr::kDirectory | attr::kReadOnly | attr::kHidden | attr::kSystem |
                                      attr::kCompressed | attr::kEncrypted;

bool NameTaken(std::uint32_t code) { return code == code::kFileExists || code == code::kAlreadyExists; }

constexpr bool WaysInOrder() {
    for (std::size_t i = 0; i < std::size(kCopyWays); ++i) {
        if (static_cast<std::size_t>(kCopyWays[i].way) != i) return false;
    }
    return true;
}
static_assert(WaysInOrder(), "kCopyWays holds each way at its own index");

}  // namespace

const CopyWayRow& CopyWayOf(CopyWay way) { return kCopyWays[static_cast<std::size_t>(way)]; }

TargetCopy::TargetCopy(FileOps& fs, std::string folder, std::vector<DirEntry> entries, const CodePage& codePage)
    : fs_(fs), folder_(std::move(folder)), codePage_(codePage), entries_(std::move(entries)), work_(fs_, folder_) {
    byName_.reserve(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) byName_.emplace(ascii::LowerAll(entries_[i].name), i);
}

bool TargetCopy::Finish() { return work_.Finish(); }

const DirEntry* TargetCopy::Existing(const std::string& targetName) const {
    // Where names differ only in letter case (a Linux folder under Wine),
    // the system finds the entry of exactly that name first, else the first
    // one enumerated; the index keeps no order among them.
    const auto [first, last] = byName_.equal_range(ascii::LowerAll(targetName));
    const DirEntry* found = nullptr;
    for (auto it = first; it != last; ++it) {
        const DirEntry& entry = entries_[it->second];
        if (entry.name == targetName) return &entry;
        if (fs_.SameNameIgnoringCase(entry.name, targetName) && (found == nullptr || &entry < found)) found = &entry;
    }
    return found;
}

bool TargetCopy::Prepared() {
    if (!prepared_) {
        prepared_ = true;
        workFolder_ = work_.Make(entries_);
        FileIdentity folder;
        if (fs_.Identify(folder_, folder) && !folder.finalPath.empty())
            folderFinal_ = FolderPrefix(folder.finalPath, codePage_);
    }
    return workFolder_;
}

CopyWay TargetCopy::Examine(const std::string& source, const DirEntry& existing, FileIdentity& identity) {
    if ((existing.attributes & kOwnWayBits) != 0) return CopyWay::kOwnWay;
    if ((existing.attributes & attr::kReparsePoint) != 0) return CopyWay::kLink;
    const std::string target = folder_ + existing.name;
    if (fs_.SameNameIgnoringCase(source, target)) return CopyWay::kItself;
    // '?' stands for a character the code page lacks: the stored name is
    // not known exactly.
    if (ascii::HasWildcard(existing.name) || folderFinal_.empty()) return CopyWay::kUnknown;
    if (!fs_.Identify(target, identity)) return CopyWay::kUnknown;
    if (identity.links > 1) return CopyWay::kHardLinks;
    // A name that leads to a file elsewhere, which a rename would replace
    // by a file of its own.
    if (!fs_.SameNameIgnoringCase(identity.finalPath, folderFinal_ + existing.name)) return CopyWay::kLink;
    if (identity.security != work_.NewFileSecurity()) return CopyWay::kOtherRights;
    return CopyWay::kReplaced;
}

CopyOutcome TargetCopy::InPlace(const std::string& source, const std::string& target, CopyWay way) {
    const auto copy = [&] { return fs_.CopyReplacing(source, target); };
    // A moment's lock is waited out, but not again after the rename waited
    // it out, nor for the source itself, which the system always refuses.
    if (way == CopyWay::kItself || way == CopyWay::kRenameRefused || way == CopyWay::kNewNameRefused)
        return CopyOutcome{copy(), way};
    return CopyOutcome{work_.WaitingOut(kLockedCopy, copy), way};
}

CopyOutcome TargetCopy::NotCopied(const std::string& source, const std::string& target, const std::string& temporary,
                                  std::uint32_t failure) {
    // A name taken in the run's own folder is no one's to remove.
    if (NameTaken(failure)) return InPlace(source, target, CopyWay::kTemporaryTaken);
    // The source is missing: nothing was written. Otherwise whatever part of
    // the copy was written is ours to remove. A temporary that was made shows
    // a copy that broke part-way, whatever its code: the system's own copy
    // would break there too, and cost the target.
    std::uint32_t ignored = 0;
    const bool made = failure != code::kFileNotFound && failure != code::kPathNotFound &&
                      fs_.Attributes(temporary, ignored);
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
    if (work_.WaitingOut(kLockedRename, [&] { return fs_.MoveReplacing(temporary, stored, identity.created); }) == 0)
        return CopyOutcome{0, CopyWay::kReplaced};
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

CopyOutcome TargetCopy::NewHere(const std::string& source, const std::string& target) {
    const std::uint32_t copied = fs_.CopyToNewFile(source, target);
    if (copied == 0) return CopyOutcome{0, CopyWay::kNewHere};
    if (NameTaken(copied)) {
        // Taken since the listing: the ordinary way from there on.
        const std::string temporary = work_.NextTemporary();
        const std::uint32_t again = fs_.CopyToNewFile(source, temporary);
        if (again != 0) return NotCopied(source, target, temporary, again);
        return MadeSinceListed(source, target, temporary);
    }
    // What the failed copy made of the new name is the run's own.
    std::uint32_t ignored = 0;
    if (copied != code::kFileNotFound && copied != code::kPathNotFound && fs_.Attributes(target, ignored))
        work_.Remove(target);
    return CopyOutcome{copied, CopyWay::kNotCopied};
}

CopyOutcome TargetCopy::Copy(const std::string& source, const std::string& target) {
    const std::string targetName = target.substr(folder_.size());
    if (!Prepared()) return InPlace(source, target, CopyWay::kNoWorkFolder);
    if (!work_.TakesRemoval()) return InPlace(source, target, CopyWay::kNoRemoval);

    const DirEntry* existing = Existing(targetName);
    FileIdentity identity;
    if (existing != nullptr) {
        const CopyWay way = Examine(source, *existing, identity);
        if (way != CopyWay::kReplaced) return InPlace(source, target, way);
    } else if (work_.NewTargetsInPlace()) {
        return NewHere(source, target);
    }
    const std::string temporary = work_.NextTemporary();
    const std::uint32_t copied = fs_.CopyToNewFile(source, temporary);
    if (copied != 0) return NotCopied(source, target, temporary, copied);
    if (existing != nullptr) return Replace(source, target, *existing, identity, temporary);

    const std::uint32_t moved = work_.WaitingOut(kLockedRename, [&] { return fs_.MoveToNewName(temporary, target); });
    if (moved == 0) return CopyOutcome{0, CopyWay::kNew};
    if (NameTaken(moved)) return MadeSinceListed(source, target, temporary);
    work_.Remove(temporary);
    return InPlace(source, target, CopyWay::kNewNameRefused);
}
