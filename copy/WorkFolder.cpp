#include "WorkFolder.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <utility>

namespace {

// Attempts at a free name of the run's folder; another run's live folder
// takes one, and a user's entry of that name another.
constexpr int kNameAttempts = 16;

bool AllDigits(const std::string& text, std::size_t from, std::size_t to) {
    if (from >= to) return false;
    for (std::size_t i = from; i < to; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    return true;
}

// The number a temporary's name begins with; the largest one for a number
// too large to hold.
std::uint64_t NumberOf(const std::string& name) {
    constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max() / 10 - 10;
    std::uint64_t number = 0;
    for (std::size_t i = 0; i < name.size() && name[i] >= '0' && name[i] <= '9' && number < kMost; ++i)
        number = number * 10 + static_cast<std::uint64_t>(name[i] - '0');
    return number;
}

// A folder of its own, not a link to one elsewhere.
bool IsPlainFolder(const DirEntry& entry) {
    return (entry.attributes & attr::kDirectory) != 0 && (entry.attributes & attr::kReparsePoint) == 0;
}

}  // namespace

// Asked of every folder the listing shows: no copy of the texts is made.
bool IsWorkFolderName(const std::string& name) {
    const std::string_view prefix = kWorkFolderName;
    return name.starts_with(prefix) && AllDigits(name, prefix.size(), name.size());
}

bool IsTemporaryName(const std::string& name) {
    const std::string_view extension = kTemporaryExtension;
    return name.size() > extension.size() && name.ends_with(extension) &&
           AllDigits(name, 0, name.size() - extension.size());
}

RunFolder RunFolderOf(FileOps& fs, const std::string& folder, const DirEntry& entry) {
    if (!IsPlainFolder(entry) || !IsWorkFolderName(entry.name)) return RunFolder::kNotOurs;
    std::string bytes;
    const std::uint32_t read = fs.ReadMark(folder + entry.name + '\\' + kHoldName, bytes);
    // A hold shares no writing: a live run's file cannot be read so. Nor can
    // a file another program has open for writing, which is left alone too.
    if (read == code::kSharingViolation) return RunFolder::kLive;
    return read == 0 && bytes == kHoldMark ? RunFolder::kStopped : RunFolder::kNotOurs;
}

WorkFolder::WorkFolder(FileOps& fs, std::string folder) : fs_(fs), folder_(std::move(folder)) {}

WorkFolder::~WorkFolder() { Finish(); }

// Some systems answer a removal that the file system refused as done (Wine
// in a folder that takes additions only): only an entry no longer found is
// gone.
bool WorkFolder::Gone(const std::string& path) {
    std::uint32_t attributes = 0;
    return !fs_.Attributes(path, attributes);
}

// A removal answered as done, of an entry still found for a moment after
// (another program's handle on it closing, a busy system): looked for again
// after the first waits of a moment's lock.
bool WorkFolder::GoneAfterRemoval(const std::string& path) {
    if (Gone(path)) return true;
    for (const std::uint32_t wait : {kLockWaits[0], kLockWaits[1], kLockWaits[2]}) {
        if (wait > waitsLeft_) return false;
        waitsLeft_ -= wait;
        fs_.Wait(wait);
        if (Gone(path)) return true;
    }
    return false;
}

bool WorkFolder::Removed(const std::string& path) {
    return WaitingOut(kLockedRename, [&] { return fs_.RemoveFile(path); }) == 0 && GoneAfterRemoval(path);
}

// What a probe's removal of `path`, with its code `removed`, tells: whether
// entries there can be removed. Another program's look into it (an indexer,
// a scanner) can hold it past the waits, which tells nothing.
bool WorkFolder::TakesRemoval(std::uint32_t removed, const std::string& path) {
    return removed == code::kSharingViolation || (removed == 0 && GoneAfterRemoval(path));
}

bool WorkFolder::Remove(const std::string& temporary) {
    const bool removed = Removed(temporary);
    if (!removed) temporaryStays_ = true;
    return removed;
}

// The hold file last, so that a folder that keeps anything of the program's
// keeps its mark too, and stays the program's.
WorkFolder::Left WorkFolder::RemoveMarkAndFolder(const std::string& path) {
    const std::string hold = path + '\\' + kHoldName;
    if (!Removed(hold)) return Left::kMarked;
    if (WaitingOut(kLockedFolder, [&] { return fs_.RemoveFolder(path); }) == 0 && GoneAfterRemoval(path))
        return Left::kNothing;
    // An empty folder that refuses its removal (its folder takes additions
    // only): marked again, so that the next run takes it rather than
    // making another.
    std::uint32_t code = 0;
    return fs_.HoldFile(hold, kHoldMark, true, code) != nullptr ? Left::kMarkedEmpty : Left::kNotOurs;
}

WorkFolder::Left WorkFolder::RemoveStopped(const std::string& path) {
    std::vector<DirEntry> inside;
    if (!fs_.ListEntries(path + "\\*.*", inside)) return Left::kMarked;
    bool stays = false;
    bool foreign = false;
    for (const DirEntry& entry : inside) {
        const bool file = (entry.attributes & attr::kDirectory) == 0;
        if (entry.name == "." || entry.name == ".." || (file && entry.name == kHoldName)) continue;
        if (file && IsTemporaryName(entry.name)) {
            if (!Removed(path + '\\' + entry.name)) stays = true;
        } else {
            foreign = true;
        }
    }
    if (stays) return Left::kMarked;
    // What a user put in it is theirs: the folder is left to them, without
    // the program's mark.
    if (foreign) return Removed(path + '\\' + kHoldName) ? Left::kNotOurs : Left::kMarked;
    return RemoveMarkAndFolder(path);
}

// The hold file, made (or found) with its mark, is removed once before it is
// held: so the run finds out before any copy whether the folder takes a
// removal.
bool WorkFolder::Take(const std::string& path, bool listedTakesRemoval) {
    const std::string hold = path + '\\' + kHoldName;
    std::uint32_t held = 0;
    if (Gone(hold) && fs_.HoldFile(hold, kHoldMark, true, held) == nullptr) return false;
    const std::uint32_t removed = WaitingOut(kLockedRename, [&] { return fs_.RemoveFile(hold); });
    removable_ = TakesRemoval(removed, hold) && listedTakesRemoval;
    hold_ = fs_.HoldFile(hold, kHoldMark, Gone(hold), held);
    if (hold_ == nullptr) return false;
    path_ = path + '\\';
    // A stopped run's temporaries that stay keep their numbers.
    std::vector<DirEntry> inside;
    if (fs_.ListEntries(path_ + "*.*", inside)) {
        for (const DirEntry& entry : inside) {
            if (IsTemporaryName(entry.name)) next_ = std::max(next_, NumberOf(entry.name));
        }
    }
    FileIdentity identity;
    if (fs_.Identify(hold, identity)) newFileSecurity_ = identity.security;
    if (removable_) CompareListedRights(path);
    return true;
}

// A file of the run's folder's name and the temporaries' extension, made
// beside it in the listed folder, looked at and removed. Where it cannot be
// made (a user's file of that name), nothing is known and the temporaries
// serve.
void WorkFolder::CompareListedRights(const std::string& path) {
    const std::string probe = path + kTemporaryExtension;
    std::uint32_t made = 0;
    std::unique_ptr<FileHold> hold = fs_.HoldFile(probe, kHoldMark, true, made);
    if (hold == nullptr) return;
    FileIdentity identity;
    const bool known = fs_.Identify(probe, identity);
    hold.reset();
    Removed(probe);
    newTargetsInPlace_ = known && newFileSecurity_ && identity.security != *newFileSecurity_;
}

// A new folder of that name, made, removed and made again: so the run finds
// out whether the listed folder takes a removal. One that stays is taken as
// it is. False when the name is taken (by another run meanwhile too).
bool WorkFolder::MakeNew(const std::string& path, bool& listedTakesRemoval) {
    constexpr std::uint32_t kBits = attr::kHidden | attr::kNotContentIndexed;
    if (fs_.MakeFolder(path, kBits) != 0) return false;
    const std::uint32_t removed = WaitingOut(kLockedFolder, [&] { return fs_.RemoveFolder(path); });
    listedTakesRemoval = TakesRemoval(removed, path);
    // Made again where it went; one that stays is taken as it is.
    return !Gone(path) || fs_.MakeFolder(path, kBits) == 0;
}

bool WorkFolder::Make(const std::vector<DirEntry>& entries) {
    std::vector<std::pair<std::string, bool>> kept;
    for (const DirEntry& entry : entries) {
        if (RunFolderOf(fs_, folder_, entry) != RunFolder::kStopped) continue;
        const std::string path = folder_ + entry.name;
        const Left left = RemoveStopped(path);
        if (left == Left::kMarked || left == Left::kMarkedEmpty) kept.emplace_back(path, left == Left::kMarked);
    }
    // A stopped run's folder that stays is taken, so that a folder that
    // takes no removal gets no new one at every run.
    for (const auto& [path, listedTakesRemoval] : kept) {
        if (Take(path, listedTakesRemoval)) return true;
    }
    for (int number = 1; number <= kNameAttempts; ++number) {
        const std::string path = folder_ + kWorkFolderName + std::to_string(number);
        bool listedTakesRemoval = true;
        if (!MakeNew(path, listedTakesRemoval)) {
            std::uint32_t attributes = 0;
            // Taken by an entry of that name: the next number; else no
            // folder can be made here.
            if (fs_.Attributes(path, attributes)) continue;
            return false;
        }
        if (Take(path, listedTakesRemoval)) return true;
        // A folder that takes no file: no other will. Nothing of the
        // program's is in it, so it is removed.
        fs_.RemoveFolder(path);
        return false;
    }
    return false;
}

std::string WorkFolder::NextTemporary() { return path_ + std::to_string(++next_) + kTemporaryExtension; }

bool WorkFolder::Finish() {
    if (path_.empty()) return true;
    hold_.reset();
    const std::string folder = path_.substr(0, path_.size() - 1);
    path_.clear();
    if (!removable_ || temporaryStays_) return false;
    return RemoveMarkAndFolder(folder) == Left::kNothing;
}
