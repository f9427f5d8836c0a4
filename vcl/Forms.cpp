#include "Forms.h"

#include <algorithm>
#include <map>
#include <string>

#include "Exceptions.h"
#include "Application.h"
#include "Dpi.h"
#include "SystemFunction.h"

namespace vcl {

namespace {

bool KeyDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// The form's window styles.
constexpr DWORD kFormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = WS_EX_CONTROLPARENT;

// The program's icon "MAINICON" drawn from its nearest larger image, or
// null when the program has none.
HICON LoadProgramIcon(int size) {
    using ScaleDown = HRESULT(WINAPI*)(HINSTANCE, PCWSTR, int, int, HICON*);
    static const auto scaleDown = SystemFunction<ScaleDown>(L"comctl32.dll", "LoadIconWithScaleDown");
    HINSTANCE instance = GetModuleHandleW(nullptr);
    HICON icon = nullptr;
    if (scaleDown && SUCCEEDED(scaleDown(instance, L"MAINICON", size, size, &icon))) return icon;
    return static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON, size, size, 0));
}

// The message in which Windows asks for the window's size at another
// resolution (Windows 10 1703), for headers that predate it.
#ifndef WM_GETDPISCALEDSIZE
#define WM_GETDPISCALEDSIZE 0x02E4
#endif

// The face of the form's font: the TrueType successor of the raster "MS Sans
// Serif", of the same metrics, which scales to any resolution and takes part
// in the system's font linking, so that names of every script show.
constexpr wchar_t kFormFontFace[] = L"Microsoft Sans Serif";
constexpr int kFormFontPoints = 8;

// Per monitor v1 (Windows 10 1607), the system scales a window's caption,
// menus and scroll bars only when the window asks for it as it is created;
// per monitor v2 does it by itself, and older systems do not at all.
void EnableCaptionScaling(HWND hwnd) {
    using Context = HANDLE;
    static const auto enable = SystemFunction<BOOL(WINAPI*)(HWND)>(L"user32.dll", "EnableNonClientDpiScaling");
    static const auto current = SystemFunction<Context(WINAPI*)()>(L"user32.dll", "GetThreadDpiAwarenessContext");
    static const auto equal = SystemFunction<BOOL(WINAPI*)(Context, Context)>(L"user32.dll",
                                                                              "AreDpiAwarenessContextsEqual");
    if (!enable || !current || !equal) return;
    const Context perMonitorV1 = reinterpret_cast<Context>(
        static_cast<INT_PTR>(-3));  // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE
    if (equal(current(), perMonitorV1)) enable(hwnd);
}

}  // namespace

TForm::~TForm() { DestroyHandle(); }

void TForm::DestroyHandle() {
    // The controls may already be gone: nothing looks them up any more.
    controls_.clear();
    tabOrder_.clear();
    children_.clear();
    if (handle_) DestroyWindow(handle_);
    handle_ = nullptr;
    for (HICON& icon : icons_) {
        if (icon) DestroyIcon(icon);
        icon = nullptr;
    }
    for (HFONT font : fonts_) DeleteObject(font);
    fonts_.clear();
    font_ = nullptr;
}

HFONT TForm::CreateFormFont(int dpi) {
    LOGFONTW lf{};
    lf.lfHeight = -MulDiv(kFormFontPoints, dpi, 72);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    for (int i = 0; i < LF_FACESIZE - 1 && kFormFontFace[i] != L'\0'; ++i) lf.lfFaceName[i] = kFormFontFace[i];
    HFONT font = CreateFontIndirectW(&lf);
    if (font) fonts_.push_back(font);
    return font;
}

void TForm::CreateForm(const std::wstring& caption, int clientWidth96, int clientHeight96) {
    RegisterOwnClass(L"TForm", GetSysColorBrush(COLOR_BTNFACE));
    height96_ = clientHeight96;
    int dpi = ScreenDpi();
    const auto declaredSize = [&] {
        return OuterSize(ScaleValue(clientWidth96, dpi), ScaleValue(clientHeight96, dpi), kFormStyle, kFormExStyle,
                         dpi);
    };
    SIZE outer = declaredSize();
    HWND owner = Application ? Application->Handle() : nullptr;
    handle_ = CreateWindowExW(kFormExStyle, L"TForm", caption.c_str(), kFormStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                              outer.cx, outer.cy, owner, nullptr, GetModuleHandleW(nullptr), CreationParameter());
    if (!handle_) throw Exception("No se puede crear la ventana");
    // Per monitor, the window may sit on a monitor of another resolution
    // than the screen's: it is built at its own.
    if (const int own = WindowDpi(handle_); own > 0 && own != dpi) {
        dpi = own;
        outer = declaredSize();
        SetWindowPos(handle_, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    SetUpContainer(dpi, CreateFormFont(dpi), clientWidth96);
    LoadIcons();
}

void TForm::CreateControls(std::span<const Declared> rows,
                           const std::function<TControl&(const Declared&, TContainer&)>& create) {
    std::map<int, TContainer*> containers{{0, this}};
    for (const Declared& row : rows) {
        const auto parent = containers.find(row.parentId);
        if (parent == containers.end() || !parent->second)
            throw Exception("Control sin contenedor: " + std::to_string(row.id));
        TControl& control = create(row, *parent->second);
        containers[row.id] = dynamic_cast<TContainer*>(&control);
    }
}

void TForm::LoadIcons() {
    // The program's icon at the sizes of the window's own resolution; the
    // application's (at the system's) where it has none.
    HICON loaded[2] = {LoadProgramIcon(MetricForDpi(SM_CXICON, dpi_)),
                       LoadProgramIcon(MetricForDpi(SM_CXSMICON, dpi_))};
    HICON shown[2] = {loaded[0], loaded[1]};
    if (Application) {
        if (!shown[0]) shown[0] = Application->Icon();
        if (!shown[1]) shown[1] = Application->SmallIcon();
    }
    SendMessageW(handle_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(shown[0]));
    SendMessageW(handle_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(shown[1]));
    for (int i = 0; i < 2; ++i) {
        if (icons_[i]) DestroyIcon(icons_[i]);
        icons_[i] = loaded[i];
    }
}

SIZE TForm::SizeAtDpi(int newDpi) const {
    // The client area as the layout scales it: the declared size from 96
    // DPI, and what the user added or took away from the current resolution.
    RECT client{};
    GetClientRect(handle_, &client);
    return OuterSize(ClientAtDpi(client.right, width96_, dpi_, newDpi),
                     ClientAtDpi(client.bottom, height96_, dpi_, newDpi),
                     static_cast<DWORD>(GetWindowLongPtrW(handle_, GWL_STYLE)),
                     static_cast<DWORD>(GetWindowLongPtrW(handle_, GWL_EXSTYLE)), newDpi);
}

void TForm::ApplyDpi(int newDpi, const RECT* suggested) {
    if (newDpi <= 0) return;
    std::vector<HFONT> old;
    if (newDpi != dpi_) {
        old = std::move(fonts_);
        fonts_.clear();
        ChangeChildrenDpi(newDpi, CreateFormFont(newDpi));
        LoadIcons();
    }
    if (suggested)
        SetWindowPos(handle_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
    Realign();
    for (HFONT f : old) DeleteObject(f);
    RedrawWindow(handle_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

void TForm::AddHint(TControl& control, const std::wstring& text) {
    if (!tooltip_) {
        tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, handle_, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
        SendMessageW(tooltip_, TTM_SETDELAYTIME, TTDT_INITIAL, 500);
        SendMessageW(tooltip_, TTM_SETDELAYTIME, TTDT_AUTOPOP, 2500);
    }
    // TTM_ADDTOOL copies the text; TOOLINFO only wants a pointer it may write.
    std::wstring copy = text;
    TOOLINFOW info{};
    info.cbSize = sizeof(info);
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = GetParent(control.Handle());
    info.uId = reinterpret_cast<UINT_PTR>(control.Handle());
    info.lpszText = copy.data();
    SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

TControl* TForm::FindControl(HWND hwnd) const {
    if (!hwnd) return nullptr;
    for (TControl* c : controls_)
        if (c->Handle() == hwnd) return c;
    return nullptr;
}

std::vector<HWND> TForm::TabOrder() const {
    std::vector<HWND> order;
    for (TControl* c : tabOrder_)
        if (IsWindowVisible(c->Handle()) && IsWindowEnabled(c->Handle())) order.push_back(c->Handle());
    return order;
}

void TForm::SelectNext(HWND from, bool forward) {
    const std::vector<HWND> order = TabOrder();
    if (order.empty()) return;
    auto it = std::find(order.begin(), order.end(), from);
    std::size_t next = 0;
    if (it == order.end()) {
        next = forward ? 0 : order.size() - 1;
    } else {
        const std::size_t at = static_cast<std::size_t>(it - order.begin());
        next = forward ? (at + 1) % order.size() : (at + order.size() - 1) % order.size();
    }
    SetFocus(order[next]);
}

void TForm::RestoreFocus() {
    HWND target = lastFocus_;
    if (!target || !IsWindow(target) || !IsWindowVisible(target) || !IsWindowEnabled(target)) {
        const std::vector<HWND> order = TabOrder();
        target = order.empty() ? nullptr : order.front();
    }
    if (target) SetFocus(target);
}

void TForm::Show(int showCommand) {
    if (!shown_) {
        shown_ = true;
        RECT r{};
        GetWindowRect(handle_, &r);
        const int w = r.right - r.left;
        const int h = r.bottom - r.top;
        SetWindowPos(handle_, nullptr, (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2,
                     0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ShowWindow(handle_, showCommand);
    if (showCommand != SW_HIDE) {
        SetForegroundWindow(handle_);
        UpdateWindow(handle_);
    }
}

bool TForm::HandleDialogKey(const MSG& msg) {
    if (msg.hwnd != handle_ && !IsChild(handle_, msg.hwnd)) return false;
    switch (msg.message) {
    case WM_KEYDOWN:
        switch (msg.wParam) {
        case VK_TAB:
            if (KeyDown(VK_CONTROL) || KeyDown(VK_MENU)) return false;
            SelectNext(GetFocus(), !KeyDown(VK_SHIFT));
            return true;
        case VK_ESCAPE:
            // No cancel button: Escape only ends a splitter drag.
            if (TSplitter::Active()) TSplitter::Active()->CancelDrag();
            return true;
        case VK_RETURN:
            // No default button: Enter presses only a focused button.
            if (auto* button = dynamic_cast<TButton*>(FindControl(msg.hwnd))) {
                button->Click();
                return true;
            }
            return false;
        default: return false;
        }
    case WM_CHAR:
    case WM_SYSCHAR: {
        // The plain key presses the focused button only; with Alt, any
        // enabled button of the form.
        const bool alt = msg.message == WM_SYSCHAR;
        for (TControl* c : controls_) {
            auto* button = dynamic_cast<TButton*>(c);
            if (!button || (alt ? !IsWindowEnabled(button->Handle()) : button->Handle() != msg.hwnd)) continue;
            if (button->IsAccessKey(msg.wParam)) {
                button->Click();
                return true;
            }
        }
        return false;
    }
    default: return false;
    }
}

LRESULT TForm::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    const bool isMain = Application && Application->MainForm() == this;
    switch (msg) {
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED) Realign();
        return 0;
    case WM_COMMAND:
        // Commands of a control go back to it; IDOK/IDCANCEL from the
        // keyboard interface (no control) do nothing.
        if (TControl* c = FindControl(reinterpret_cast<HWND>(lParam))) c->Command(HIWORD(wParam));
        return 0;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (TControl* c = FindControl(header->hwndFrom)) return c->Notify(header);
        break;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
        if (TControl* c = FindControl(reinterpret_cast<HWND>(lParam)))
            if (HBRUSH brush = c->CtlColor(reinterpret_cast<HDC>(wParam))) return reinterpret_cast<LRESULT>(brush);
        break;
    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT)
            if (TControl* c = FindControl(reinterpret_cast<HWND>(wParam)); c && c->cursor) {
                SetCursor(c->cursor);
                return TRUE;
            }
        break;
    case WM_CLOSE:
        if (isMain) {
            Application->Terminate();
        } else {
            ShowWindow(handle_, SW_HIDE);
        }
        return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_MINIMIZE && isMain) {
            Application->Minimize();
            return 0;
        }
        break;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus && IsChild(handle_, focus)) lastFocus_ = focus;
        } else if (!HIWORD(wParam)) {
            RestoreFocus();
        }
        return 0;
    case WM_SETFOCUS: RestoreFocus(); return 0;
    case WM_NCCREATE: EnableCaptionScaling(handle_); break;
    case WM_GETDPISCALEDSIZE:
        // The size at the new resolution is the layout's, not a linear guess.
        *reinterpret_cast<SIZE*>(lParam) = SizeAtDpi(static_cast<int>(wParam));
        return TRUE;
    case WM_DPICHANGED:
        // Moved to a monitor of another resolution: fonts, layout and the
        // rectangle that the system suggests.
        ApplyDpi(HIWORD(wParam), reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_QUERYENDSESSION:
    case WM_ENDSESSION:
        if (Application) return Application->SessionMessage(msg, wParam);
        return msg == WM_QUERYENDSESSION;
    default: break;
    }
    return DefWindowProcW(handle_, msg, wParam, lParam);
}

}  // namespace vcl
