#include "quorvane_process.h"

#include <gtest/gtest.h>

#ifndef QUORVANE_EXE
#error "QUORVANE_EXE must name the built Quorvane.exe"
#endif

namespace e2e {

std::string QuorvaneExePath() {
    std::string path = QUORVANE_EXE;
    // A Unix path from a cross build reaches Windows programs under Wine
    // through the drive that maps the Unix root.
    if (!path.empty() && path[0] == '/') path = "Z:" + path;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

QuorvaneProcess::QuorvaneProcess() {
    driver::SetFailureReporter([](const std::string& what) { ADD_FAILURE() << what; });
    SetStepTimeout(kStepTimeoutMs);
}

}  // namespace e2e
