// The copy run on real files with a recording window, and the log lines it
// is expected to write.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "FilesTest.h"
#include "RecordingWindow.h"
#include "CopyRun.h"
#include "ExpectedTexts.h"

// Checks what a run that went through shows and writes: the log `lines` in
// order, the counts of its copies and failures, status panel 1 at its end,
// and a tree that is `before` but for the files `written` (below the root,
// with their bytes).
void ExpectFinishedRun(const RecordingWindow& window, const std::vector<std::string>& lines, const Snapshot& before,
                       const Snapshot& after, const std::map<std::string, std::string>& written);

class CopyRunFilesTest : public FilesTest {
protected:
    // One whole run; `window` may be prepared (a hook, an earlier state).
    void Run(RecordingWindow& window) { RunCopy(window, fs); }
};

// A listed folder whose subfolders carry awkward names, and the line that
// each of them must give.
struct Expect {
    std::string name;      // the subfolder, as listed
    std::string target;    // the target path after the folder prefix, as logged
    const char* error;     // the system's text; null for a copy
    std::string written;   // the file that the copy really wrote, when not `target`
    std::string readFrom;  // the file whose bytes it holds, when not name\file name
};

struct NameCase {
    const char* what;
    std::string folder;                // the listed folder, below the tree's root
    std::vector<std::string> folders;  // its subfolders, made exactly as named
    std::string fileName;
    std::vector<std::string> files;  // made below the listed folder
    std::vector<Expect> lines;       // in the order of the listing
    bool trailingBackslash = false;  // in the folder text
};

// Builds the case in `tree`, runs the copy over it and checks the log, the
// counts and that only the expected targets were written.
// The run's copies go to `recorder` when one is given.
void CheckNameCase(TempTree& tree, FileOps& fs, const NameCase& row, CopyObserver* recorder = nullptr);
