// The whole run through the real main window of Quorvane.exe, driven from
// this process: the time from the click until the handler has returned, the
// program's memory, and what the window shows afterwards.
#pragma once

#include <cstddef>
#include <string>

namespace bench {

struct WindowRun {
    double seconds = 0;
    double idle = 0;    // working set before the click, bytes
    double peakWs = 0;  // peak working set beyond idle
    double peakPf = 0;  // peak private bytes beyond idle
    std::size_t lines = 0;
    std::size_t copiedLines = 0;
    std::string panel0;
    std::string panel1;
};

WindowRun TimeWindowRun(const std::string& exe, const std::string& folder);
// Fails unless the run copied all n subfolders and shows so.
void CheckWindowRun(const WindowRun& run, std::size_t n, const std::string& where);
void RecordWindowRun(const std::string& key, const WindowRun& run);

}  // namespace bench
