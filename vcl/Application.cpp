#include "Application.h"

#include <commctrl.h>
#include <objbase.h>

#include <utility>

#include "AnsiText.h"
#include "Exceptions.h"
#include "Forms.h"
#include "StartupError.h"
#include "SystemFunction.h"
#include "Text.h"

namespace vcl {

TApplication* Application = nullptr;

namespace {

int DefaultShowBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT flags) {
    return MessageBoxW(owner, text, caption, flags);
}

BOOL CALLBACK CollectEnabled(HWND hwnd, LPARAM param) {
    if (IsWindowVisible(hwnd) && IsWindowEnabled(hwnd)) reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
    return TRUE;
}

// The program's windows disabled while an error box is up. They are enabled
// again as soon as the box begins to go away, while it still exists: a box
// that hides or is destroyed while its owner is disabled hands the
// activation to another program's window, and from the background the
// program cannot take it back.
class BoxModality {
public:
    BoxModality(HWND owner, std::vector<HWND> windows) : owner_(owner), windows_(std::move(windows)), outer_(current_) {
        for (HWND hwnd : windows_) EnableWindow(hwnd, FALSE);
        current_ = this;
        hook_ = SetWindowsHookExW(WH_CALLWNDPROC, Watch, nullptr, GetCurrentThreadId());
    }
    ~BoxModality() {
        if (hook_) UnhookWindowsHookEx(hook_);
        current_ = outer_;
        Restore();
    }
    BoxModality(const BoxModality&) = delete;
    BoxModality& operator=(const BoxModality&) = delete;

private:
    void Restore() {
        if (restored_) return;
        restored_ = true;
        for (HWND hwnd : windows_)
            if (IsWindow(hwnd)) EnableWindow(hwnd, TRUE);
    }
    // The box: a dialog window owned by the box's owner.
    bool IsBox(HWND hwnd) const {
        if (GetWindow(hwnd, GW_OWNER) != owner_) return false;
        wchar_t name[16] = L"";
        return GetClassNameW(hwnd, name, 16) && lstrcmpW(name, L"#32770") == 0;
    }
    // Sees each message sent on this thread before its window does.
    static LRESULT CALLBACK Watch(int code, WPARAM wParam, LPARAM lParam) {
        if (code == HC_ACTION && current_) {
            const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
            const bool hiding = call->message == WM_WINDOWPOSCHANGING &&
                                (reinterpret_cast<const WINDOWPOS*>(call->lParam)->flags & SWP_HIDEWINDOW) &&
                                IsWindowVisible(call->hwnd);
            if ((hiding || call->message == WM_DESTROY) && current_->IsBox(call->hwnd)) current_->Restore();
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    HWND owner_;
    std::vector<HWND> windows_;
    BoxModality* outer_;
    HHOOK hook_ = nullptr;
    bool restored_ = false;
    static BoxModality* current_;
};

BoxModality* BoxModality::current_ = nullptr;

}  // namespace

ShowBoxFunc ShowBox = DefaultShowBox;

void RestrictDllSearch() {
    // Resolved at run time: older systems lack it, and then the safe search
    // mode of the system is all there is.
    const auto set = SystemFunction<BOOL(WINAPI*)(DWORD)>(L"kernel32.dll", "SetDefaultDllDirectories");
    if (set) set(LOAD_LIBRARY_SEARCH_SYSTEM32);
    SetDllDirectoryW(L"");
}

namespace {

// COM on the user-interface thread for the shell functions (ShellExecuteA),
// apartment-threaded as they expect, for as long as the program runs.
class ComApartment {
public:
    ComApartment()
        : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
    ~ComApartment() {
        if (initialised_) CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    bool initialised_;
};

}  // namespace

int StartProgram(TApplication& app, const char* utf8Title, void (*createForms)(TApplication&)) {
    const ComApartment com;
    app.Initialize();
    app.SetTitle(utf8Title);
    {
        ExceptionSite site;
        try {
            createForms(app);
        } catch (const Exception& e) {
            ShowStartupError(e.ClassName(), e.Message(), site.Address());
            return 1;
        } catch (const std::exception& e) {
            ShowStartupError("Exception", e.what(), site.Address());
            return 1;
        }
    }
    app.Run();
    app.DestroyForms();
    return 0;
}

// ---- TApplication

TApplication::TApplication() {
    Application = this;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    icon_ = static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                          GetSystemMetrics(SM_CYICON), 0));
    smallIcon_ = static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                               GetSystemMetrics(SM_CYSMICON), 0));
    if (!icon_) icon_ = LoadIconA(nullptr, IDI_APPLICATION);
    if (!smallIcon_) smallIcon_ = icon_;

    WNDCLASSEXW wc{};
    wc.hInstance = instance;
    wc.hIcon = icon_;
    wc.hIconSm = smallIcon_;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = L"TApplication";
    RegisterOwnClass(wc);
    // A window of no size that carries the program's taskbar entry and owns
    // every form.
    handle_ = CreateWindowExW(0, L"TApplication", L"",
                              WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                              GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0, nullptr,
                              nullptr, instance, CreationParameter());
    SetWindowPos(handle_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Set on the window too: other programs read a taskbar entry's icon so.
    SendMessageW(handle_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
    SendMessageW(handle_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_));
}

TApplication::~TApplication() {
    DestroyForms();
    if (handle_) DestroyWindow(handle_);
    if (Application == this) Application = nullptr;
}

void TApplication::Initialize() {
    INITCOMMONCONTROLSEX icc{sizeof(icc),
                             ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);
}

void TApplication::SetTitle(const std::string& utf8Title) {
    title_ = FromUtf8(utf8Title);
    SetWindowTextW(handle_, title_.c_str());
}

void TApplication::AddForm(std::unique_ptr<TForm> form) {
    if (!mainForm_) mainForm_ = form.get();
    forms_.push_back(std::move(form));
}

void TApplication::DestroyForms() {
    while (!forms_.empty()) {
        if (forms_.back().get() == mainForm_) mainForm_ = nullptr;
        forms_.pop_back();
    }
}

void TApplication::Run() {
    if (!mainForm_) return;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    GetStartupInfoW(&startup);
    const int command = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : SW_SHOWNORMAL;
    if (command == SW_SHOWMINNOACTIVE) {
        // Only the taskbar entry, until the user restores the application.
        minimized_ = true;
        ShowWindow(handle_, SW_SHOWMINNOACTIVE);
    } else {
        ShowWindow(handle_, SW_SHOWNA);
        mainForm_->Show(command == SW_SHOWMAXIMIZED ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    }
    MSG msg;
    for (;;) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0 || got == -1) break;
        try {
            HandleMessage(msg);
        } catch (...) {
            HandleException();
        }
    }
}

void TApplication::ProcessMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        try {
            HandleMessage(msg);
        } catch (...) {
            HandleException();
        }
    }
}

void TApplication::HandleMessage(MSG& msg) {
    if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST && msg.hwnd) {
        HWND root = GetAncestor(msg.hwnd, GA_ROOT);
        for (const auto& form : forms_)
            if (form->Handle() == root && form->HandleDialogKey(msg)) return;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

void TApplication::Terminate() { PostQuitMessage(0); }

void TApplication::Minimize() {
    if (minimized_) return;
    minimized_ = true;
    if (mainForm_) ShowWindow(mainForm_->Handle(), SW_HIDE);
    ShowWindow(handle_, SW_MINIMIZE);
}

void TApplication::Restore() {
    if (!minimized_) return;
    minimized_ = false;
    ShowWindow(handle_, SW_RESTORE);
    // SW_SHOW keeps a maximised window maximised.
    if (mainForm_) mainForm_->Show(SW_SHOW);
}

void TApplication::HandleException() {
    if (HWND capture = GetCapture()) SendMessageW(capture, WM_CANCELMODE, 0, 0);
    try {
        throw;
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        ShowException(e);
    } catch (const std::exception& e) {
        ShowException(Exception(e.what()));
    } catch (...) {
        ShowException(Exception(""));
    }
}

HWND TApplication::BoxOwner(HWND active) const {
    // A window manager stacks a window above the one it belongs to, but
    // raises whichever of two windows of one owner is clicked: owned by the
    // hidden window like the forms, the box would go behind a clicked form.
    // So it belongs to the window in front of which it must stay; with no
    // form on the screen (the program minimised), to the hidden window.
    if (active && active != handle_ && IsWindowVisible(active)) return active;
    if (mainForm_ && !minimized_ && IsWindowVisible(mainForm_->Handle())) return mainForm_->Handle();
    return handle_;
}

void TApplication::ShowException(const Exception& error) {
    const std::wstring text = rtl::WideFromAnsi(WithClosingPeriod(error.Message()));
    // Modal for the whole program: exactly the windows enabled now are
    // enabled again afterwards, and the active one is activated.
    std::vector<HWND> enabled;
    EnumThreadWindows(GetCurrentThreadId(), CollectEnabled, reinterpret_cast<LPARAM>(&enabled));
    HWND active = GetActiveWindow();
    const HWND owner = BoxOwner(active);
    {
        const BoxModality modal(owner, std::move(enabled));
        ShowBox(owner, text.c_str(), title_.c_str(), MB_OK | MB_ICONERROR);
    }
    if (active && IsWindow(active)) SetActiveWindow(active);
}

LRESULT TApplication::SessionMessage(UINT msg, WPARAM wParam) {
    // Asked whether the log-on may end, the program agrees; when it does
    // end, the program ends too.
    if (msg == WM_QUERYENDSESSION) return TRUE;
    if (msg == WM_ENDSESSION && wParam) Terminate();
    return 0;
}

LRESULT TApplication::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_MINIMIZE: Minimize(); return 0;
        case SC_RESTORE: Restore(); return 0;
        case SC_CLOSE:
            if (mainForm_) PostMessageW(mainForm_->Handle(), WM_CLOSE, 0, 0);
            return 0;
        default: break;
        }
        break;
    case WM_ACTIVATE:
        // The entry itself never keeps the activation: the main form takes it.
        if (LOWORD(wParam) != WA_INACTIVE && mainForm_ && !minimized_ && IsWindowVisible(mainForm_->Handle()) &&
            IsWindowEnabled(mainForm_->Handle()))
            SetActiveWindow(mainForm_->Handle());
        return 0;
    case WM_CLOSE:
        if (mainForm_) PostMessageW(mainForm_->Handle(), WM_CLOSE, 0, 0);
        return 0;
    case WM_QUERYENDSESSION:
    case WM_ENDSESSION: return SessionMessage(msg, wParam);
    default: break;
    }
    return DefWindowProcW(handle_, msg, wParam, lParam);
}

}  // namespace vcl
