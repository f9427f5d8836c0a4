// Thin wrappers over the standard Win32 controls: each method sends one
// message, and a wrapper holds nothing of the control's state, only its
// handle and the layout settings its parent reads. What a window does with
// its controls (batching, skipping repaints) is the window's own. A wrapper
// does not own its window: the parent's destruction destroys it.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Layout.h"
#include "WindowProc.h"

namespace vcl {

class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* sender)>;

class TContainer;

class TControl : public TObject {
public:
    TControl() = default;
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    HWND Handle() const { return handle_; }
    TContainer* Parent() const { return parent_; }

    // The layout settings that the parent's realignment reads: how the
    // control follows the parent's size, and its rectangle in the parent's
    // client area. Only moving the control changes them.
    const LayoutItem& Layout() const { return layout_; }
    const Rect& Bounds() const { return layout_.bounds; }
    // The cursor over the control; null for the class's own.
    HCURSOR cursor = nullptr;

    // Moves the control; one whose drawing depends on its size is drawn
    // again whole when its size changes.
    void SetBounds(const Rect& r);
    void SetFont(HFONT font) { SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE); }
    std::wstring Caption() const;
    void SetCaption(const std::wstring& text) { SetWindowTextW(handle_, text.c_str()); }
    // Draws the control before returning, for code that does not return to
    // the message loop.
    void Repaint() { RedrawWindow(handle_, nullptr, nullptr, RDW_UPDATENOW); }
    // What the control does with a WM_COMMAND / WM_NOTIFY it sent its parent.
    virtual void Command(int /*code*/) {}
    virtual LRESULT Notify(NMHDR* /*header*/) { return 0; }
    // Colours of a Static or Edit: the brush, or null for the default.
    virtual HBRUSH CtlColor(HDC /*dc*/) { return nullptr; }
    // Places the control again from its declared (96-DPI) bounds for the
    // parent's new resolution, with the parent's font; `oldDpi` scales what
    // the user changed.
    virtual void ChangeDpi(int oldDpi, int newDpi);

protected:
    // Creates the control's window as a child of `parent` at its declared
    // place, scaled to the parent's resolution. `creationParameter` goes to
    // a window of our own classes.
    void CreateChild(TContainer& parent, const Declared& place, const wchar_t* className, const std::wstring& text,
                     DWORD style, DWORD exStyle, void* creationParameter = nullptr);

    HWND handle_ = nullptr;
    TContainer* parent_ = nullptr;
    // Set by controls that paint text or frames laid out across their whole
    // size: a resize must not keep any of their old pixels.
    bool redrawWholeOnResize_ = false;

private:
    // The splitter hands the height of the band above it to the user.
    friend class TSplitter;

    Declared declared_;
    LayoutItem layout_;
    // The height is the user's (a splitter drags it): a change of resolution
    // scales the current height instead of the declared one.
    bool userHeight_ = false;
};

// A window of one of our own classes.
class TCustomWindow : public TControl, public TWindowProcedure {
public:
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    void Attach(HWND hwnd) override { handle_ = hwnd; }
    // A class of ours with the arrow cursor and a background brush.
    static void RegisterOwnClass(const wchar_t* name, HBRUSH background);
};

// A window whose children are laid out by Align and Anchors.
class TContainer : public TCustomWindow {
public:
    int Dpi() const { return dpi_; }
    HFONT Font() const { return font_; }
    // The width of the client area as declared at 96 DPI.
    int Width96() const { return width96_; }
    // Places every child by the layout rules for the current client size.
    void Realign();
    void AddChild(TControl* child) { children_.push_back(child); }
    const std::vector<TControl*>& Children() const { return children_; }
    // Has the form hand the control's notifications (WM_COMMAND, WM_NOTIFY,
    // WM_CTLCOLOR*) back to it, found by its handle.
    virtual void RouteNotificationsTo(TControl* control);

protected:
    // The container's resolution, font and declared (96-DPI) client width,
    // which its children are placed by.
    void SetUpContainer(int dpi, HFONT font, int width96);
    // Takes the new resolution and font and places every child again.
    void ChangeChildrenDpi(int newDpi, HFONT font);

    int dpi_ = 96;
    int width96_ = 0;
    HFONT font_ = nullptr;
    std::vector<TControl*> children_;
};

class TLabel : public TControl {
public:
    void Create(TContainer& parent, const Declared& place, const std::wstring& caption, DWORD alignStyle = SS_LEFT);
    TNotifyEvent OnClick;
    // The text colour; CLR_INVALID for the window text colour.
    COLORREF color = CLR_INVALID;
    void Command(int code) override;
    HBRUSH CtlColor(HDC dc) override;
};

class TStaticText : public TControl {
public:
    void Create(TContainer& parent, const Declared& place, const std::wstring& caption);
};

class TEdit : public TControl {
public:
    void Create(TContainer& parent, const Declared& place);
    // The text exactly as typed, as a byte string in the ANSI code page.
    std::string Text() const;
    void SetText(const std::string& ansi);
    void SelectAll() { SendMessageW(handle_, EM_SETSEL, 0, -1); }
    void Command(int code) override;
};

// A multi-line edit with both scroll bars and no length limit of its own.
class TMemo : public TControl {
public:
    void Create(TContainer& parent, const Declared& place);
    std::string Text() const;
    void Clear() { SetWindowTextW(handle_, L""); }
    int TextLength() const { return GetWindowTextLengthW(handle_); }
    void Select(int start, int end) { SendMessageW(handle_, EM_SETSEL, static_cast<WPARAM>(start), end); }
    // Replaces the selection (at the end: appends) without an undo step.
    void ReplaceSelection(const std::wstring& text) {
        SendMessageW(handle_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
    }
    void ScrollCaret() { SendMessageW(handle_, EM_SCROLLCARET, 0, 0); }
};

class TButton : public TControl {
public:
    void Create(TContainer& parent, const Declared& place, const std::wstring& caption);
    TNotifyEvent OnClick;
    // Whether `character` is the access key: the character after '&' in the
    // caption, letter case ignored.
    bool IsAccessKey(WPARAM character) const;
    void Click();
    void Command(int code) override;
};

// Drawn in segments, without visual styles.
class TProgressBar : public TControl {
public:
    void Create(TContainer& parent, const Declared& place);
    // The range as the control holds it: minimum, maximum.
    std::pair<int, int> Range() const;
    void SetRange(int min, int max) { SendMessageW(handle_, PBM_SETRANGE32, static_cast<WPARAM>(min), max); }
    int Position() const { return static_cast<int>(SendMessageW(handle_, PBM_GETPOS, 0, 0)); }
    void SetPosition(int value) { SendMessageW(handle_, PBM_SETPOS, static_cast<WPARAM>(value), 0); }
    // The width that the fill spans, inside the control's one-pixel border.
    int FillWidth() const;
};

// Panels with lowered bevels (no visual styles), the system's status font,
// and a size grip.
class TStatusBar : public TControl {
public:
    // Panels of the given widths at 96 DPI, and after them one more that
    // takes the rest of the bar: the system gives the last panel all the
    // width that is left, whatever width it is given.
    void Create(TContainer& parent, const Declared& place, const std::vector<int>& panelWidths96);
    void SetPanelText(int panel, const std::wstring& text) {
        SendMessageW(handle_, SB_SETTEXTW, static_cast<WPARAM>(panel), reinterpret_cast<LPARAM>(text.c_str()));
    }
    // The panel's text, as a byte string in the ANSI code page.
    std::string PanelText(int panel) const;
    void ChangeDpi(int oldDpi, int newDpi) override;

private:
    void SetParts(int dpi);

    std::vector<int> panelWidths96_;
};

// The group frame that holds the input controls: our own window class, so
// that its children's notifications reach the form.
class TGroupBox : public TContainer {
public:
    void Create(TContainer& parent, const Declared& place);
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void ChangeDpi(int oldDpi, int newDpi) override;
};

// The bar between the band above it and the control below: dragging it
// with the left button resizes the band above.
class TSplitter : public TCustomWindow {
public:
    void Create(TContainer& parent, const Declared& place, TControl& above);
    int minSize = 30;
    void CancelDrag();
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // The splitter being dragged, if any: the form takes every Escape and
    // cancels the drag with it.
    static TSplitter* Active() { return active_; }

private:
    int MaxSize() const;
    void DrawOutline();
    void EndDrag(bool apply);

    TControl* above_ = nullptr;
    bool dragging_ = false;
    bool outlineShown_ = false;
    int downY_ = 0;
    int startSize_ = 0;
    int newSize_ = 0;
    static TSplitter* active_;
};

}  // namespace vcl
