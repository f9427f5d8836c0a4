// The copy run on real files with a recording window, and the log lines it
// is expected to write.
#pragma once

#include <string>
#include <vector>

#include "FilesTest.h"
#include "RecordingWindow.h"
#include "CopyRun.h"
#include "RunTexts.h"

// The log lines and the counts as the run writes them (RunTexts.h).
inline std::string CopiedLine(const std::string& source, const std::string& target) {
    std::string line;
    runtext::CopiedLine(line, source, target);
    return line;
}

inline std::string ErrorLine(const std::string& source, const std::string& target, const std::string& text) {
    std::string line;
    runtext::ErrorLine(line, source, target, text);
    return line;
}

inline std::string CountsText(int copied, int failed) { return runtext::Counts(copied, failed); }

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
