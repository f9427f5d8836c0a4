// The run's own folder for its temporary files: a hidden folder inside the
// listed folder, so that every temporary lies on the targets' volume, gets
// the rights a new file there gets, and no subfolder that a file is copied
// from is ever written. Made at the run's first copy and removed when the
// run ends. A run that is stopped (killed, a power cut) leaves it behind;
// the next run in that folder removes it, and only what a run makes in it.
//
// What is the program's own: a folder of exactly the name below whose hold
// file holds exactly the mark below. Its name alone proves nothing (a user
// may have a folder of that name), and neither does its hidden bit (some
// file systems keep none). In such a folder only the hold file and the
// numbered temporaries are the program's; anything else in it is not, and
// keeps the folder.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "FileOps.h"

// "Quorvane copias sin terminar 1", "... 2", ...: the first number free.
inline constexpr const char* kWorkFolderName = "Quorvane copias sin terminar ";
// Held by the run while it lasts, so that another run tells a live folder
// from a stopped one; it stays when the run is stopped, and proves the
// folder the program's own.
inline constexpr const char* kHoldName = "en uso";
// What the hold file holds, for the program and for a person who opens it.
inline constexpr const char* kHoldMark =
    "Quorvane: copias sin terminar. Si ninguna copia esta en marcha, esta carpeta se puede borrar.\r\n";
// Each temporary is the number of its copy and this extension.
inline constexpr const char* kTemporaryExtension = ".tmp";

// Waits of a moment's lock: an antivirus scanner, an indexer, a preview or a
// file server often holds a file just written, or the target, for a few
// milliseconds. Each attempt that gives one of the codes of such a lock is
// tried again after a longer wait, a few hundred milliseconds in all; a run
// waits a few seconds at most, so that targets that stay locked, or that the
// user may write but not replace, cost no more than that.
inline constexpr std::uint32_t kLockWaits[] = {10, 20, 40, 80, 150};
inline constexpr std::uint32_t kRunLockWaits = 3000;
// The codes of a moment's lock, for each kind of step.
inline constexpr std::uint32_t kLockedRename[] = {code::kAccessDenied, code::kSharingViolation};
inline constexpr std::uint32_t kLockedCopy[] = {code::kSharingViolation, code::kLockViolation, code::kUserMappedFile};
// A folder whose last file another program still holds a moment after it
// was removed is not empty yet.
inline constexpr std::uint32_t kLockedFolder[] = {code::kAccessDenied, code::kSharingViolation, code::kFolderNotEmpty};

// What a folder entry of the listed folder is to the program.
enum class RunFolder {
    kNotOurs,
    kLive,     // a run is using it now
    kStopped,  // left by a run that was stopped
};

// `folder`: the listed folder, exact, ending in a backslash; `entry`, one of
// its entries. Reads the hold file only of a folder of the run's name.
RunFolder RunFolderOf(FileOps& fs, const std::string& folder, const DirEntry& entry);

class WorkFolder {
public:
    // `folder`: the listed folder, exact, ending in a backslash.
    WorkFolder(FileOps& fs, std::string folder);
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    // Removes the folders of stopped runs among the listed folder's
    // `entries`, then takes a folder and holds it: a stopped run's that
    // could not be removed, else a new one. False when there is none.
    bool Make(const std::vector<DirEntry>& entries);
    // Whether an entry of the run's folder and one of the listed folder can
    // be removed, found when the folder was taken: where either cannot (a
    // folder that takes additions only), a temporary could be neither
    // renamed nor removed, or no target replaced by a rename, so none is
    // made.
    bool TakesRemoval() const { return removable_; }
    // The exact path of a new temporary.
    std::string NextTemporary();
    // Removes a temporary, waiting out a moment's lock; false when it stays
    // (and with it the folder, for the next run).
    bool Remove(const std::string& temporary);
    // Tries `attempt` (giving a code) again while one of the codes `passing`
    // may be a moment's lock; returns its last code.
    template <typename Attempt>
    std::uint32_t WaitingOut(std::span<const std::uint32_t> passing, Attempt attempt);
    // Removes what it made; false when something stays, for the next run to
    // remove or take. Done at the latest when the folder object goes.
    bool Finish();
    // The rights a new file there gets; nothing when the system cannot tell.
    const std::optional<std::string>& NewFileSecurity() const { return newFileSecurity_; }
    // Whether a file made in the listed folder itself gets other rights
    // than one made in the run's folder (an entry of the listed folder's
    // access list that passes to its own files only), found once: a new
    // target is then made at its own name, not renamed from a temporary.
    bool NewTargetsInPlace() const { return newTargetsInPlace_; }

private:
    // What stays of a folder of the program's after its removal: nothing;
    // the folder with its mark, with something in it or empty (its folder
    // takes no removal); or a folder that is no longer the program's.
    enum class Left { kNothing, kMarked, kMarkedEmpty, kNotOurs };
    Left RemoveStopped(const std::string& path);
    Left RemoveMarkAndFolder(const std::string& path);
    bool Take(const std::string& path, bool listedTakesRemoval);
    bool MakeNew(const std::string& path, bool& listedTakesRemoval);
    void CompareListedRights(const std::string& path);
    bool Gone(const std::string& path);
    bool GoneAfterRemoval(const std::string& path);
    bool Removed(const std::string& path);
    bool TakesRemoval(std::uint32_t removed, const std::string& path);

    FileOps& fs_;
    std::string folder_;
    std::string path_;  // ending in a backslash; empty until made
    std::unique_ptr<FileHold> hold_;
    bool removable_ = false;
    bool temporaryStays_ = false;
    std::optional<std::string> newFileSecurity_;
    bool newTargetsInPlace_ = false;
    std::uint64_t next_ = 0;
    std::uint32_t waitsLeft_ = kRunLockWaits;
};

template <typename Attempt>
std::uint32_t WorkFolder::WaitingOut(std::span<const std::uint32_t> passing, Attempt attempt) {
    std::uint32_t code = attempt();
    for (const std::uint32_t wait : kLockWaits) {
        bool locked = false;
        for (const std::uint32_t lock : passing) locked = locked || code == lock;
        if (!locked || wait > waitsLeft_) break;
        waitsLeft_ -= wait;
        fs_.Wait(wait);
        code = attempt();
    }
    return code;
}

// Whether `name` is the name of a run's folder / of a temporary that a run
// makes in it.
bool IsWorkFolderName(const std::string& name);
bool IsTemporaryName(const std::string& name);
