// The real Quorvane.exe in a process of its own, driven by window messages
// as another program (or the shell) would drive it. Every wait has a time
// limit; the destructor ends a program that is still running. What goes
// wrong is handed to the failure reporter, which the tests make a test
// failure and the benchmark a fatal error.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace driver {

using FailureReporter = void (*)(const std::string& what);
// Replaces the reporter (by default a line on stderr).
void SetFailureReporter(FailureReporter reporter);
void ReportFailure(const std::string& what);

// Whether the shell gives this top-level window a taskbar button: visible,
// and either WS_EX_APPWINDOW, or unowned and neither a tool window nor a
// window that is never activated.
bool IsTaskbarEligible(HWND window);

std::string ClassOf(HWND window);
// The caption of a top-level window, as the taskbar reads it.
std::string CaptionOf(HWND window);

// Calls `done` every 20 ms until it returns true or `timeoutMs` pass; returns
// its last result.
template <class F>
bool WaitUntil(DWORD timeoutMs, F done) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    for (;;) {
        if (done()) return true;
        if (GetTickCount64() >= end) return done();
        Sleep(20);
    }
}

class ProgramProcess {
public:
    ProgramProcess() = default;
    ~ProgramProcess();
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    // Starts the program at `exe`; showCommand < 0 passes no show command at
    // all. Waits (up to startTimeoutMs) until its main window exists and the
    // program waits for input. On failure returns false and says why in *why.
    bool Start(const std::string& exe, int showCommand, DWORD startTimeoutMs, std::string* why);

    // The limit of one message sent to the program (a read of a long log
    // takes longer than a click).
    void SetStepTimeout(DWORD ms) { stepTimeoutMs_ = ms; }

    HANDLE Process() const { return process_.hProcess; }
    DWORD ProcessId() const { return process_.dwProcessId; }
    // The user-interface thread: the one that owns the main window.
    DWORD UiThreadId() const;
    HWND MainWindow() const { return main_; }
    // A control of the main window by its identifier: a child of the main
    // window or of GroupBox1.
    HWND Control(int id) const;

    // The program's top-level windows, in z-order.
    std::vector<HWND> TopLevelWindows() const;
    std::vector<HWND> TaskbarWindows() const;
    // The program's first top-level window of this class, or null.
    HWND FindTopLevel(const char* className) const;

    // WM_GETTEXT / WM_SETTEXT, marshalled by the system.
    std::string Text(HWND window) const;
    void SetText(HWND window, const std::string& text) const;
    // The same in UTF-16, for texts the ANSI code page cannot hold.
    std::wstring WideText(HWND window) const;
    void SetWideText(HWND window, const std::wstring& text) const;
    // SB_GETTEXT through a buffer in the program's memory, as ANSI or UTF-16.
    std::string PanelText(int panel) const;
    std::wstring WidePanelText(int panel) const;
    // SB_GETRECT of a status panel, in the status bar's client area.
    RECT PanelRect(int panel) const;
    int ProgressLow() const;
    int ProgressHigh() const;
    int ProgressPosition() const;

    // Presses a button without waiting for its handler.
    void Press(HWND button) const;
    // Returns once the program has handled every message sent to it before:
    // a WM_NULL sent to the main window is answered only after them.
    bool WaitIdle(DWORD timeoutMs) const;
    // Presses bIniciar and waits until its handler has returned.
    bool RunCopy(DWORD timeoutMs) const;

    bool WaitForExit(DWORD timeoutMs, DWORD* exitCode) const;
    // Ends the program at once if it is still running.
    void Terminate();

private:
    bool Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD_PTR* result) const;
    // Sends `message` with a buffer of `size` bytes in the program's memory
    // as its lParam, and copies what the control wrote there into `out`.
    bool SendWithRemoteBuffer(HWND window, UINT message, WPARAM wParam, void* out, SIZE_T size,
                              DWORD_PTR* result) const;
    template <class Char>
    std::basic_string<Char> ReadPanel(int panel, UINT lengthMessage, UINT textMessage) const;
    int ProgressQuery(UINT message, WPARAM wParam) const;

    PROCESS_INFORMATION process_{};
    HWND main_ = nullptr;
    DWORD stepTimeoutMs_ = 5000;
};

}  // namespace driver
