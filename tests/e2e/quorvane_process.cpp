#include "quorvane_process.h"

#include <gtest/gtest.h>

#include "BuildPath.h"

#ifndef QUORVANE_EXE
#error "QUORVANE_EXE must name the built Quorvane.exe"
#endif

namespace e2e {

std::string QuorvaneExePath() { return WindowsBuildPath(QUORVANE_EXE); }

QuorvaneProcess::QuorvaneProcess() {
    driver::SetFailureReporter([](const std::string& what) { ADD_FAILURE() << what; });
    SetStepTimeout(kStepTimeoutMs);
}

}  // namespace e2e
