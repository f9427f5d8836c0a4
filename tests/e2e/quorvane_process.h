// The real Quorvane.exe of this build in a process of its own, driven by the
// program driver that the benchmark shares; what goes wrong in the driver
// becomes a test failure.
#pragma once

#include <windows.h>

#include <string>

#include "ProgramDriver.h"

namespace e2e {

// Time limits. A run over a handful of folders takes well under a second.
constexpr DWORD kStartTimeoutMs = 20000;
constexpr DWORD kRunTimeoutMs = 60000;
constexpr DWORD kStepTimeoutMs = 5000;

using driver::CaptionOf;
using driver::ClassOf;
using driver::IsTaskbarEligible;
using driver::WaitUntil;

// Where the build put Quorvane.exe, as a Windows path.
std::string QuorvaneExePath();

class QuorvaneProcess : public driver::ProgramProcess {
public:
    QuorvaneProcess();
    // Starts this build's Quorvane.exe; showCommand < 0 passes no show
    // command at all.
    bool Start(int showCommand, std::string* why) {
        return ProgramProcess::Start(QuorvaneExePath(), showCommand, kStartTimeoutMs, why);
    }
    bool RunCopy(DWORD timeoutMs = kRunTimeoutMs) const { return ProgramProcess::RunCopy(timeoutMs); }
};

}  // namespace e2e
