// Fixture of the end-to-end tests: every program it starts is ended in
// TearDown, whatever the test did, so a failed test leaves no process behind.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ControlIds.h"
#include "quorvane_process.h"

namespace e2e {

class ProgramTest : public testing::Test {
protected:
    void TearDown() override {
        for (auto& program : programs_) program->Terminate();
        programs_.clear();
    }

    // Starts Quorvane.exe with a show command (negative: none); null, with a
    // failure recorded, when it does not come up.
    QuorvaneProcess* Launch(int showCommand = SW_SHOWNORMAL) {
        programs_.push_back(std::make_unique<QuorvaneProcess>());
        std::string why;
        if (!programs_.back()->Start(showCommand, &why)) {
            ADD_FAILURE() << "Quorvane.exe did not start: " << why;
            return nullptr;
        }
        return programs_.back().get();
    }

    static GUITHREADINFO GuiThreadInfo(const QuorvaneProcess& program) {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        if (!GetGUIThreadInfo(program.UiThreadId(), &info))
            ADD_FAILURE() << "GetGUIThreadInfo failed with " << GetLastError();
        return info;
    }

    // Waits (within a time limit) for the focus to reach `expected` and
    // returns where it is.
    static HWND FocusAfterWaiting(const QuorvaneProcess& program, HWND expected) {
        WaitUntil(kStepTimeoutMs, [&] { return GuiThreadInfo(program).hwndFocus == expected; });
        return GuiThreadInfo(program).hwndFocus;
    }

    static int Scaled(int pixelsAt96) {
        HDC screen = GetDC(nullptr);
        const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
        return MulDiv(pixelsAt96, dpi, 96);
    }

private:
    std::vector<std::unique_ptr<QuorvaneProcess>> programs_;
};

}  // namespace e2e
