// A window manager (openbox) on the tests' own display, real clicks through
// the X server, and the setting that hands Quorvane.exe's windows to the
// window manager, for checks of focus and stacking as a user's desktop does
// them. What they start or set is undone when the objects go.
#pragma once

#include <windows.h>

#include <string>

namespace e2e {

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

// A folder of the test's where Linux programs leave the files by which they
// say they are done: Wine gives no handle to a Linux process it starts.
class LinuxPrograms {
public:
    explicit LinuxPrograms(const std::string& folder);
    // Runs a shell command line (no double quotes in it) that may name
    // files of the folder as `$here/NAME`.
    bool Run(const std::string& command) const;
    // Waits (within a time limit) for the file NAME of the folder; false
    // when it does not come.
    bool WaitForFile(const std::string& name, DWORD timeoutMs) const;
    // The same, and removes the file, for the next time it comes.
    bool TakeFile(const std::string& name, DWORD timeoutMs) const;
    bool Has(const std::string& name) const;
    bool Write(const std::string& name, const std::string& contents) const;
    const std::string& UnixFolder() const { return unixFolder_; }

private:
    std::string folder_;
    std::string unixFolder_;
};

// openbox, running on this display from Ready() until the object goes. A
// left click in a window focuses and raises it, as by default, and then
// tells the test it has done so.
class WindowManager {
public:
    explicit WindowManager(const LinuxPrograms& programs);
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    // Whether it has started (waiting for it within a time limit).
    bool Ready() const;
    // Waits (within a time limit) until it has handled a click in a window.
    bool ClickHandled() const;

private:
    const LinuxPrograms& programs_;
    bool started_ = false;
};

// Clicks the left button at `at` (screen coordinates) through the X server,
// as the user does (xdotool); true once the click has reached the server.
bool ClickAt(const LinuxPrograms& programs, POINT at);
// Presses and releases a key (an X key name: "Return") the same way, in the
// window that has the keyboard focus.
bool PressKey(const LinuxPrograms& programs, const std::string& key);

}  // namespace e2e
