// The copy of one subfolder's file onto its target, so that "Copiado" means
// the target now holds that file, a failed copy costs nothing, and a
// replaced target stays the file it was: its stored name, its links, who
// may read it. The file is copied to a temporary in the run's own folder
// (WorkFolder.h) and only a whole copy then takes the target's place, in
// one rename. Where a rename would change what the target is, the system's
// own copy writes into the target instead, as it always did; a failure
// part-way can then still cost the target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "FileOps.h"
#include "WorkFolder.h"

// Each way a copy can go.
enum class CopyWay {
    kNew,
    kNewHere,
    kReplaced,
    kNotCopied,
    kSpecialTarget,
    kItself,
    kLink,
    kHardLinks,
    kOtherRights,
    kUnknown,
    kAmbiguous,
    kNoWorkFolder,
    kNoRemoval,
    kNoTemporary,
    kTemporaryTaken,
    kRenameRefused,
    kNewNameRefused,
    kLinkToNothing,
    kSourceBehind,
    kSourceRewritten,
};

struct CopyWayRow {
    CopyWay way;
    const char* name;
    // The system's own copy onto the target, which may cost it when it
    // fails part-way.
    bool inPlace;
    // Every cause that leads to the way, and why the way suits it.
    const char* reason;
};

// Every way, with its causes: the one table of the copy's policy.
inline constexpr CopyWayRow kCopyWays[] = {
    {CopyWay::kNew, "new", false,
     "no target yet: the whole copy takes the target's name, in a rename that replaces nothing"},
    {CopyWay::kNewHere, "new here", true,
     "no target yet, and a file made in the run's folder gets other rights than one made in the listed folder: the "
     "run makes the target's file, the system's copy writes into it, and a copy that fails removes that file, "
     "proven the run's own"},
    {CopyWay::kReplaced, "replaced", false,
     "a plain file with one name and the rights a new file gets: the whole copy takes its place under its "
     "stored name"},
    {CopyWay::kNotCopied, "not copied", false,
     "the copy to the temporary failed: no source, a full disk, a read that broke; what it wrote is removed, and "
     "the target is as it was"},
    {CopyWay::kSpecialTarget, "special target", true,
     "a folder, or a read-only, hidden, system, compressed or encrypted file: the system's copy refuses it, or "
     "keeps what it is, before it writes"},
    {CopyWay::kItself, "itself", true, "the source itself: the system's copy refuses it"},
    {CopyWay::kLink, "link", true,
     "a symbolic link or another name that leads elsewhere: the system's copy writes the file it leads to, and "
     "the link stays"},
    {CopyWay::kHardLinks, "hard links", true,
     "a file of several names: a rename would split it off; the system's copy writes the one file every name "
     "shows"},
    {CopyWay::kOtherRights, "other rights", true,
     "rights other than a new file gets: a rename would change who may read it"},
    {CopyWay::kUnknown, "unknown", true,
     "the system cannot tell what the target is: the target or the listed folder cannot be looked at, or its stored "
     "name holds a character the code page lacks ('?')"},
    {CopyWay::kAmbiguous, "ambiguous", true,
     "more than one entry answers a name taken since the listing (names that differ in letter case alone, made by "
     "another program in a folder that tells them apart): the system's copy writes the one it finds"},
    {CopyWay::kNoWorkFolder, "no work folder", true,
     "no folder of the run can be made in the listed folder (no right to, a medium that takes no writing)"},
    {CopyWay::kNoRemoval, "no removal", true,
     "the run's folder takes no removal (a folder that takes additions only): a temporary could be neither "
     "renamed nor removed, so none is made"},
    {CopyWay::kNoTemporary, "no temporary", true,
     "the run may not make files in its own folder, while the target may still take the copy"},
    {CopyWay::kTemporaryTaken, "temporary taken", true,
     "the temporary's name is taken in the run's folder (by a stopped run's file that stays there): that file is no "
     "one's to remove"},
    {CopyWay::kRenameRefused, "rename refused", true,
     "the rename onto the target keeps failing (the target in use): the system's copy refuses a target in use "
     "before it writes"},
    {CopyWay::kNewNameRefused, "new name refused", true,
     "the rename of the temporary to the new target's name keeps failing for a reason other than a taken name: "
     "the system's copy makes the target, or says why it cannot"},
    {CopyWay::kLinkToNothing, "link to nothing", true,
     "the name is taken but nothing is listed there: a link to a file not made yet, which the system's copy "
     "makes"},
    {CopyWay::kSourceBehind, "source behind", false,
     "the target reaches one of the run's sources (a link or another name of that file, the source's own "
     "included): writing through it would change that source, and a rename would cut the link, so nothing is "
     "written (32, as the system's copy of a file onto itself answers)"},
    {CopyWay::kSourceRewritten, "source rewritten", false,
     "another program wrote the source while it was copied, and again while it was copied once more: what was "
     "copied is removed, the target is as it was (32, the source in use by another program)"},
};

const CopyWayRow& CopyWayOf(CopyWay way);

struct CopyOutcome {
    std::uint32_t code = 0;  // 0 when the target holds the copy
    CopyWay way = CopyWay::kNew;
};

// Every source of the run by its index, each subfolder's exact source
// path: no copy may write any of them.
struct RunSources {
    std::size_t count = 0;
    std::function<std::string(std::size_t)> pathOf;
};

class TargetCopy {
public:
    // `folder`: the listed folder, exact, ending in a backslash; `entries`:
    // its entries as the listing enumerated them, which tell which targets
    // exist, their stored names and attributes.
    TargetCopy(FileOps& fs, std::string folder, std::vector<DirEntry> entries, const CodePage& codePage,
               RunSources sources);

    // Copies the exact `source` onto the exact `target`, an entry of the
    // folder: the folder followed by the target's name.
    CopyOutcome Copy(const std::string& source, const std::string& target);
    // Removes the run's folder; false when something of it stays, for the
    // next run to remove.
    bool Finish();

private:
    CopyOutcome CopyOnce(const std::string& source, const std::string& target);
    const DirEntry* Existing(const std::string& targetName);
    bool WorkFolderReady();
    CopyWay Examine(const std::string& source, const DirEntry& existing, FileIdentity& identity);
    bool CopiedWhole(const std::string& source, const std::string& copy);
    std::uint32_t AgainIfRewritten(std::uint32_t code, const std::string& source, const std::string& copied,
                                   const std::function<std::uint32_t()>& copy);
    std::optional<CopyOutcome> ToTemporary(const std::string& source, const std::string& target,
                                           std::string& temporary);
    bool IsSource(const FileId& id);
    CopyOutcome InPlace(const std::string& source, const std::string& target, CopyWay way);
    CopyOutcome AfterFailedCopy(const std::string& source, const std::string& target, const std::string& temporary,
                                std::uint32_t failure);
    CopyOutcome Replace(const std::string& source, const std::string& target, const DirEntry& existing,
                        const FileIdentity& identity, const std::string& temporary);
    CopyOutcome MadeSinceListed(const std::string& source, const std::string& target, const std::string& temporary);
    CopyOutcome NewAtItsName(const std::string& source, const std::string& target);

    FileOps& fs_;
    std::string folder_;
    CodePage codePage_;
    std::vector<DirEntry> entries_;
    // Entry indexes by name folded as the file system folds letter case.
    std::unordered_multimap<std::string, std::size_t> byName_;
    // An entry the system found for a name that may be a short name.
    std::optional<DirEntry> foundByShortName_;
    WorkFolder work_;
    RunSources sources_;
    // The files the sources are, sorted; read at the first write that goes
    // through a target in place.
    std::optional<std::vector<FileId>> sourceIds_;
    bool workFolderTried_ = false;
    bool workFolderReady_ = false;
    std::string folderFinal_;  // the folder as the system names it, ending in a backslash
};
