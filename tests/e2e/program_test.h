// Fixture of the end-to-end tests: every program it starts is ended in
// TearDown, whatever the test did, so a failed test leaves no process behind.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ControlIds.h"
#include "LogPixels.h"
#include "quorvane_process.h"

namespace e2e {

class ProgramTest : public testing::Test {
protected:
    void TearDown() override {
        for (auto& program : programs_) program->Terminate();
        programs_.clear();
    }

    // Starts Quorvane.exe with a show command (negative: none), at `dpi`
    // pixels per inch when given; null, with a failure recorded, when it
    // does not come up.
    QuorvaneProcess* Launch(int showCommand = SW_SHOWNORMAL, DWORD dpi = 0) {
        programs_.push_back(std::make_unique<QuorvaneProcess>());
        std::string why;
        bool started = false;
        {
            std::optional<LogPixels> pixels;
            if (dpi != 0) pixels.emplace(dpi);
            started = programs_.back()->Start(showCommand, &why);
        }
        if (!started) {
            ADD_FAILURE() << "Quorvane.exe did not start: " << why;
            return nullptr;
        }
        return programs_.back().get();
    }

    // Starts Quorvane.exe (at `dpi` pixels per inch when given), types the
    // folder and the file name and runs the copy, the pointer away from the
    // window (no tooltip, no hot tracking); null, with a failure recorded,
    // when a step fails.
    QuorvaneProcess* LaunchAndRun(const std::string& folder, const std::string& fileName,
                                  int showCommand = SW_SHOWNORMAL, DWORD dpi = 0) {
        QuorvaneProcess* program = Launch(showCommand, dpi);
        if (!program) return nullptr;
        SetCursorPos(0, 0);
        return TypeAndRun(*program, folder, fileName) ? program : nullptr;
    }

    // Types the folder and the file name into their fields and runs the
    // copy; false, with a failure recorded, when the run does not end in
    // time.
    static bool TypeAndRun(const QuorvaneProcess& program, const std::string& folder, const std::string& fileName) {
        program.SetText(program.Control(IDC_TXTCARPETA), folder);
        program.SetText(program.Control(IDC_TXTNOMBREFICHERO), fileName);
        if (program.RunCopy()) return true;
        ADD_FAILURE() << "the run did not end in time";
        return false;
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
