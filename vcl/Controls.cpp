#include "Controls.h"

#include <uxtheme.h>

#include <algorithm>
#include <cwctype>
#include <map>

#include "AnsiText.h"
#include "Exceptions.h"
#include "Application.h"
#include "Dpi.h"
#include "SystemFunction.h"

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
    static const auto forDpi = SystemFunction<ForDpi>(L"user32.dll", "SystemParametersInfoForDpi");
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    if (!forDpi || !forDpi(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0, static_cast<UINT>(dpi))) {
        if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) return nullptr;
        metrics.lfStatusFont.lfHeight = RescaleValue(metrics.lfStatusFont.lfHeight, ScreenDpi(), dpi);
    }
    font = CreateFontIndirectW(&metrics.lfStatusFont);
    return font;
}

// A window's text, read wide and converted without best fit: a character
// the code page lacks becomes '?', never another character.
std::string AnsiText(HWND hwnd) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return rtl::AnsiFromWide(text);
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
    const bool resized = r.width != layout_.bounds.width || r.height != layout_.bounds.height;
    layout_.bounds = r;
    // Without SWP_NOCOPYBITS the system keeps the pixels of the old size and
    // asks for only the uncovered strip: a centred or wrapped text, a frame
    // or the status panels would show old and new drawing side by side.
    const UINT copy = resized && redrawWholeOnResize_ ? SWP_NOCOPYBITS : 0;
    SetWindowPos(handle_, nullptr, r.left, r.top, r.width, r.height, SWP_NOZORDER | SWP_NOACTIVATE | copy);
}

void TControl::ChangeDpi(int oldDpi, int newDpi) {
    const LayoutItem item = ItemAtDpi(declared_, parent_->Width96(), newDpi);
    Rect place = item.bounds;
    if (userHeight_) place.height = RescaleValue(layout_.bounds.height, oldDpi, newDpi);
    layout_.rightMargin = item.rightMargin;
    if (parent_->Font()) SetFont(parent_->Font());
    SetBounds(place);
}

std::wstring TControl::Caption() const {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(handle_)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(handle_, text.data(), static_cast<int>(text.size()))));
    return text;
}

void TControl::CreateChild(TContainer& parent, const Declared& declared, const wchar_t* className,
                           const std::wstring& text, DWORD style, DWORD exStyle, void* creationParameter) {
    parent_ = &parent;
    declared_ = declared;
    layout_ = ItemAtDpi(declared, parent.Width96(), parent.Dpi());
    const Rect& r = layout_.bounds;
    // A window of our own classes is told its object as it is created.
    HWND created = CreateWindowExW(exStyle, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                                   r.width, r.height, parent.Handle(),
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(declared.id)), Instance(),
                                   creationParameter);
    if (!created) throw Exception("No se puede crear la ventana");
    handle_ = created;
    if (parent.Font()) SetFont(parent.Font());
    parent.AddChild(this);
    parent.RouteNotificationsTo(this);
}

// ---- TCustomWindow

LRESULT TCustomWindow::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(handle_, msg, wParam, lParam);
}

void TCustomWindow::RegisterOwnClass(const wchar_t* name, HBRUSH background) {
    WNDCLASSEXW wc{};
    wc.hInstance = Instance();
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    TWindowProcedure::RegisterOwnClass(wc);
}

// ---- TContainer

void TContainer::RouteNotificationsTo(TControl* control) {
    if (parent_) parent_->RouteNotificationsTo(control);
}

void TContainer::SetUpContainer(int dpi, HFONT font, int width96) {
    dpi_ = dpi;
    font_ = font;
    width96_ = width96;
}

void TContainer::ChangeChildrenDpi(int newDpi, HFONT font) {
    const int oldDpi = dpi_;
    SetUpContainer(newDpi, font, width96_);
    for (TControl* child : children_) child->ChangeDpi(oldDpi, newDpi);
    Realign();
}

void TContainer::Realign() {
    RECT client{};
    GetClientRect(handle_, &client);
    std::vector<LayoutItem> items;
    items.reserve(children_.size());
    for (TControl* child : children_) items.push_back(child->Layout());
    const std::vector<Rect> rects = ArrangeChildren(client.right, client.bottom, items);
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (!(rects[i] == children_[i]->Bounds())) children_[i]->SetBounds(rects[i]);
}

// ---- TLabel, TStaticText

void TLabel::Create(TContainer& parent, const Declared& place, const std::wstring& caption, DWORD style) {
    redrawWholeOnResize_ = true;
    CreateChild(parent, place, L"STATIC", caption, style, 0);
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

void TStaticText::Create(TContainer& parent, const Declared& place, const std::wstring& caption) {
    redrawWholeOnResize_ = true;
    CreateChild(parent, place, L"STATIC", caption, SS_LEFT | WS_BORDER, 0);
}

// ---- TEdit

void TEdit::Create(TContainer& parent, const Declared& place) {
    CreateChild(parent, place, L"EDIT", L"", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE);
}

std::string TEdit::Text() const { return AnsiText(handle_); }

void TEdit::SetText(const std::string& ansi) { SetWindowTextW(handle_, rtl::WideFromAnsi(ansi).c_str()); }

void TEdit::Command(int code) {
    // Focus that arrives by a click into the field keeps the caret where the
    // click put it; any other way in (Tab, activating the window, a click on
    // its caption or frame) selects the whole text.
    if (code == EN_SETFOCUS && !ClickedOn(handle_)) SelectAll();
}

// ---- TMemo

void TMemo::Create(TContainer& parent, const Declared& place) {
    CreateChild(parent, place, L"EDIT", L"",
                WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN,
                WS_EX_CLIENTEDGE);
    // No limit of its own (a multi-line edit starts with one).
    SendMessageW(handle_, EM_SETLIMITTEXT, 0x7FFFFFFE, 0);
}

std::string TMemo::Text() const { return AnsiText(handle_); }

// ---- TButton

void TButton::Create(TContainer& parent, const Declared& place, const std::wstring& caption) {
    CreateChild(parent, place, L"BUTTON", caption, WS_TABSTOP | BS_PUSHBUTTON, 0);
}

bool TButton::IsAccessKey(WPARAM character) const {
    const std::wstring caption = Caption();
    // "&&" stands for an ampersand shown as such.
    for (std::size_t at = caption.find(L'&'); at != std::wstring::npos && at + 1 < caption.size();
         at = caption.find(L'&', at + 2)) {
        if (caption[at + 1] == L'&') continue;
        return std::towupper(caption[at + 1]) == std::towupper(static_cast<wint_t>(character));
    }
    return false;
}

void TButton::Click() {
    if (OnClick) OnClick(this);
}

void TButton::Command(int code) {
    if (code == BN_CLICKED) Click();
}

// ---- TProgressBar

void TProgressBar::Create(TContainer& parent, const Declared& place) {
    redrawWholeOnResize_ = true;
    CreateChild(parent, place, PROGRESS_CLASSW, L"", 0, 0);
    // Themed, the bar is one smooth fill that Windows animates towards each
    // new position, through messages a run does not handle while it works.
    DrawWithoutVisualStyles(handle_);
    SetRange(0, 100);
    SetPosition(0);
}

std::pair<int, int> TProgressBar::Range() const {
    PBRANGE range{};
    SendMessageW(handle_, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
    return {range.iLow, range.iHigh};
}

int TProgressBar::FillWidth() const {
    RECT client{};
    GetClientRect(handle_, &client);
    return client.right - client.left - 2;
}

// ---- TStatusBar

void TStatusBar::Create(TContainer& parent, const Declared& place, const std::vector<int>& panelWidths96) {
    redrawWholeOnResize_ = true;
    CreateChild(parent, place, STATUSCLASSNAMEW, L"", SBARS_SIZEGRIP | CCS_NORESIZE | CCS_NOPARENTALIGN, 0);
    DrawWithoutVisualStyles(handle_);
    SetFont(StatusFont(parent.Dpi()));
    panelWidths96_ = panelWidths96;
    SetParts(parent.Dpi());
}

void TStatusBar::SetParts(int dpi) {
    std::vector<int> edges;
    int right = 0;
    for (int width : panelWidths96_) {
        right += width;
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

std::string TStatusBar::PanelText(int panel) const {
    const auto length = LOWORD(SendMessageW(handle_, SB_GETTEXTLENGTHW, static_cast<WPARAM>(panel), 0));
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(handle_, SB_GETTEXTW, static_cast<WPARAM>(panel), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return rtl::AnsiFromWide(text);
}

// ---- TGroupBox

void TGroupBox::Create(TContainer& parent, const Declared& place) {
    RegisterOwnClass(L"TGroupBox", GetSysColorBrush(COLOR_BTNFACE));
    SetUpContainer(parent.Dpi(), parent.Font(), place.bounds.width);
    redrawWholeOnResize_ = true;
    CreateChild(parent, place, L"TGroupBox", L"", WS_CLIPCHILDREN | WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT,
                CreationParameter());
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
    case WM_SIZE: Realign(); return 0;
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
    default: return DefWindowProcW(handle_, msg, wParam, lParam);
    }
}

// ---- TSplitter

TSplitter* TSplitter::active_ = nullptr;

void TSplitter::Create(TContainer& parent, const Declared& place, TControl& above) {
    RegisterOwnClass(L"TSplitter", GetSysColorBrush(COLOR_BTNFACE));
    above_ = &above;
    above.userHeight_ = true;
    CreateChild(parent, place, L"TSplitter", L"", WS_CLIPSIBLINGS, 0, CreationParameter());
}

int TSplitter::MaxSize() const {
    RECT client{};
    GetClientRect(parent_->Handle(), &client);
    int free = client.bottom;
    for (const TControl* c : parent_->Children())
        if (c != above_ && (c->Layout().align == Align::Top || c->Layout().align == Align::Bottom))
            free -= c->Bounds().height;
    return free - minSize;
}

void TSplitter::DrawOutline() {
    HWND parent = parent_->Handle();
    HDC dc = GetDCEx(parent, nullptr, DCX_CACHE | DCX_CLIPSIBLINGS);
    HGDIOBJ old = SelectObject(dc, PatternBrush());
    const Rect& r = Bounds();
    PatBlt(dc, r.left, above_->Bounds().top + newSize_, r.width, r.height, PATINVERT);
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
    if (apply && newSize_ != above_->Bounds().height) {
        Rect r = above_->Bounds();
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
        startSize_ = above_->Bounds().height;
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
    case WM_LBUTTONUP: EndDrag(true); return 0;
    case WM_CANCELMODE: EndDrag(false); return DefWindowProcW(handle_, msg, wParam, lParam);
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(lParam) != handle_) EndDrag(false);
        return 0;
    default: return DefWindowProcW(handle_, msg, wParam, lParam);
    }
}

}  // namespace vcl
