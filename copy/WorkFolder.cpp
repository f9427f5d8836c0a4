#include "WorkFolder.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <utility>

namespace {

// Attempts at a free name of the run's folder, of a probe beside it and of
// a file of the mark in it; another run's live folder takes one, a user's
// entry of that name another, a name still being removed a third.
constexpr int kNameAttempts = 16;

constexpr std::uint32_t kFolderBits = attr::kHidden | attr::kNotContentIndexed;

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

// A folder of its own, not a link to one elsewhere; a sync client's cloud
// placeholder is still the folder it names.
bool IsOwnFolder(const DirEntry& entry) {
    return (entry.attributes & attr::kDirectory) != 0 && !reparse::LeadsElsewhere(entry);
}

bool IsFile(const DirEntry& entry) { return (entry.attributes & attr::kDirectory) == 0; }

bool IsDots(const std::string& name) { return name == "." || name == ".."; }

// Only these say that no entry of the name stands: 5 may be one being
// removed while another program still holds it open.
bool NoEntry(std::uint32_t code) { return code == code::kFileNotFound || code == code::kPathNotFound; }

bool NameTaken(std::uint32_t code) { return code == code::kFileExists || code == code::kAlreadyExists; }

bool Used(FileOps& fs, const std::vector<std::string>& used, const std::string& name) {
    return std::any_of(used.begin(), used.end(),
                       [&](const std::string& other) { return fs.SameNameIgnoringCase(other, name); });
}

// A new file of the mark in the folder `path` (ending in a backslash), of a
// name that none of `used` takes, which it joins: `name`. Held; null when
// none can be made.
std::unique_ptr<FileHold> NewMark(FileOps& fs, const std::string& path, std::vector<std::string>& used,
                                  std::string& name) {
    for (int number = 0; number <= kNameAttempts; ++number) {
        name = number == 0 ? std::string(kHoldName) : kOtherMarkName + std::to_string(number) + kTemporaryExtension;
        if (Used(fs, used, name)) continue;
        used.push_back(name);
        std::uint32_t code = 0;
        std::unique_ptr<FileHold> hold = fs.HoldFile(path + name, kHoldMark, true, code);
        if (hold != nullptr) return hold;
        if (!NameTaken(code) && code != code::kAccessDenied) return nullptr;
    }
    return nullptr;
}

// Marks the folder `path` again, under a name that none of its entries
// `inside` takes.
bool MarkAgain(FileOps& fs, const std::string& path, const std::vector<DirEntry>& inside) {
    std::vector<std::string> used;
    for (const DirEntry& entry : inside) used.push_back(entry.name);
    std::string name;
    return NewMark(fs, path + '\\', used, name) != nullptr;
}

// What one file of the mark says of its folder.
RunFolder MarkOf(FileOps& fs, const std::string& path) {
    std::string bytes;
    const std::uint32_t read = fs.ReadMark(path, bytes);
    // A hold shares no writing: a live run's file cannot be read so. Nor can
    // a file another program has open for writing, which is left alone too.
    if (read == code::kSharingViolation) return RunFolder::kLive;
    return read == 0 && bytes == kHoldMark ? RunFolder::kStopped : RunFolder::kNotOurs;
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

bool IsMarkName(const std::string& name) {
    const std::string_view other = kOtherMarkName;
    const std::string_view extension = kTemporaryExtension;
    if (name == kHoldName || name == kOldHoldName) return true;
    return name.starts_with(other) && name.ends_with(extension) &&
           AllDigits(name, other.size(), name.size() - extension.size());
}

bool IsProbeName(const std::string& name) {
    const std::string_view extension = kTemporaryExtension;
    return name.ends_with(extension) && IsWorkFolderName(name.substr(0, name.size() - extension.size()));
}

RunFolder RunFolderOf(FileOps& fs, const std::string& folder, const DirEntry& entry) {
    if (!IsOwnFolder(entry) || !IsWorkFolderName(entry.name)) return RunFolder::kNotOurs;
    const std::string path = folder + entry.name + '\\';
    // The hold file answers for nearly every folder; the others of the mark
    // are looked for only without it.
    RunFolder found = MarkOf(fs, path + kHoldName);
    if (found != RunFolder::kNotOurs) return found;
    std::vector<DirEntry> inside;
    if (!fs.ListEntries(path + "*.*", inside)) return RunFolder::kNotOurs;
    for (const DirEntry& file : inside) {
        if (!IsFile(file) || !IsMarkName(file.name) || file.name == kHoldName) continue;
        const RunFolder mark = MarkOf(fs, path + file.name);
        if (mark == RunFolder::kLive) return mark;
        if (mark == RunFolder::kStopped) found = mark;
    }
    return found;
}

WorkFolder::WorkFolder(FileOps& fs, std::string folder) : fs_(fs), folder_(std::move(folder)) {}

WorkFolder::~WorkFolder() { Finish(); }

// After a removal answered as done: an entry no longer found is gone, and
// one whose name another program keeps taken (5) is going. One still found
// may be Wine's answer to a refused removal (in a folder that takes
// additions only).
bool WorkFolder::Going(const std::string& path) {
    std::uint32_t attributes = 0;
    const std::uint32_t found = fs_.LookUp(path, attributes);
    return NoEntry(found) || found == code::kAccessDenied;
}

// An entry still found a moment after its removal (another program's handle
// on it closing, a busy system) is looked for again after the first waits of
// a moment's lock.
bool WorkFolder::RemovalDone(const std::string& path) {
    if (Going(path)) return true;
    std::uint32_t waited = 0;
    for (const std::uint32_t wait : {kLockWaits[0], kLockWaits[1], kLockWaits[2]}) {
        if (wait > waitsLeft_) break;
        waitsLeft_ -= wait;
        waited += wait;
        fs_.Wait(wait);
        if (Going(path)) {
            waitsLeft_ += waited;
            return true;
        }
    }
    waitedInVain_ = true;
    return false;
}

void WorkFolder::CopyEnded() {
    if (!waitedInVain_) waitsLeft_ = std::min(kRunLockWaits, waitsLeft_ + kStepLockWaits);
    waitedInVain_ = false;
}

// Whether a leftover of the program's is gone after its removal gave
// `removed`: also when another program removed it first.
bool WorkFolder::LeftoverGone(std::uint32_t removed, const std::string& path) {
    return NoEntry(removed) || (removed == 0 && RemovalDone(path));
}

// Whether a probe's file of the mark went by its own removal, which proves
// that removals there are taken; anything else cannot tell.
bool WorkFolder::ProbeRemoved(const std::string& path) {
    return WaitingOut(kLockedRename, [&] { return fs_.RemoveMarked(path, kHoldMark); }) == 0 && RemovalDone(path);
}

bool WorkFolder::Remove(const std::string& temporary) {
    return LeftoverGone(WaitingOut(kLockedRename, [&] { return fs_.RemoveFile(temporary); }), temporary);
}

// The folder once nothing of the program's is left in it but its marks.
WorkFolder::State WorkFolder::RemoveEmptied(const std::string& path, const std::vector<DirEntry>& inside) {
    const std::uint32_t removed = WaitingOut(kLockedFolder, [&] { return fs_.RemoveFolder(path); });
    if (LeftoverGone(removed, path)) return State::kNone;
    // An empty folder that refuses its removal (its folder takes additions
    // only), or one whose last file is still going: marked again under a
    // name not taken, so that the next run takes it rather than making
    // another.
    if (!MarkAgain(fs_, path, inside)) return State::kNone;
    return removed == code::kFolderNotEmpty ? State::kUnproven : State::kNoRemoval;
}

WorkFolder::State WorkFolder::RemoveRunsFolder(const std::string& path, State known) {
    std::vector<DirEntry> inside;
    if (!fs_.ListEntries(path + "\\*.*", inside)) return State::kUnproven;
    bool stays = false;
    bool foreign = false;
    std::vector<std::string> marks;
    for (const DirEntry& entry : inside) {
        if (IsDots(entry.name)) continue;
        const bool file = IsFile(entry);
        if (file && IsMarkName(entry.name)) {
            marks.push_back(path + '\\' + entry.name);
        } else if (file && IsTemporaryName(entry.name)) {
            if (!Remove(path + '\\' + entry.name)) stays = true;
        } else {
            foreign = true;
        }
    }
    if (stays) return State::kUnproven;
    // Where the listed folder takes no removal, neither would the folder:
    // it keeps its marks, for this run to take.
    if (known == State::kNoRemoval) return known;
    // The marks last, so that a folder that keeps anything of the program's
    // keeps its mark too, and stays the program's.
    for (std::size_t i = 0; i < marks.size(); ++i) {
        const std::uint32_t removed = WaitingOut(kLockedRename, [&] { return fs_.RemoveMarked(marks[i], kHoldMark); });
        // A file of a mark's name that holds anything else is not the
        // program's.
        if (removed == code::kInvalidData) {
            foreign = true;
        } else if (!LeftoverGone(removed, marks[i])) {
            // The others stay as they are; where none of those left reads
            // as the mark (one refused may be a name still being removed),
            // the folder is marked again.
            const bool marked = std::any_of(marks.begin() + static_cast<std::ptrdiff_t>(i), marks.end(),
                                            [&](const std::string& left) {
                                                return MarkOf(fs_, left) != RunFolder::kNotOurs;
                                            });
            if (!marked) MarkAgain(fs_, path, inside);
            return State::kNoRemoval;
        }
    }
    // What a user put in it is theirs: the folder is left to them, without
    // the program's marks.
    if (foreign) return State::kNone;
    return RemoveEmptied(path, inside);
}

// Probes that a run left beside its folder (their removal refused, or the
// run stopped): each removed only through the handle that reads its mark; a
// file of such a name that holds anything else is no one's to remove. What
// the listed folder then is known to take: no removal where one stays.
WorkFolder::State WorkFolder::RemoveLeftProbes(const std::vector<DirEntry>& entries) {
    State known = State::kUnproven;
    for (const DirEntry& entry : entries) {
        if (!IsFile(entry) || !IsProbeName(entry.name)) continue;
        const std::string probe = folder_ + entry.name;
        const std::uint32_t removed = WaitingOut(kLockedRename, [&] { return fs_.RemoveMarked(probe, kHoldMark); });
        if (removed != code::kInvalidData && !LeftoverGone(removed, probe)) known = State::kNoRemoval;
    }
    return known;
}

// A file of the mark inside the run's folder, of a name not taken, and then
// one beside it in the listed folder, each made and removed: where either
// removal is refused, or cannot be told, every copy goes in place. The one
// beside also shows the rights a new file of the listed folder gets.
void WorkFolder::ProbeRemovals() {
    bool otherRights = false;
    if (!ProbeInside() || !ProbeBeside(otherRights)) {
        state_ = State::kNoRemoval;
        return;
    }
    state_ = otherRights ? State::kNewTargetsHere : State::kTemporaries;
}

// One that stays keeps its mark, and the folder stays the program's.
bool WorkFolder::ProbeInside() {
    std::string name;
    std::unique_ptr<FileHold> probe = NewMark(fs_, path_, usedInside_, name);
    if (probe == nullptr) return false;
    probe.reset();
    return ProbeRemoved(path_ + name);
}

// Named as the run's folder (or as another number's) with the temporaries'
// extension; one that stays carries the mark, and the next run removes it.
bool WorkFolder::ProbeBeside(bool& otherRights) {
    const std::string own = path_.substr(folder_.size(), path_.size() - folder_.size() - 1);
    for (int number = 0; number <= kNameAttempts; ++number) {
        const std::string name = (number == 0 ? own : kWorkFolderName + std::to_string(number)) + kTemporaryExtension;
        if (Used(fs_, usedBeside_, name)) continue;
        usedBeside_.push_back(name);
        const std::string probe = folder_ + name;
        std::unique_ptr<FileHold> hold;
        const std::uint32_t made = WaitingOut(kLockedName, [&] {
            std::uint32_t code = 0;
            hold = fs_.HoldFile(probe, kHoldMark, true, code);
            return code;
        });
        if (hold == nullptr) {
            std::uint32_t attributes = 0;
            // A name taken, or still being removed: the next one. A free
            // name refused: no file can be made here.
            if (NameTaken(made) || !NoEntry(fs_.LookUp(probe, attributes))) continue;
            return false;
        }
        FileIdentity identity;
        const bool known = fs_.Identify(probe, identity);
        hold.reset();
        otherRights = known && newFileSecurity_ && identity.security != *newFileSecurity_;
        return ProbeRemoved(probe);
    }
    return false;
}

// Holds the folder at `path` with its file of the mark `mark`, held now,
// and probes it unless `known` says what it takes.
void WorkFolder::Settle(const std::string& path, const std::string& mark, State known) {
    path_ = path + '\\';
    // A stopped run's temporaries that stay keep their numbers.
    for (const std::string& name : usedInside_) {
        if (IsTemporaryName(name)) lastNumber_ = std::max(lastNumber_, NumberOf(name));
    }
    FileIdentity identity;
    if (fs_.Identify(path_ + mark, identity)) newFileSecurity_ = identity.security;
    state_ = known;
    if (state_ == State::kUnproven) ProbeRemovals();
}

// A stopped run's folder that stays, held by a file of its mark: one it
// holds, else a new one of a name not taken.
bool WorkFolder::TakeOver(const std::string& path, State known) {
    std::vector<DirEntry> inside;
    usedInside_.clear();
    if (fs_.ListEntries(path + "\\*.*", inside)) {
        for (const DirEntry& entry : inside) usedInside_.push_back(entry.name);
    }
    for (const DirEntry& entry : inside) {
        if (!IsFile(entry) || !IsMarkName(entry.name)) continue;
        std::uint32_t code = 0;
        hold_ = fs_.HoldFile(path + '\\' + entry.name, kHoldMark, false, code);
        if (hold_ != nullptr) {
            Settle(path, entry.name, known);
            return true;
        }
    }
    std::string name;
    hold_ = NewMark(fs_, path + '\\', usedInside_, name);
    if (hold_ == nullptr) return false;
    Settle(path, name, known);
    return true;
}

// A new folder, marked at once, so that nothing of the program's ever
// stands unmarked; probed only then, unless `known` tells already.
bool WorkFolder::MakeMarked(const std::string& path, State known) {
    usedInside_.clear();
    std::string name;
    hold_ = NewMark(fs_, path + '\\', usedInside_, name);
    if (hold_ == nullptr) {
        // A folder that takes no file: no other will. Nothing of the
        // program's is in it, so it is removed.
        fs_.RemoveFolder(path);
        return false;
    }
    Settle(path, name, known);
    return true;
}

bool WorkFolder::Make(const std::vector<DirEntry>& entries) {
    state_ = State::kNone;
    for (const DirEntry& entry : entries) usedBeside_.push_back(entry.name);
    const State listed = RemoveLeftProbes(entries);
    struct Stopped {
        std::string path;
        State known;
    };
    std::vector<Stopped> stopped;
    for (const DirEntry& entry : entries) {
        if (RunFolderOf(fs_, folder_, entry) != RunFolder::kStopped) continue;
        const std::string path = folder_ + entry.name;
        const State left = RemoveRunsFolder(path, listed);
        if (left != State::kNone) stopped.push_back(Stopped{path, left});
    }
    // A stopped run's folder that stays is taken, so that a folder that
    // takes no removal gets no new one at every run.
    for (const Stopped& folder : stopped) {
        if (TakeOver(folder.path, folder.known)) return true;
    }
    for (int number = 1; number <= kNameAttempts; ++number) {
        const std::string path = folder_ + kWorkFolderName + std::to_string(number);
        const std::uint32_t made = WaitingOut(kLockedName, [&] { return fs_.MakeFolder(path, kFolderBits); });
        if (made == 0) return MakeMarked(path, listed);
        std::uint32_t attributes = 0;
        // Taken by an entry of that name, or by one still being removed: the
        // next number. A free name refused: no folder can be made here.
        if (NameTaken(made) || !NoEntry(fs_.LookUp(path, attributes))) continue;
        return false;
    }
    return false;
}

std::string WorkFolder::NextTemporary() { return path_ + std::to_string(++lastNumber_) + kTemporaryExtension; }

bool WorkFolder::Finish() {
    const State was = state_;
    // Nothing held: none made, or finished already.
    if (was != State::kNoRemoval && !TakesRemoval()) return true;
    state_ = State::kFinished;
    hold_.reset();
    // Where removals are refused the folder stays as it is, marked, for the
    // next run to take.
    if (was == State::kNoRemoval) return false;
    return RemoveRunsFolder(path_.substr(0, path_.size() - 1), State::kUnproven) == State::kNone;
}
