#include "quorvane_process.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include "app/ControlIds.h"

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

bool IsTaskbarEligible(HWND window) {
    if (!(GetWindowLongPtrA(window, GWL_STYLE) & WS_VISIBLE)) return false;
    const LONG_PTR ex = GetWindowLongPtrA(window, GWL_EXSTYLE);
    if (ex & WS_EX_APPWINDOW) return true;
    if (ex & (WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE)) return false;
    return GetWindow(window, GW_OWNER) == nullptr;
}

std::string ClassOf(HWND window) {
    char name[256] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

std::string CaptionOf(HWND window) {
    char caption[512] = {};
    GetWindowTextA(window, caption, sizeof caption);
    return caption;
}

QuorvaneProcess::~QuorvaneProcess() {
    Terminate();
    if (process_.hThread) CloseHandle(process_.hThread);
    if (process_.hProcess) CloseHandle(process_.hProcess);
}

bool QuorvaneProcess::Start(int showCommand, std::string* why) {
    const std::string exe = QuorvaneExePath();
    std::string commandLine = "\"" + exe + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    if (showCommand >= 0) {
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = static_cast<WORD>(showCommand);
    }
    // Wine now and then fails a process start with an internal error of its
    // own; that says nothing about the program, so such a start is retried.
    for (int attempt = 1;; ++attempt) {
        if (CreateProcessA(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                           nullptr, &startup, &process_))
            break;
        const DWORD error = GetLastError();
        if (error != ERROR_INTERNAL_ERROR || attempt == 3) {
            *why = "CreateProcess(" + exe + ") failed with " + std::to_string(error);
            return false;
        }
        Sleep(200);
    }
    if (WaitForInputIdle(process_.hProcess, kStartTimeoutMs) != 0) {
        *why = "the program did not reach its message loop";
        return false;
    }
    const bool found = WaitUntil(kStartTimeoutMs, [&] {
        for (HWND window : TopLevelWindows())
            if (GetDlgItem(window, IDC_GROUPBOX1)) {
                main_ = window;
                return true;
            }
        return false;
    });
    if (!found) {
        *why = "no top-level window of the program holds GroupBox1";
        return false;
    }
    if (!WaitIdle(kStartTimeoutMs)) {
        *why = "the main window does not answer";
        return false;
    }
    return true;
}

DWORD QuorvaneProcess::UiThreadId() const { return GetWindowThreadProcessId(main_, nullptr); }

HWND QuorvaneProcess::Control(int id) const {
    if (HWND direct = GetDlgItem(main_, id)) return direct;
    return GetDlgItem(GetDlgItem(main_, IDC_GROUPBOX1), id);
}

std::vector<HWND> QuorvaneProcess::TopLevelWindows() const {
    struct Search {
        DWORD pid;
        std::vector<HWND> found;
    } search{process_.dwProcessId, {}};
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            DWORD pid = 0;
            GetWindowThreadProcessId(window, &pid);
            if (pid == s->pid) s->found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::vector<HWND> QuorvaneProcess::TaskbarWindows() const {
    std::vector<HWND> eligible;
    for (HWND window : TopLevelWindows())
        if (IsTaskbarEligible(window)) eligible.push_back(window);
    return eligible;
}

HWND QuorvaneProcess::FindTopLevel(const char* className) const {
    for (HWND window : TopLevelWindows())
        if (ClassOf(window) == className) return window;
    return nullptr;
}

std::string QuorvaneProcess::Text(HWND window) const {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, kStepTimeoutMs,
                             &length)) {
        ADD_FAILURE() << "WM_GETTEXTLENGTH got no answer";
        return {};
    }
    std::string text(length + 1, '\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXT, text.size(),
                             reinterpret_cast<LPARAM>(text.data()), SMTO_NORMAL, kStepTimeoutMs,
                             &copied)) {
        ADD_FAILURE() << "WM_GETTEXT got no answer";
        return {};
    }
    text.resize(copied);
    return text;
}

void QuorvaneProcess::SetText(HWND window, const std::string& text) const {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                             SMTO_NORMAL, kStepTimeoutMs, &result))
        ADD_FAILURE() << "WM_SETTEXT got no answer";
}

std::string QuorvaneProcess::PanelText(int panel) const {
    HWND statusBar = Control(IDC_BE);
    DWORD_PTR lengthAndType = 0;
    if (!SendMessageTimeoutA(statusBar, SB_GETTEXTLENGTHA, panel, 0, SMTO_NORMAL,
                             kStepTimeoutMs, &lengthAndType)) {
        ADD_FAILURE() << "SB_GETTEXTLENGTH got no answer";
        return {};
    }
    const SIZE_T size = LOWORD(lengthAndType) + 1;
    // The status bar writes through the pointer in its own process.
    void* remote = VirtualAllocEx(process_.hProcess, nullptr, size, MEM_COMMIT | MEM_RESERVE,
                                  PAGE_READWRITE);
    if (!remote) {
        ADD_FAILURE() << "VirtualAllocEx failed with " << GetLastError();
        return {};
    }
    std::string text(size, '\0');
    DWORD_PTR result = 0;
    SIZE_T read = 0;
    const bool ok = SendMessageTimeoutA(statusBar, SB_GETTEXTA, panel,
                                        reinterpret_cast<LPARAM>(remote), SMTO_NORMAL,
                                        kStepTimeoutMs, &result) &&
                    ReadProcessMemory(process_.hProcess, remote, text.data(), size, &read);
    VirtualFreeEx(process_.hProcess, remote, 0, MEM_RELEASE);
    if (!ok) {
        ADD_FAILURE() << "SB_GETTEXT of panel " << panel << " failed";
        return {};
    }
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
    return text;
}

RECT QuorvaneProcess::PanelRect(int panel) const {
    RECT rect{};
    void* remote = VirtualAllocEx(process_.hProcess, nullptr, sizeof rect, MEM_COMMIT | MEM_RESERVE,
                                  PAGE_READWRITE);
    if (!remote) {
        ADD_FAILURE() << "VirtualAllocEx failed with " << GetLastError();
        return rect;
    }
    DWORD_PTR result = 0;
    SIZE_T read = 0;
    const bool ok = SendMessageTimeoutA(Control(IDC_BE), SB_GETRECT, panel, reinterpret_cast<LPARAM>(remote),
                                        SMTO_NORMAL, kStepTimeoutMs, &result) &&
                    result != 0 && ReadProcessMemory(process_.hProcess, remote, &rect, sizeof rect, &read);
    VirtualFreeEx(process_.hProcess, remote, 0, MEM_RELEASE);
    if (!ok) ADD_FAILURE() << "SB_GETRECT of panel " << panel << " failed";
    return rect;
}

namespace {

int ProgressQuery(HWND bar, UINT message, WPARAM wParam) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(bar, message, wParam, 0, SMTO_NORMAL, kStepTimeoutMs, &result)) {
        ADD_FAILURE() << "the progress bar does not answer message " << message;
        return -12345;
    }
    return static_cast<int>(static_cast<LRESULT>(result));
}

}  // namespace

int QuorvaneProcess::ProgressLow() const { return ProgressQuery(Control(IDC_BP), PBM_GETRANGE, TRUE); }
int QuorvaneProcess::ProgressHigh() const { return ProgressQuery(Control(IDC_BP), PBM_GETRANGE, FALSE); }
int QuorvaneProcess::ProgressPosition() const { return ProgressQuery(Control(IDC_BP), PBM_GETPOS, 0); }

void QuorvaneProcess::Press(HWND button) const {
    // Sent, not posted: the program takes sent messages before posted ones,
    // so a posted click could still wait in the queue when WaitIdle's WM_NULL
    // has already been answered. Sent messages are handled in order.
    if (!SendNotifyMessageA(button, BM_CLICK, 0, 0))
        ADD_FAILURE() << "BM_CLICK could not be sent: " << GetLastError();
}

bool QuorvaneProcess::WaitIdle(DWORD timeoutMs) const {
    DWORD_PTR result = 0;
    return SendMessageTimeoutA(main_, WM_NULL, 0, 0, SMTO_NORMAL, timeoutMs, &result) != 0;
}

bool QuorvaneProcess::RunCopy(DWORD timeoutMs) const {
    Press(Control(IDC_BINICIAR));
    return WaitIdle(timeoutMs);
}

bool QuorvaneProcess::WaitForExit(DWORD timeoutMs, DWORD* exitCode) const {
    if (WaitForSingleObject(process_.hProcess, timeoutMs) != WAIT_OBJECT_0) return false;
    return GetExitCodeProcess(process_.hProcess, exitCode) != 0;
}

void QuorvaneProcess::Terminate() {
    if (process_.hProcess && WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_.hProcess, 99);
        WaitForSingleObject(process_.hProcess, kStepTimeoutMs);
    }
}

}  // namespace e2e
