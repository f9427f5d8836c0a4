// libFuzzer target over the subfolder listing, the copy run and the path
// rules, on the in-memory file system: random trees (folders and files with
// attribute bits, folders that refuse to be entered or listed, copies that
// fail), random folder texts and file-name texts, with and without a
// double-byte code page.
//
// What must hold for every input:
// - nothing crashes, hangs or raises anything but the progress bar's refusal
//   of an empty range;
// - the listing gives the visible subfolders of the folder it leaves current,
//   in CompareNoCase order, the first enumerated of names that differ only in
//   letter case, and every name that holds '?';
// - names are handed out now and then as a conversion would render them,
//   with a backslash, a slash, a colon, '?' or '*' in them; such a name is
//   never copied, only logged with the text for an invalid name;
// - names with trailing dots and blanks and names of devices (nul, com1,
//   conin$, ...) are handed out too; a copy whose source or target the
//   system takes for a device is never made, only logged with the text for
//   an invalid name;
// - the run logs one line per name, and its two counts add up to the names;
// - every line's source path is the folder prefix, the name, a backslash and
//   the file-name text, and its target path the prefix, the name and the
//   extension;
// - what the system is handed is exact: the listed folder in extended-length
//   form, the name as listed and the extension without its trailing dots
//   and blanks; every target lies directly in the listed folder;
// - copies break part-way, renames and copies onto a name fail (for good or
//   for some attempts), temporaries cannot be made, folders take no writes,
//   and targets of every kind stand beside the subfolders: plain, stored in
//   another letter case, symbolic links (to a file or to nothing, listed as
//   reparse points or not), names of a file with other names, files with
//   other rights, held by another program, read-only or hidden. After every
//   copy its target is either what it was or a whole copy of its source,
//   and only the ways in place (the system's own copy) may leave what that
//   copy always left; a target that stood keeps its stored name, a link
//   stays the link it was and leads where it led, its links and its rights
//   stay, every name of a file shows the same bytes, and a new target has
//   the rights a new file in the listed folder gets. The system's own copy
//   is used for the ways in place alone, and no temporary is left in the
//   run's folder;
// - folders of the run's name stand in folders: stopped runs' (the file they
//   held with the run's mark, temporaries, a user's own file, a temporary
//   that cannot be removed), live runs' (their file held), and ones without
//   the mark, which are no run's. After the run no folder of the run is
//   left; in the listed folder a stopped run's temporaries are gone, its
//   held file with them unless a temporary stays, and its folder once
//   empty, while every other file stays as it was;
// - no folder changes its entries but the listed folder, the runs' folders
//   in it, and a folder that a target's link leads into;
// - the prefix, the extension and the last name agree with the plain
//   versions written here (PlainPathRules);
// - no file but a target of a copy (or the file its link leads to, or
//   another name of its file) changes, and none disappears but what a
//   stopped run left.
//
// The target's parts: ScenarioGenerator draws the tree and the texts from
// the input; PlainPathRules and ExpectedRun are the model, what the rules
// and the run should give; ListingChecks, CheckingWindow, CheckingFileOps
// and RunChecks are the oracle, which holds the program to it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ListingChecks.h"
#include "MemFileSystem.h"
#include "RunChecks.h"
#include "ScenarioGenerator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Two file systems built alike: one for the listing on its own, one for
    // the run, which lists again from the same starting point, sorting by
    // keys; both must give the same names.
    MemFileSystem listingFs;
    const fuzz::Scenario s = fuzz::DrawScenario(data, size, listingFs);
    fuzz::CheckTextRules(s.folderText, listingFs, s.dbcs);
    fuzz::CheckTextRules(s.fileName, listingFs, s.dbcs);
    NameList names;
    std::string listed;
    fuzz::CheckListing(s, listingFs, names, listed);

    MemFileSystem runFs;
    fuzz::DrawScenario(data, size, runFs);
    runFs.UseSortKeys();
    fuzz::CheckRun(s, runFs, names, listed);
    return 0;
}
