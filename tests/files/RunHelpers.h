// The copy run on real files with a recording window, and the log lines it
// is expected to write.
#pragma once

#include <string>

#include "FilesTest.h"
#include "RecordingWindow.h"
#include "copy/CopyRun.h"

inline std::string CopiedLine(const std::string& source, const std::string& target) {
    return "Copiado: " + source + " -> " + target;
}

inline std::string ErrorLine(const std::string& source, const std::string& target, const std::string& text) {
    return "Error: " + source + " -> " + target + "<--> " + text;
}

inline std::string CountsText(int copied, int failed) {
    return "OK: " + std::to_string(copied) + " | E: " + std::to_string(failed);
}

class CopyRunFilesTest : public FilesTest {
protected:
    // One whole run; `window` may be prepared (a hook, an earlier state).
    void Run(RecordingWindow& window) { RunCopy(window, fs); }
};
