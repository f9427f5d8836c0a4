// The run's own folder for its temporary files: a hidden folder inside the
// listed folder, so that every temporary lies on the targets' volume, gets
// the rights a new file there gets, and no subfolder that a file is copied
// from is ever written. Made at the run's first copy and removed when the
// run ends. A run that is stopped (killed, a power cut) leaves it behind;
// the next run in that folder removes it, and only what a run makes in it.
//
// What is the program's own: a folder of exactly the name below whose hold
// file (or another file of a mark's name) holds exactly the mark below, and
// a file beside it of a probe's name holding the mark. A name alone proves
// nothing (a user may have a folder of that name), and neither does its
// hidden bit (some file systems keep none). In such a folder only the files
// of the mark and the numbered temporaries are the program's; anything else
// in it is not, and keeps the folder. A file of the mark is removed only
// through the handle that read its mark.
//
// A name just removed may stay taken for a while (another program holding
// the entry open with delete sharing: on FAT, exFAT, ReFS, shares, Windows
// before 10 1903): no probe makes a name again that it removed, and only
// 2 and 3 say that a name is free.
#pragma once

#include <algorithm>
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
// folder the program's own. Sync clients upload no ".tmp" file (OneDrive
// skips temporary TMP files), so it costs no upload at every run.
inline constexpr const char* kHoldName = "en uso.tmp";
// Other files of the mark in the run's folder, "en uso 1.tmp", ...: a probe,
// or the mark made again where the first one's name is still taken.
inline constexpr const char* kOtherMarkName = "en uso ";
// The hold file's name in the folders of the program's earlier versions,
// which may still hold a stopped run's leftovers.
inline constexpr const char* kOldHoldName = "en uso";
// What the hold file holds, for the program and for a person who opens it.
inline constexpr const char* kHoldMark =
    "Quorvane: copias sin terminar. Si ninguna copia esta en marcha, esta carpeta se puede borrar.\r\n";
// Each temporary is the number of its copy and this extension; a probe
// beside the run's folder is a folder's name and this extension.
inline constexpr const char* kTemporaryExtension = ".tmp";

// Waits of a moment's lock: an antivirus scanner, an indexer, a preview or a
// file server often holds a file just written, or the target, for a few
// milliseconds. Each step of each copy that gives one of the codes of such a
// lock is tried again after a longer wait, a few hundred milliseconds in
// all. Waits that end in vain draw on the run's few seconds, so that a
// folder where everything stays locked (a share gone away) holds a run up by
// no more than that; waits that end the lock cost nothing, and each copy
// that waited in vain for nothing gives one step's waits back, so that a
// brief hold late in a long run is waited out too.
inline constexpr std::uint32_t kLockWaits[] = {10, 20, 40, 80, 150};
inline constexpr std::uint32_t kStepLockWaits = 300;
inline constexpr std::uint32_t kRunLockWaits = 3000;
// The codes of a moment's lock, for each kind of step.
inline constexpr std::uint32_t kLockedRename[] = {code::kAccessDenied, code::kSharingViolation};
inline constexpr std::uint32_t kLockedCopy[] = {code::kSharingViolation, code::kLockViolation, code::kUserMappedFile};
// A folder whose last file another program still holds a moment after it
// was removed is not empty yet.
inline constexpr std::uint32_t kLockedFolder[] = {code::kAccessDenied, code::kSharingViolation, code::kFolderNotEmpty};
// A name made where another program still holds a removed entry of that
// name open ("delete pending") is refused with 5 until it lets go.
inline constexpr std::uint32_t kLockedName[] = {code::kAccessDenied};

// What a folder entry of the listed folder is to the program.
enum class RunFolder {
    kNotOurs,
    kLive,     // a run is using it now
    kStopped,  // left by a run that was stopped
};

// `folder`: the listed folder, exact, ending in a backslash; `entry`, one of
// its entries. Reads the marks only of a folder of the run's name.
RunFolder RunFolderOf(FileOps& fs, const std::string& folder, const DirEntry& entry);

class WorkFolder {
public:
    // `folder`: the listed folder, exact, ending in a backslash.
    WorkFolder(FileOps& fs, std::string folder);
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    // Removes the folders of stopped runs and the probes they left among
    // the listed folder's `entries`, then takes a folder and holds it: a
    // stopped run's that could not be removed, else a new one. False when
    // there is none.
    bool Make(const std::vector<DirEntry>& entries);
    // Whether an entry of the run's folder and one of the listed folder can
    // be removed, proven when the folder was taken: where either cannot (a
    // folder that takes additions only), or the probe cannot tell, a
    // temporary could be neither renamed nor removed, or no target replaced
    // by a rename, so none is made.
    bool TakesRemoval() const { return state_ == State::kTemporaries || state_ == State::kNewTargetsHere; }
    // The exact path of a new temporary.
    std::string NextTemporary();
    // Removes a temporary, waiting out a moment's lock; false when it stays
    // (and with it the folder, for the next run).
    bool Remove(const std::string& temporary);
    // Tries `attempt` (giving a code) again while one of the codes `passing`
    // may be a moment's lock; returns its last code.
    template <typename Attempt>
    std::uint32_t WaitingOut(std::span<const std::uint32_t> passing, Attempt attempt);
    // The same, waiting only while `mayPass` says that the code may pass
    // (an access denied that no wait ends is not waited for).
    template <typename Attempt, typename MayPass>
    std::uint32_t WaitingOut(std::span<const std::uint32_t> passing, Attempt attempt, MayPass mayPass);
    // Removes what it made; false when something stays, marked, for the next
    // run to remove or take. Done at the latest when the folder object goes.
    bool Finish();
    // Called when a copy ends: one that met no lock that stayed gives a
    // step's waits back to the run.
    void CopyEnded();
    // The rights a new file there gets; nothing when the system cannot tell.
    const std::optional<std::string>& NewFileSecurity() const { return newFileSecurity_; }
    // Whether a file made in the listed folder itself gets other rights
    // than one made in the run's folder (an entry of the listed folder's
    // access list that passes to its own files only), found once: a new
    // target is then made at its own name, not renamed from a temporary.
    bool NewTargetsInPlace() const { return state_ == State::kNewTargetsHere; }

private:
    // What the run knows of its folder, and what it may do there.
    enum class State {
        kNotMade,         // before the run's first copy
        kNone,            // none could be made or taken: every copy in place
        kUnproven,        // marked, but whether entries there and beside it can be removed is not known yet
        kNoRemoval,       // marked; a removal there or beside it was refused, or could not be told: in place
        kTemporaries,     // held, removals proven: each copy through a temporary
        kNewTargetsHere,  // the same, but a new file beside it gets other rights: new targets made at their name
        kFinished,        // removed, or left marked for the next run
    };
    // Removes a run's folder: its temporaries, then its files of the mark,
    // then the folder, unless `known` says that the listed folder takes no
    // removal. The state it is left in: kNone when it is gone or no longer
    // the program's; else marked, and whether a removal was refused.
    State RemoveRunsFolder(const std::string& path, State known);
    State RemoveEmptied(const std::string& path, const std::vector<DirEntry>& inside);
    State RemoveLeftProbes(const std::vector<DirEntry>& entries);
    bool TakeOver(const std::string& path, State known);
    bool MakeMarked(const std::string& path, State known);
    void Settle(const std::string& path, const std::string& mark, State known);
    void ProbeRemovals();
    bool ProbeInside();
    bool ProbeBeside(bool& otherRights);
    bool ProbeRemoved(const std::string& path);
    bool LeftoverGone(std::uint32_t removed, const std::string& path);
    bool RemovalDone(const std::string& path);
    bool Going(const std::string& path);

    FileOps& fs_;
    std::string folder_;
    State state_ = State::kNotMade;
    std::string path_;  // ending in a backslash, once made or taken
    std::unique_ptr<FileHold> hold_;
    // The names of the listed folder and of the run's folder as listed, and
    // those the run made there: a probe takes none of them, as a name that
    // went may stay taken for a while.
    std::vector<std::string> usedBeside_;
    std::vector<std::string> usedInside_;
    std::optional<std::string> newFileSecurity_;
    std::uint64_t lastNumber_ = 0;
    std::uint32_t waitsLeft_ = kRunLockWaits;
    bool waitedInVain_ = false;
};

template <typename Attempt>
std::uint32_t WorkFolder::WaitingOut(std::span<const std::uint32_t> passing, Attempt attempt) {
    return WaitingOut(passing, attempt, [](std::uint32_t) { return true; });
}

template <typename Attempt, typename MayPass>
std::uint32_t WorkFolder::WaitingOut(std::span<const std::uint32_t> passing, Attempt attempt, MayPass mayPass) {
    std::uint32_t code = attempt();
    const auto locked = [&] { return std::find(passing.begin(), passing.end(), code) != passing.end(); };
    std::uint32_t waited = 0;
    for (const std::uint32_t wait : kLockWaits) {
        if (!locked() || wait > waitsLeft_ || !mayPass(code)) break;
        waitsLeft_ -= wait;
        waited += wait;
        fs_.Wait(wait);
        code = attempt();
    }
    if (!locked()) {
        waitsLeft_ += waited;  // the lock passed: those waits were worth it
    } else {
        waitedInVain_ = true;
    }
    return code;
}

// Whether `name` is the name of a run's folder / of a temporary that a run
// makes in it / of a file of the mark in it, of this version or an earlier
// one / of a probe that a run makes beside its folder.
bool IsWorkFolderName(const std::string& name);
bool IsTemporaryName(const std::string& name);
bool IsMarkName(const std::string& name);
bool IsProbeName(const std::string& name);
