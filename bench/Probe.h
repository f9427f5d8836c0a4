// The cost of single calls on the real main window, created in this process:
// one status text with its repaint, one progress position with its repaint,
// one log line, each through the window's own operations, beside the bare
// control messages they stand on, and the log filled in one piece.
#pragma once

#include <string>

namespace bench {

// n calls of each, on a window whose status texts name subfolders of
// `folder`; records "probe/<n>/<what>" in microseconds per call.
void Probe(const std::string& folder, int n);

// What Probe records, in the order the table lists them.
inline const char* const kProbeRows[] = {"status", "status-same-text", "status-message", "progress", "progress-message",
                                         "log",    "log-once"};

}  // namespace bench
