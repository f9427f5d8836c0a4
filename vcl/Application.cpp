#include "vcl/Application.h"

#include <commctrl.h>
#include <objbase.h>

#include <cstdint>
#include <cstdio>
#include <utility>

#if !defined(_MSC_VER)
#include <cxxabi.h>
#include <unwind.h>
#endif

#include "rtl/AnsiText.h"
#include "rtl/Exceptions.h"
#include "vcl/Forms.h"

namespace vcl {

TApplication* Application = nullptr;

namespace {

int DefaultShowBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT flags) {
    return MessageBoxW(owner, text, caption, flags);
}

std::wstring Widen(const std::string& text, UINT codePage) {
    if (text.empty()) return std::wstring();
    const int n = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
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

std::string WithClosingPeriod(const std::string& message) {
    if (message.empty()) return message;
    // The last character's first byte: a trail byte belongs to the lead byte
    // before it, which only a walk from the start can tell.
    std::size_t last = 0;
    for (std::size_t i = 0; i < message.size(); ++i) {
        last = i;
        if (IsDBCSLeadByte(static_cast<BYTE>(message[i])) && i + 1 < message.size()) ++i;
    }
    if (static_cast<unsigned char>(message[last]) > static_cast<unsigned char>('.')) return message + ".";
    return message;
}

std::wstring FromUtf8(const std::string& text) { return Widen(text, CP_UTF8); }
std::wstring FromAnsi(const std::string& text) { return rtl::WideFromAnsi(text); }

void RestrictDllSearch() {
    // Resolved at run time: older systems lack it, and then the safe search
    // mode of the system is all there is.
    using SetDirs = BOOL(WINAPI*)(DWORD);
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    if (!kernel) return;
    auto set = reinterpret_cast<SetDirs>(reinterpret_cast<void (*)()>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
    if (set) set(LOAD_LIBRARY_SEARCH_SYSTEM32);
    SetDllDirectoryW(L"");
}

void ShowStartupError(const char* className, const std::string& message, const void* address) {
    wchar_t module[MAX_PATH] = L"";
    HMODULE owner = nullptr;
    if (address && GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                      static_cast<LPCWSTR>(address), &owner)) {
        GetModuleFileNameW(owner, module, MAX_PATH);
    } else {
        GetModuleFileNameW(nullptr, module, MAX_PATH);
    }
    const wchar_t* name = module;
    for (const wchar_t* p = module; *p; ++p)
        if (*p == L'\\' || *p == L'/') name = p + 1;
    char where[32];
    std::snprintf(where, sizeof(where), "%p", address);
    const std::wstring text = FromUtf8("Excepción ") + FromAnsi(className) + FromUtf8(" en el módulo ") + name +
                              FromUtf8(" en ") + FromAnsi(where) + L". \n" + FromAnsi(WithClosingPeriod(message));
    ShowBox(nullptr, text.c_str(), FromUtf8("Error de la aplicación").c_str(), MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

// ---- ExceptionSite

namespace {

const void* g_site = nullptr;
bool g_recording = false;

bool InMainModule(const void* address) {
    HMODULE owner = nullptr;
    return GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              static_cast<LPCWSTR>(address), &owner) &&
           owner == GetModuleHandleW(nullptr);
}

// The code with which the C++ run-time library raises a thrown object.
#if defined(_MSC_VER)
constexpr DWORD kCxxThrow = 0xE06D7363;  // "\xE0msc"
#else
constexpr DWORD kCxxThrow = 0x20474343;  // libgcc's "GCC" throw
#endif

#if defined(_M_X64) || defined(_M_ARM64) || defined(__x86_64__) || defined(__aarch64__)
#define QUORVANE_FUNCTION_TABLE 1

// Start of the function that holds `address`, from the unwind table; 0 when
// the table has no entry for it.
std::uintptr_t FunctionStart(std::uintptr_t address) {
    DWORD64 base = 0;
    const RUNTIME_FUNCTION* entry = RtlLookupFunctionEntry(address, &base, nullptr);
    return entry ? static_cast<std::uintptr_t>(base + entry->BeginAddress) : 0;
}

// The run-time library's functions through which a throw reaches the system:
// their frames lie between the raising code and this handler.
struct RaiseFunctions {
    std::uintptr_t start[4] = {};
    std::uintptr_t rethrow = 0;  // the one that throws the current exception again
};

const RaiseFunctions& Raisers() {
    static const RaiseFunctions raisers = [] {
        RaiseFunctions r;
#if defined(_MSC_VER)
        // In the C++ run-time DLL; a rethrow passes it no object.
        for (const wchar_t* dll : {L"vcruntime140.dll", L"vcruntime140d.dll"}) {
            if (HMODULE crt = GetModuleHandleW(dll)) {
                r.start[0] = FunctionStart(reinterpret_cast<std::uintptr_t>(GetProcAddress(crt, "_CxxThrowException")));
                break;
            }
        }
#else
        r.start[0] = FunctionStart(reinterpret_cast<std::uintptr_t>(&abi::__cxa_throw));
        r.start[1] = FunctionStart(reinterpret_cast<std::uintptr_t>(&abi::__cxa_rethrow));
        r.start[2] = FunctionStart(reinterpret_cast<std::uintptr_t>(&_Unwind_RaiseException));
        r.start[3] = FunctionStart(reinterpret_cast<std::uintptr_t>(&_Unwind_Resume_or_Rethrow));
        r.rethrow = r.start[1];
#endif
        return r;
    }();
    return raisers;
}
#endif

LONG CALLBACK RecordSite(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD& record = *info->ExceptionRecord;
    if (!g_recording || record.ExceptionCode != kCxxThrow) return EXCEPTION_CONTINUE_SEARCH;
    void* frames[62];
    const USHORT n = RtlCaptureStackBackTrace(0, 62, frames, nullptr);
    const void* site = nullptr;
    bool rethrow = false;
#ifdef QUORVANE_FUNCTION_TABLE
    // The raise functions' frames lie together between the system's
    // dispatcher and the raising code; the frame after the innermost run of
    // them is that code. Not the outermost: a catch block of an MSVC program
    // runs above the frames of the throw it handles.
    const RaiseFunctions& raisers = Raisers();
    bool inRun = false;
    for (USHORT i = 1; i < n; ++i) {
        // A return address lies just past its call.
        const std::uintptr_t start = FunctionStart(reinterpret_cast<std::uintptr_t>(frames[i]) - 1);
        bool raiser = false;
        for (std::uintptr_t r : raisers.start) raiser = raiser || (start && r == start);
        if (raiser) {
            inRun = true;
            rethrow = rethrow || start == raisers.rethrow;
        } else if (inRun) {
            site = frames[i];
            break;
        }
    }
#if defined(_MSC_VER)
    rethrow = record.NumberParameters > 1 && record.ExceptionInformation[1] == 0;
#endif
#endif
    if (!site) {
        // Walk out of this handler and the system's dispatcher: the next
        // frame inside the program.
        USHORT i = 0;
        while (i < n && InMainModule(frames[i])) ++i;
        while (i < n && !InMainModule(frames[i])) ++i;
        site = i < n ? frames[i] : record.ExceptionAddress;
    }
    // The same exception thrown again keeps the site where it first arose.
    if (!(rethrow && g_site)) g_site = site;
    return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

ExceptionSite::ExceptionSite() {
    g_site = nullptr;
    g_recording = true;
    handler_ = AddVectoredExceptionHandler(1, RecordSite);
}

ExceptionSite::~ExceptionSite() {
    g_recording = false;
    if (handler_) RemoveVectoredExceptionHandler(handler_);
}

const void* ExceptionSite::Address() const { return g_site; }

namespace {

// COM on the user-interface thread for the shell functions (ShellExecuteA),
// apartment-threaded as they expect, for as long as the program runs.
class ComApartment {
public:
    ComApartment() : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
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
    handle_ = CreateWindowExW(0, L"TApplication", L"", WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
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
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS | ICC_WIN95_CLASSES};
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

void TApplication::ShowException(const Exception& error) {
    const std::wstring text = FromAnsi(WithClosingPeriod(error.Message()));
    // Modal for the whole program: exactly the windows enabled now are
    // enabled again afterwards, and the active one is activated.
    std::vector<HWND> enabled;
    EnumThreadWindows(GetCurrentThreadId(), CollectEnabled, reinterpret_cast<LPARAM>(&enabled));
    HWND active = GetActiveWindow();
    {
        const BoxModality modal(handle_, std::move(enabled));
        ShowBox(handle_, text.c_str(), title_.c_str(), MB_OK | MB_ICONERROR);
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
        case SC_MINIMIZE:
            Minimize();
            return 0;
        case SC_RESTORE:
            Restore();
            return 0;
        case SC_CLOSE:
            if (mainForm_) PostMessageW(mainForm_->Handle(), WM_CLOSE, 0, 0);
            return 0;
        default:
            break;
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
    case WM_ENDSESSION:
        return SessionMessage(msg, wParam);
    default:
        break;
    }
    return DefWindowProcW(handle_, msg, wParam, lParam);
}

}  // namespace vcl
