#include "vcl/Controls.h"

#include <uxtheme.h>

#include <algorithm>
#include <cwctype>
#include <map>

#include "rtl/AnsiText.h"
#include "rtl/Exceptions.h"
#include "vcl/Application.h"

namespace vcl {

namespace {

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

bool MouseButtonDown() {
    return (GetKeyState(VK_LBUTTON) & 0x8000) != 0 || (GetKeyState(VK_RBUTTON) & 0x8000) != 0 ||
           (GetKeyState(VK_MBUTTON) & 0x8000) != 0;
}

// Whether the message being handled is a mouse button pressed on `hwnd`
// itself, not one pressed on the caption or frame that activates the window.
bool ClickedOn(HWND hwnd) {
    if (!MouseButtonDown()) return false;
    const DWORD at = GetMessagePos();
    const POINT p{static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))};
    return WindowFromPoint(p) == hwnd;
}

// The system's status-bar font at a resolution, made once per resolution
// for the life of the process. Older systems give the metrics only at the
// system resolution; they are scaled from it.
HFONT StatusFont(int dpi) {
    static std::map<int, HFONT> fonts;
    HFONT& font = fonts[dpi];
    if (font) return font;
    using ForDpi = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
    static const auto forDpi = reinterpret_cast<ForDpi>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "SystemParametersInfoForDpi")));
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    if (!forDpi || !forDpi(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0, static_cast<UINT>(dpi))) {
        if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) return nullptr;
        HDC screen = GetDC(nullptr);
        const int systemDpi = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
        metrics.lfStatusFont.lfHeight = RescaleValue(metrics.lfStatusFont.lfHeight, systemDpi, dpi);
    }
    font = CreateFontIndirectW(&metrics.lfStatusFont);
    return font;
}

// Standard controls drawn without visual styles, as the window was designed:
// a segmented progress bar, status panels with lowered bevels. A blank, not
// an empty string: Wine 8 keeps the theme for an empty one.
void DrawWithoutVisualStyles(HWND hwnd) { SetWindowTheme(hwnd, L" ", L" "); }

// The halftone brush of the splitter's outline.
HBRUSH PatternBrush() {
    static HBRUSH brush = [] {
        const WORD bits[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
        HBITMAP bitmap = CreateBitmap(8, 8, 1, 1, bits);
        HBRUSH b = CreatePatternBrush(bitmap);
        DeleteObject(bitmap);
        return b;
    }();
    return brush;
}

}  // namespace

// ---- TControl

void TControl::SetBounds(const Rect& r) {
    const bool resized = r.width != bounds.width || r.height != bounds.height;
    bounds = r;
    // Without SWP_NOCOPYBITS the system keeps the pixels of the old size and
    // asks for only the uncovered strip: a centred or wrapped text, a frame
    // or the status panels would show old and new drawing side by side.
    const UINT copy = resized && redrawWholeOnResize_ ? SWP_NOCOPYBITS : 0;
    SetWindowPos(handle_, nullptr, r.left, r.top, r.width, r.height, SWP_NOZORDER | SWP_NOACTIVATE | copy);
}

void TControl::ChangeDpi(int oldDpi, int newDpi) {
    Placement place = PlaceAtDpi(declared96_, parent_->Width96(), newDpi);
    if (userHeight) place.bounds.height = RescaleValue(bounds.height, oldDpi, newDpi);
    rightMargin = place.rightMargin;
    if (parent_->Font()) SetFont(parent_->Font());
    SetBounds(place.bounds);
}

std::wstring TControl::Caption() const {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(handle_)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(handle_, text.data(), static_cast<int>(text.size()))));
    return text;
}

void TControl::CreateChild(TContainer& parent, const wchar_t* className, const std::wstring& text, DWORD style,
                           DWORD exStyle, int id, const Rect& bounds96) {
    parent_ = &parent;
    declared96_ = bounds96;
    const Placement place = PlaceAtDpi(bounds96, parent.Width96(), parent.Dpi());
    bounds = place.bounds;
    rightMargin = place.rightMargin;
    handle_ = CreateWindowExW(exStyle, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, bounds.left,
                              bounds.top, bounds.width, bounds.height, parent.Handle(),
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), Instance(),
                              static_cast<TControl*>(this));
    if (!handle_) throw Exception("No se puede crear la ventana");
    if (parent.Font()) SetFont(parent.Font());
    parent.AddChild(this);
    parent.Register(this);
}

// ---- TCustomWindow

LRESULT TCustomWindow::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(handle_, msg, wParam, lParam);
}

void TCustomWindow::RegisterOwnClass(const wchar_t* name, UINT style, HBRUSH background) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    if (GetClassInfoExW(Instance(), name, &wc)) return;
    wc.style = style;
    wc.lpfnWndProc = StaticWndProc;
    wc.hInstance = Instance();
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    RegisterClassExW(&wc);
}

LRESULT CALLBACK TCustomWindow::StaticWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        auto* self = static_cast<TCustomWindow*>(static_cast<TControl*>(create->lpCreateParams));
        self->handle_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<TCustomWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, msg, wParam, lParam);
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self->handle_ = nullptr;
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    return Guarded([&] { return self->WndProc(msg, wParam, lParam); });
}

// ---- TContainer

void TContainer::Register(TControl* control) {
    if (parent_) parent_->Register(control);
}

void TContainer::ChangeChildrenDpi(int newDpi, HFONT font) {
    const int oldDpi = dpi_;
    dpi_ = newDpi;
    font_ = font;
    for (TControl* child : children_) child->ChangeDpi(oldDpi, newDpi);
    Realign();
}

void TContainer::Realign() {
    RECT client{};
    GetClientRect(handle_, &client);
    std::vector<LayoutItem> items;
    items.reserve(children_.size());
    for (TControl* child : children_)
        items.push_back(LayoutItem{child->align, child->anchorRight, child->rightMargin, child->bounds});
    const std::vector<Rect> rects = ArrangeChildren(client.right, client.bottom, items);
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (!(rects[i] == children_[i]->bounds)) children_[i]->SetBounds(rects[i]);
}

// ---- TLabel, TStaticText

void TLabel::Create(TContainer& parent, int id, const Rect& bounds96, const std::wstring& caption, DWORD style) {
    redrawWholeOnResize_ = true;
    CreateChild(parent, L"STATIC", caption, style, 0, id, bounds96);
}

void TLabel::Command(int code) {
    // A double click sends STN_CLICKED for its first click only.
    if (code == STN_CLICKED && OnClick) OnClick(this);
}

HBRUSH TLabel::CtlColor(HDC dc) {
    if (color == CLR_INVALID) return nullptr;
    SetTextColor(dc, color);
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return GetSysColorBrush(COLOR_BTNFACE);
}

void TStaticText::Create(TContainer& parent, int id, const Rect& bounds96, const std::wstring& caption) {
    redrawWholeOnResize_ = true;
    CreateChild(parent, L"STATIC", caption, SS_LEFT | WS_BORDER, 0, id, bounds96);
}

// ---- TEdit

void TEdit::Create(TContainer& parent, int id, const Rect& bounds96) {
    CreateChild(parent, L"EDIT", L"", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, id, bounds96);
}

std::string TEdit::Text() const {
    // Read wide and converted without best fit: a character the code page
    // lacks becomes '?', never another character.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(handle_)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(handle_, text.data(), static_cast<int>(text.size()))));
    return rtl::AnsiFromWide(text);
}

void TEdit::Command(int code) {
    // Focus that arrives by a click into the field keeps the caret where the
    // click put it; any other way in (Tab, activating the window, a click on
    // its caption or frame) selects the whole text.
    if (code == EN_SETFOCUS && !ClickedOn(handle_)) SelectAll();
}

// ---- TMemo

void TMemo::Create(TContainer& parent, int id, const Rect& bounds96) {
    CreateChild(parent, L"EDIT", L"",
                WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN,
                WS_EX_CLIENTEDGE, id, bounds96);
    // No limit of its own (a multi-line edit starts with one).
    SendMessageW(handle_, EM_SETLIMITTEXT, 0x7FFFFFFE, 0);
}

void TMemo::Clear() {
    pending_.clear();
    shown_ = 0;
    SetWindowTextW(handle_, L"");
}

void TMemo::AddLine(const std::string& ansi) {
    pending_.append(ansi).append("\r\n");
    // Hand over once the pending text is half the text already shown: each
    // hand-over costs about the text in the control, so the total stays a
    // small multiple of the final text.
    constexpr std::size_t kMinimumBatch = 4096;
    if (pending_.size() >= std::max(kMinimumBatch, shown_ / 2)) Flush();
}

void TMemo::Flush() {
    if (pending_.empty()) return;
    const LRESULT end = GetWindowTextLengthW(handle_);
    SendMessageW(handle_, EM_SETSEL, static_cast<WPARAM>(end), end);
    const std::wstring wide = rtl::WideFromAnsi(pending_);
    SendMessageW(handle_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(wide.c_str()));
    SendMessageW(handle_, EM_SCROLLCARET, 0, 0);
    // A run does not return to the message loop: show the batch now.
    UpdateWindow(handle_);
    shown_ += pending_.size();
    pending_.clear();
}

std::string TMemo::Text() {
    Flush();
    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(handle_)) + 1, '\0');
    text.resize(static_cast<std::size_t>(GetWindowTextA(handle_, text.data(), static_cast<int>(text.size()))));
    return text;
}

// ---- TButton

void TButton::Create(TContainer& parent, int id, const Rect& bounds96, const std::wstring& caption) {
    CreateChild(parent, L"BUTTON", caption, WS_TABSTOP | BS_PUSHBUTTON, 0, id, bounds96);
    const std::size_t amp = caption.find(L'&');
    if (amp != std::wstring::npos && amp + 1 < caption.size() && caption[amp + 1] != L'&')
        accessKey_ = static_cast<wchar_t>(std::towupper(caption[amp + 1]));
}

void TButton::Click() {
    if (OnClick) OnClick(this);
}

void TButton::Command(int code) {
    if (code == BN_CLICKED) Click();
}

// ---- TProgressBar

namespace {
[[noreturn]] void OutOfRange(const char* className) {
    throw EInvalidOperation(std::string("Propiedad ") + className + " fuera de rango");
}
}  // namespace

void TProgressBar::Create(TContainer& parent, int id, const Rect& bounds96) {
    redrawWholeOnResize_ = true;
    CreateChild(parent, PROGRESS_CLASSW, L"", 0, 0, id, bounds96);
    // Themed, the bar is one smooth fill that Windows animates towards each
    // new position, through messages a run does not handle while it works.
    DrawWithoutVisualStyles(handle_);
    SendMessageW(handle_, PBM_SETRANGE32, static_cast<WPARAM>(min_), max_);
    SendMessageW(handle_, PBM_SETPOS, 0, 0);
}

void TProgressBar::SetMin(int value) {
    if (value == min_) return;
    if (value > max_) OutOfRange("TProgressBar");
    min_ = value;
    shownFill_ = -1;
    SendMessageW(handle_, PBM_SETRANGE32, static_cast<WPARAM>(min_), max_);
    position_ = static_cast<int>(SendMessageW(handle_, PBM_GETPOS, 0, 0));
}

void TProgressBar::SetMax(int value) {
    if (value == max_) return;
    if (value < min_) OutOfRange("TProgressBar");
    max_ = value;
    shownFill_ = -1;
    SendMessageW(handle_, PBM_SETRANGE32, static_cast<WPARAM>(min_), max_);
    position_ = static_cast<int>(SendMessageW(handle_, PBM_GETPOS, 0, 0));
}

int TProgressBar::FilledWidth(int position) const {
    // The control fills the area inside its one-pixel border.
    RECT client;
    GetClientRect(handle_, &client);
    const int inner = client.right - client.left - 2;
    return max_ > min_ ? MulDiv(position - min_, inner, max_ - min_) : 0;
}

void TProgressBar::SetPosition(int value) {
    // The control keeps a position within its range, and so does the bar.
    value = value < min_ ? min_ : (value > max_ ? max_ : value);
    position_ = value;
    const int fill = FilledWidth(value);
    if (fill == shownFill_ && value != min_ && value != max_) return;
    shownFill_ = fill;
    SendMessageW(handle_, PBM_SETPOS, static_cast<WPARAM>(value), 0);
}

// ---- TStatusBar

void TStatusBar::Create(TContainer& parent, int id, const Rect& bounds96, const std::vector<int>& panelWidths96) {
    redrawWholeOnResize_ = true;
    CreateChild(parent, STATUSCLASSNAMEW, L"", SBARS_SIZEGRIP | CCS_NORESIZE | CCS_NOPARENTALIGN, 0, id, bounds96);
    DrawWithoutVisualStyles(handle_);
    SetFont(StatusFont(parent.Dpi()));
    panelWidths96_ = panelWidths96;
    SetParts(parent.Dpi());
    texts_.assign(panelWidths96.size(), std::string());
}

void TStatusBar::SetParts(int dpi) {
    std::vector<int> edges;
    int right = 0;
    for (std::size_t i = 0; i + 1 < panelWidths96_.size(); ++i) {
        right += panelWidths96_[i];
        edges.push_back(ScaleValue(right, dpi));
    }
    edges.push_back(-1);
    SendMessageW(handle_, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
}

void TStatusBar::ChangeDpi(int oldDpi, int newDpi) {
    TControl::ChangeDpi(oldDpi, newDpi);
    SetFont(StatusFont(newDpi));
    SetParts(newDpi);
}

void TStatusBar::SetPanelText(int panel, const std::string& ansi) {
    auto& held = texts_.at(static_cast<std::size_t>(panel));
    if (held == ansi) return;
    held = ansi;
    const std::wstring wide = rtl::WideFromAnsi(held);
    SendMessageW(handle_, SB_SETTEXTW, static_cast<WPARAM>(panel), reinterpret_cast<LPARAM>(wide.c_str()));
}

std::string TStatusBar::PanelText(int panel) const {
    const LRESULT length = LOWORD(SendMessageA(handle_, SB_GETTEXTLENGTHA, static_cast<WPARAM>(panel), 0));
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    SendMessageA(handle_, SB_GETTEXTA, static_cast<WPARAM>(panel), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// ---- TGroupBox

void TGroupBox::Create(TContainer& parent, int id, const Rect& bounds96) {
    RegisterOwnClass(L"TGroupBox", 0, GetSysColorBrush(COLOR_BTNFACE));
    dpi_ = parent.Dpi();
    font_ = parent.Font();
    width96_ = bounds96.width;
    redrawWholeOnResize_ = true;
    CreateChild(parent, L"TGroupBox", L"", WS_CLIPCHILDREN | WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT, id, bounds96);
}

void TGroupBox::ChangeDpi(int oldDpi, int newDpi) {
    TControl::ChangeDpi(oldDpi, newDpi);
    ChangeChildrenDpi(newDpi, parent_->Font());
}

LRESULT TGroupBox::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
        // The form dispatches its controls' notifications.
        return SendMessageW(GetParent(handle_), msg, wParam, lParam);
    case WM_SIZE:
        Realign();
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(handle_, &ps);
        RECT r{};
        GetClientRect(handle_, &r);
        // The frame begins half a text line down, where a caption would sit.
        HGDIOBJ old = SelectObject(dc, font_ ? static_cast<HGDIOBJ>(font_) : GetStockObject(DEFAULT_GUI_FONT));
        TEXTMETRICW tm{};
        GetTextMetricsW(dc, &tm);
        SelectObject(dc, old);
        r.top += tm.tmHeight / 2;
        DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT);
        EndPaint(handle_, &ps);
        return 0;
    }
    default:
        return DefWindowProcW(handle_, msg, wParam, lParam);
    }
}

// ---- TSplitter

TSplitter* TSplitter::active_ = nullptr;

void TSplitter::Create(TContainer& parent, int id, const Rect& bounds96, TControl& above) {
    RegisterOwnClass(L"TSplitter", 0, GetSysColorBrush(COLOR_BTNFACE));
    above_ = &above;
    above.userHeight = true;
    CreateChild(parent, L"TSplitter", L"", WS_CLIPSIBLINGS, 0, id, bounds96);
}

int TSplitter::MaxSize() const {
    RECT client{};
    GetClientRect(parent_->Handle(), &client);
    int free = client.bottom;
    for (const TControl* c : parent_->Children())
        if (c != above_ && (c->align == Align::Top || c->align == Align::Bottom)) free -= c->bounds.height;
    return free - minSize;
}

void TSplitter::DrawOutline() {
    HWND parent = parent_->Handle();
    HDC dc = GetDCEx(parent, nullptr, DCX_CACHE | DCX_CLIPSIBLINGS);
    HGDIOBJ old = SelectObject(dc, PatternBrush());
    PatBlt(dc, bounds.left, above_->bounds.top + newSize_, bounds.width, bounds.height, PATINVERT);
    SelectObject(dc, old);
    ReleaseDC(parent, dc);
    outlineShown_ = !outlineShown_;
}

void TSplitter::EndDrag(bool apply) {
    if (!dragging_) return;
    dragging_ = false;
    active_ = nullptr;
    if (outlineShown_) DrawOutline();
    if (GetCapture() == handle_) ReleaseCapture();
    if (apply && newSize_ != above_->bounds.height) {
        Rect r = above_->bounds;
        r.height = newSize_;
        above_->SetBounds(r);
        parent_->Realign();
    }
}

void TSplitter::CancelDrag() { EndDrag(false); }

LRESULT TSplitter::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_LBUTTONDOWN:
        dragging_ = true;
        active_ = this;
        downY_ = static_cast<short>(HIWORD(lParam));
        startSize_ = above_->bounds.height;
        newSize_ = startSize_;
        SetCapture(handle_);
        DrawOutline();
        return 0;
    case WM_MOUSEMOVE:
        if (dragging_) {
            const int proposed = std::max(0, startSize_ + static_cast<short>(HIWORD(lParam)) - downY_);
            const int size = SplitterSize(proposed, MaxSize(), minSize);
            if (size != newSize_) {
                if (outlineShown_) DrawOutline();
                newSize_ = size;
                DrawOutline();
            }
        }
        return 0;
    case WM_LBUTTONUP:
        EndDrag(true);
        return 0;
    case WM_CANCELMODE:
        EndDrag(false);
        return DefWindowProcW(handle_, msg, wParam, lParam);
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(lParam) != handle_) EndDrag(false);
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) EndDrag(false);
        return 0;
    default:
        return DefWindowProcW(handle_, msg, wParam, lParam);
    }
}

}  // namespace vcl
