// A window manager (openbox) on the tests' own display, and the setting that
// hands Quorvane.exe's windows to it, for checks of focus and stacking as a
// user's desktop does them. Both are undone when the objects go.
#pragma once

#include <windows.h>

#include <string>

namespace e2e {

// Runs a Linux program (a path on Wine's drive Z:, with its arguments) in
// `folder`; Wine gives no handle to such a process, so it must say itself,
// by a file it makes, when it is done.
bool StartLinuxProgram(const std::wstring& commandLine, const std::wstring& folder);

// Wine hands Quorvane.exe's windows to the window manager (the test prefix
// keeps them to itself), for the programs started while this lives.
class ManagedWindows {
public:
    ManagedWindows();
    ~ManagedWindows();
    ManagedWindows(const ManagedWindows&) = delete;
    ManagedWindows& operator=(const ManagedWindows&) = delete;
    bool Set() const { return set_; }

private:
    bool set_ = false;
};

// openbox with its default settings (a click raises the window clicked),
// running on this display from Ready() until the object goes.
class WindowManager {
public:
    // `folder`: an empty folder of the test's, for the files by which the
    // window manager says it has started and ended.
    explicit WindowManager(const std::string& folder);
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    // Whether it has started (waiting for it within a time limit).
    bool Ready() const;

private:
    std::string folder_;
    bool started_ = false;
};

// Clicks the left button at `at` and then moves the pointer to `after`, as
// the user does, through the X server (xdotool); true once the pointer is
// seen at `after`, which is after a window manager has handled the click
// (it holds the pointer until it has).
bool ClickThenMove(POINT at, POINT after);

}  // namespace e2e
