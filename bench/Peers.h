// What the run through the window is measured against: the copy run with a
// window that does nothing, a bare CopyFileA loop, the loop a user would
// write for cmd, and the listing beside a bare enumeration.
#pragma once

#include <cstddef>
#include <string>

#include "Listing.h"

namespace bench {

inline const std::string kFileName = "acta.pdf";
inline const std::string kExtension = ".pdf";

NameList Names(const std::string& folder);
void DeleteTargets(const std::string& folder, const NameList& names);

// The copy run with a window that shows nothing; under Wine with the Linux
// form of paths (WinePaths.h) unless `winePaths` is false. Fails when any
// copy fails.
double TimeNullRun(const std::string& folder, bool winePaths = true);
// Fails when any copy fails: every tree holds the file in every subfolder.
double TimeBareLoop(const std::string& folder, const NameList& names);
// What the run does to the files, bare: each file copied to a temporary in a
// hidden folder of its own inside the listed folder, then renamed onto the
// target (replacing it when `replacing`, as the run does a target that the
// listing showed; onto a new name otherwise).
double TimeTemporaryLoop(const std::string& folder, const NameList& names, bool replacing);
// The same through the program's own file operations, with the exact
// (extended-length, wide) paths the run hands the system, in the same form
// (under Wine the Linux one where the run takes it: the folder listed, the
// temporaries' folder made through them), and, when `identify`, the run's
// look at each target before its copy, whose creation time the rename sets.
double TimeExactTemporaryLoop(const std::string& folder, const NameList& names, bool identify);
// What each step of a replace costs, per copy, in microseconds, on the
// run's paths: KEY/identify (the look at the target), KEY/temporary (the
// copy to the temporary), KEY/rename (onto the target, by handle) and
// KEY/inplace (the system's copy onto the target). Then the look call by
// call as Identify makes them: KEY/open, KEY/standard (FileStandardInfo),
// KEY/finalpath (GetFinalPathNameByHandleW, as opened), KEY/security
// (GetKernelObjectSecurity), KEY/times (GetFileTime), KEY/close, beside
// the calls it avoids: KEY/information (GetFileInformationByHandle),
// KEY/securityinfo (GetSecurityInfo), KEY/normalized (the normalized final
// path). And the rename call by call as MoveReplacing makes it:
// KEY/rename-open, KEY/rename-time (SetFileTime), KEY/rename-call
// (SetFileInformationByHandle with FileRenameInfo), KEY/rename-close.
// KEY/linuxform is 1 when the targets' paths took Wine's Linux form.
void TimeParts(const std::string& key, const std::string& folder, const NameList& names);
// One null-window run with each file operation it calls timed, recorded as
// KEY/run (seconds), KEY/CALL (seconds in all) and KEY/CALL/calls.
void TimeRunCalls(const std::string& key, const std::string& folder);
inline const char* const kRunCalls[] = {
    "ListEntries",   "IsDevice",         "Attributes",           "CopyReplacing", "CopyToNewFile", "MoveReplacing",
    "MoveToNewName", "Identify",         "RemoveFile",           "FoldedName",    "FileIdOf",      "StampOf",
    "MakeEmptyFile", "RemoveIfSameFile", "SameNameIgnoringCase", "ErrorText"};
// A "for /d ... copy /y" batch file, written to `batch`, run by cmd.
double TimeCmdLoop(const std::string& batch, const std::string& folder);
double TimeListing(const std::string& folder, std::size_t& count);
double TimeEnumeration(const std::string& folder, std::size_t& count);

}  // namespace bench
