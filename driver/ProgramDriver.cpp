/*
 * Starts a program and drives it from outside through window messages: it reads and sets texts,
 * reads status-bar panels and progress values, presses buttons and waits for answers. Start has to
 * succeed first, because it fills in the process handle and the main window that the other methods
 * share. Send bounds each wait with the step timeout and hands a failure to the replaceable
 * reporter. A read that fails gives an empty value or a marker number, so the report is what
 * explains it. The destructor ends a program that still runs.
 */
#include "ProgramDriver.h"

#include <commctrl.h>

#include <cstdio>

#include "ControlIds.h"

namespace driver {

namespace {

void ReportOnStderr(const std::string& what) { std::fprintf(stderr, "driver: %s\n", what.c_str()); }

FailureReporter g_reporter = ReportOnStderr;

}  // namespace

// A null reporter brings the stderr one back, so g_reporter always holds something and
// ReportFailure calls it without a check.
void SetFailureReporter(FailureReporter reporter) { g_reporter = reporter ? reporter : ReportOnStderr; }
void ReportFailure(const std::string& what) { g_reporter(what); }

// The order of the tests decides: a hidden window is out whatever its other styles, then
// WS_EX_APPWINDOW wins over a tool style or an owner. An owned dialog therefore counts only with
// WS_EX_APPWINDOW.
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

// For another process's window GetWindowText reads the caption the system keeps and sends no
// message, so a hung program cannot block it. The text of a control needs Text instead. A caption
// is cut at 511 characters.
std::string CaptionOf(HWND window) {
    char caption[512] = {};
    GetWindowTextA(window, caption, sizeof caption);
    return caption;
}

ProgramProcess::~ProgramProcess() {
    // Needs the process handle, so it comes before the handles are closed.
    Terminate();
    if (process_.hThread) CloseHandle(process_.hThread);
    if (process_.hProcess) CloseHandle(process_.hProcess);
}

// A negative showCommand leaves the show state to the program's default. `why` is written on each
// failure and must not be null. A failure after the process was created leaves it running until
// Terminate or the destructor. The three waits are each given the whole startTimeoutMs, so they
// can add up to about three times that.
bool ProgramProcess::Start(const std::string& exe, int showCommand, DWORD startTimeoutMs, std::string* why) {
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
        if (CreateProcessA(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                           &process_))
            break;
        const DWORD error = GetLastError();
        // Any other error, or the third internal error, ends the loop; there are thus at most two
        // pauses, 400 ms in all.
        if (error != ERROR_INTERNAL_ERROR || attempt == 3) {
            *why = "CreateProcess(" + exe + ") failed with " + std::to_string(error);
            return false;
        }
        Sleep(200);
    }
    if (WaitForInputIdle(process_.hProcess, startTimeoutMs) != 0) {
        *why = "the program did not reach its message loop";
        return false;
    }
    // An idle message loop does not prove that the main window exists yet, so the windows are
    // polled. The one with the group box as a direct child is the main window; other top-level
    // windows of the process are passed over.
    const bool found = WaitUntil(startTimeoutMs, [&] {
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
    if (!WaitIdle(startTimeoutMs)) {
        *why = "the main window does not answer";
        return false;
    }
    return true;
}

DWORD ProgramProcess::UiThreadId() const { return GetWindowThreadProcessId(main_, nullptr); }

// GetDlgItem sees direct children only, hence the second search inside the group box. Null when
// the control is in neither place.
HWND ProgramProcess::Control(int id) const {
    if (HWND direct = GetDlgItem(main_, id)) return direct;
    return GetDlgItem(GetDlgItem(main_, IDC_GROUPBOX1), id);
}

std::vector<HWND> ProgramProcess::TopLevelWindows() const {
    struct Search {
        DWORD pid;
        std::vector<HWND> found;
    } search{process_.dwProcessId, {}};
    // The callback must be a plain function pointer, so the lambda captures nothing and gets the
    // search through the LPARAM. TRUE keeps the enumeration going; hidden windows are collected
    // too.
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

std::vector<HWND> ProgramProcess::TaskbarWindows() const {
    std::vector<HWND> eligible;
    for (HWND window : TopLevelWindows())
        if (IsTaskbarEligible(window)) eligible.push_back(window);
    return eligible;
}

HWND ProgramProcess::FindTopLevel(const char* className) const {
    for (HWND window : TopLevelWindows())
        if (ClassOf(window) == className) return window;
    return nullptr;
}

// The system carries buffers across processes only for its standard messages, such as WM_GETTEXT.
// A control's own message with a pointer, such as SB_GETTEXT, must go through
// SendWithRemoteBuffer.
bool ProgramProcess::Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD_PTR* result) const {
    if (SendMessageTimeoutA(window, message, wParam, lParam, SMTO_NORMAL, stepTimeoutMs_, result)) return true;
    ReportFailure("message " + std::to_string(message) + " got no answer within " + std::to_string(stepTimeoutMs_) +
                  " ms");
    return false;
}

std::string ProgramProcess::Text(HWND window) const {
    DWORD_PTR length = 0;
    if (!Send(window, WM_GETTEXTLENGTH, 0, 0, &length)) return {};
    // One more for the terminating null: "abc" gives length 3 and a buffer of 4. The reported
    // length may exceed the real one, so the text is cut afterwards to what was copied.
    std::string text(length + 1, '\0');
    DWORD_PTR copied = 0;
    if (!Send(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), &copied)) return {};
    text.resize(copied);
    return text;
}

// Uses the W calls directly, since Send is the ANSI call and would lose characters outside the
// code page.
std::wstring ProgramProcess::WideText(HWND window) const {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, stepTimeoutMs_, &length)) {
        ReportFailure("WM_GETTEXTLENGTH got no answer");
        return {};
    }
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_NORMAL,
                             stepTimeoutMs_, &copied)) {
        ReportFailure("WM_GETTEXT got no answer");
        return {};
    }
    text.resize(copied);
    return text;
}

void ProgramProcess::SetWideText(HWND window, const std::wstring& text) const {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_NORMAL, stepTimeoutMs_,
                             &result))
        ReportFailure("WM_SETTEXT got no answer");
}

void ProgramProcess::SetText(HWND window, const std::string& text) const {
    DWORD_PTR result = 0;
    Send(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), &result);
}

bool ProgramProcess::SendWithRemoteBuffer(HWND window, UINT message, WPARAM wParam, void* out, SIZE_T size,
                                          DWORD_PTR* result) const {
    // The control writes through the pointer in its own process.
    void* remote = VirtualAllocEx(process_.hProcess, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!remote) {
        ReportFailure("VirtualAllocEx failed with " + std::to_string(GetLastError()));
        return false;
    }
    SIZE_T read = 0;
    // Memory is read back only after an answered message. All `size` bytes are copied, however few
    // the control wrote, so `out` must have room for them.
    const bool ok = Send(window, message, wParam, reinterpret_cast<LPARAM>(remote), result) &&
                    ReadProcessMemory(process_.hProcess, remote, out, size, &read);
    VirtualFreeEx(process_.hProcess, remote, 0, MEM_RELEASE);
    if (!ok) ReportFailure("message " + std::to_string(message) + " with a buffer in the program failed");
    return ok;
}

template <class Char>
std::basic_string<Char> ProgramProcess::ReadPanel(int panel, UINT lengthMessage, UINT textMessage) const {
    HWND statusBar = Control(IDC_BE);
    DWORD_PTR lengthAndType = 0;
    if (!Send(statusBar, lengthMessage, static_cast<WPARAM>(panel), 0, &lengthAndType)) return {};
    // The low word is the length in characters, the high word the drawing type. The buffer size is
    // passed on in bytes: five wide characters make 6 * 2 = 12.
    std::basic_string<Char> text(LOWORD(lengthAndType) + 1, Char{});
    DWORD_PTR result = 0;
    if (!SendWithRemoteBuffer(statusBar, textMessage, static_cast<WPARAM>(panel), text.data(),
                              text.size() * sizeof(Char), &result))
        return {};
    text.resize(std::char_traits<Char>::length(text.c_str()));
    return text;
}

std::string ProgramProcess::PanelText(int panel) const {
    return ReadPanel<char>(panel, SB_GETTEXTLENGTHA, SB_GETTEXTA);
}

std::wstring ProgramProcess::WidePanelText(int panel) const {
    return ReadPanel<wchar_t>(panel, SB_GETTEXTLENGTHW, SB_GETTEXTW);
}

RECT ProgramProcess::PanelRect(int panel) const {
    RECT rect{};
    DWORD_PTR result = 0;
    // The message can be answered and still fail, which SB_GETRECT shows by a result of 0. A
    // message without an answer has already been reported by the helper.
    if (SendWithRemoteBuffer(Control(IDC_BE), SB_GETRECT, static_cast<WPARAM>(panel), &rect, sizeof rect, &result) &&
        result == 0)
        ReportFailure("SB_GETRECT of panel " + std::to_string(panel) + " failed");
    return rect;
}

int ProgramProcess::ProgressQuery(UINT message, WPARAM wParam) const {
    DWORD_PTR result = 0;
    if (!Send(Control(IDC_BP), message, wParam, 0, &result)) return -12345;
    // Through the signed LRESULT, so that a negative position or limit keeps its sign.
    return static_cast<int>(static_cast<LRESULT>(result));
}

// With PBM_GETRANGE, TRUE asks for the low limit and FALSE for the high one.
int ProgramProcess::ProgressLow() const { return ProgressQuery(PBM_GETRANGE, TRUE); }
int ProgramProcess::ProgressHigh() const { return ProgressQuery(PBM_GETRANGE, FALSE); }
int ProgramProcess::ProgressPosition() const { return ProgressQuery(PBM_GETPOS, 0); }

void ProgramProcess::Press(HWND button) const {
    // Sent, not posted: the program takes sent messages before posted ones,
    // so a posted click could still wait in the queue when WaitIdle's WM_NULL
    // has already been answered. Sent messages are handled in order.
    if (!SendNotifyMessageA(button, BM_CLICK, 0, 0))
        ReportFailure("BM_CLICK could not be sent: " + std::to_string(GetLastError()));
}

// Any answer to WM_NULL shows that the window's thread is taking messages again. A timeout is
// returned without a report, unlike in Send.
bool ProgramProcess::WaitIdle(DWORD timeoutMs) const {
    DWORD_PTR result = 0;
    return SendMessageTimeoutA(main_, WM_NULL, 0, 0, SMTO_NORMAL, timeoutMs, &result) != 0;
}

// Press returns at once. The WM_NULL waits behind the click, so true means that the click's
// handler has returned, unless that handler takes messages itself while it runs.
bool ProgramProcess::RunCopy(DWORD timeoutMs) const {
    Press(Control(IDC_BINICIAR));
    return WaitIdle(timeoutMs);
}

// False covers both a program still running and an exit code that could not be read.
bool ProgramProcess::WaitForExit(DWORD timeoutMs, DWORD* exitCode) const {
    if (WaitForSingleObject(process_.hProcess, timeoutMs) != WAIT_OBJECT_0) return false;
    return GetExitCodeProcess(process_.hProcess, exitCode) != 0;
}

void ProgramProcess::Terminate() {
    // WAIT_TIMEOUT on a zero wait means still running, so a program that has ended keeps its own
    // exit code and a second call does nothing.
    if (process_.hProcess && WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_.hProcess, 99);
        // TerminateProcess returns before the process is gone; this waits up to five seconds for
        // its end.
        WaitForSingleObject(process_.hProcess, 5000);
    }
}

}  // namespace driver
