// The run's own folder for its temporary files: a hidden folder inside the
// listed folder, so that every temporary lies on the targets' volume, gets
// the rights a new file there gets, and no subfolder that a file is copied
// from is ever written. Made at the run's first copy and removed when the
// run ends. A run that is stopped (killed, a power cut) leaves it behind;
// the next run in that folder removes it, and only what a run makes in it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FileOps.h"

// "Quorvane copias sin terminar 1", "... 2", ...: the first number free.
inline constexpr const char* kWorkFolderName = "Quorvane copias sin terminar ";
// Held by the run while it lasts, so that another run tells a live folder
// from a leftover: the system removes it when the run ends, however it ends.
inline constexpr const char* kHoldName = "en uso";
// Each temporary is the number of its copy and this extension.
inline constexpr const char* kTemporaryExtension = ".tmp";

// Waits of a moment's lock: an antivirus scanner, an indexer or a file
// server often holds a file just written, or the target, for a few
// milliseconds. Each attempt that gives access denied or a sharing violation
// is tried again after a longer wait, a few hundred milliseconds in all; a
// run waits a few seconds at most, so that targets that stay locked, or that
// the user may write but not replace, cost no more than that.
inline constexpr std::uint32_t kLockWaits[] = {10, 20, 40, 80, 150};
inline constexpr std::uint32_t kRunLockWaits = 3000;

class WorkFolder {
public:
    // `folder`: the listed folder, exact, ending in a backslash.
    WorkFolder(FileOps& fs, std::string folder);
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    // Removes the leftovers of stopped runs among the listed folder's
    // `entries`, then makes the folder and holds it. False when no folder
    // can be made there.
    bool Make(const std::vector<DirEntry>& entries);
    // The exact path of a new temporary.
    std::string NextTemporary();
    // Removes a temporary, waiting out a moment's lock; false when it stays
    // (and with it the folder, for the next run).
    bool Remove(const std::string& temporary);
    // Tries `attempt` (giving a code) again while a moment's lock may be
    // what refuses it; returns its last code.
    template <typename Attempt>
    std::uint32_t WaitingOutLocks(Attempt attempt);
    // Removes what it made; false when something stays, for the next run to
    // remove. Done at the latest when the folder object goes.
    bool Finish();
    // The rights a new file there gets; nothing when the system cannot tell.
    const std::optional<std::string>& NewFileSecurity() const { return newFileSecurity_; }

private:
    void RemoveLeftover(const std::string& name);

    FileOps& fs_;
    std::string folder_;
    std::string path_;  // ending in a backslash; empty until made
    std::unique_ptr<FileHold> hold_;
    std::optional<std::string> newFileSecurity_;
    std::uint64_t next_ = 0;
    std::uint32_t waitsLeft_ = kRunLockWaits;
};

template <typename Attempt>
std::uint32_t WorkFolder::WaitingOutLocks(Attempt attempt) {
    std::uint32_t code = attempt();
    for (const std::uint32_t wait : kLockWaits) {
        if (code != code::kAccessDenied && code != code::kSharingViolation) break;
        if (wait > waitsLeft_) break;
        waitsLeft_ -= wait;
        fs_.Wait(wait);
        code = attempt();
    }
    return code;
}

// Whether `name` is a temporary that a run makes in its folder.
bool IsTemporaryName(const std::string& name);
