// Thin wrappers over the standard Win32 controls: each method sends one
// message. A wrapper does not own its window: the parent's destruction
// destroys it.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "vcl/Layout.h"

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

    // Layout settings, read by the parent's realignment.
    Align align = Align::None;
    bool anchorRight = false;
    int rightMargin = 0;
    Rect bounds;
    // The cursor over the control; null for the class's own.
    HCURSOR cursor = nullptr;
    // The height is the user's (a splitter drags it): a change of resolution
    // scales the current height instead of the declared one.
    bool userHeight = false;

    // Moves the control; one whose drawing depends on its size is drawn
    // again whole when its size changes.
    void SetBounds(const Rect& r);
    void SetFont(HFONT font) { SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE); }
    std::wstring Caption() const;
    void SetCaption(const std::wstring& text) { SetWindowTextW(handle_, text.c_str()); }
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
    // Creates the control's window as a child of `parent` at the declared
    // (96-DPI) bounds scaled to the parent's resolution.
    void CreateChild(TContainer& parent, const wchar_t* className, const std::wstring& text, DWORD style,
                     DWORD exStyle, int id, const Rect& bounds96);

    HWND handle_ = nullptr;
    TContainer* parent_ = nullptr;
    Rect declared96_;
    // Set by controls that paint text or frames laid out across their whole
    // size: a resize must not keep any of their old pixels.
    bool redrawWholeOnResize_ = false;
};

// A window of one of our own classes. One static window procedure per
// class; `this` is kept in GWLP_USERDATA from WM_NCCREATE on.
class TCustomWindow : public TControl {
public:
    virtual LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam);

protected:
    static void RegisterOwnClass(const wchar_t* name, UINT style, HBRUSH background);
    static LRESULT CALLBACK StaticWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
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
    // Makes a control known to the form for the dispatch of notifications.
    virtual void Register(TControl* control);

protected:
    // Takes the new resolution and font and places every child again.
    void ChangeChildrenDpi(int newDpi, HFONT font);

    int dpi_ = 96;
    int width96_ = 0;
    HFONT font_ = nullptr;
    std::vector<TControl*> children_;
};

class TLabel : public TControl {
public:
    void Create(TContainer& parent, int id, const Rect& bounds96, const std::wstring& caption, DWORD alignStyle = SS_LEFT);
    TNotifyEvent OnClick;
    // The text colour; CLR_INVALID for the window text colour.
    COLORREF color = CLR_INVALID;
    void Command(int code) override;
    HBRUSH CtlColor(HDC dc) override;
};

class TStaticText : public TControl {
public:
    void Create(TContainer& parent, int id, const Rect& bounds96, const std::wstring& caption);
};

class TEdit : public TControl {
public:
    void Create(TContainer& parent, int id, const Rect& bounds96);
    // The text exactly as typed, as a byte string in the ANSI code page.
    std::string Text() const;
    void SetText(const std::string& ansi) { SetWindowTextA(handle_, ansi.c_str()); }
    void SelectAll() { SendMessageW(handle_, EM_SETSEL, 0, -1); }
    void Command(int code) override;
};

// The log: a multi-line edit that gathers appended lines and hands them to
// the control in batches, because each hand-over costs time that grows with
// the text already there; batches grow with the text, keeping the total
// linear. Reading or clearing the text first hands over what is pending.
class TMemo : public TControl {
public:
    void Create(TContainer& parent, int id, const Rect& bounds96);
    void Clear();
    void AddLine(const std::string& ansi);
    // Hands pending lines to the control and scrolls the last one into view.
    void Flush();
    std::string Text();
    std::size_t Pending() const { return pending_.size(); }

private:
    std::string pending_;
    std::size_t shown_ = 0;  // bytes handed to the control since the last clear
};

class TButton : public TControl {
public:
    void Create(TContainer& parent, int id, const Rect& bounds96, const std::wstring& caption);
    TNotifyEvent OnClick;
    // The access key: the character after '&' in the caption, upper case.
    wchar_t AccessKey() const { return accessKey_; }
    void Click();
    void Command(int code) override;

private:
    wchar_t accessKey_ = 0;
};

class TProgressBar : public TControl {
public:
    void Create(TContainer& parent, int id, const Rect& bounds96);
    int Min() const { return min_; }
    int Max() const { return max_; }
    // A range whose maximum lies below its minimum is refused with
    // EInvalidOperation, and the range stays.
    void SetMin(int value);
    void SetMax(int value);
    // The bar is told of a new position only when its filled part changes,
    // or when the position reaches either end of the range: the control paints
    // on every position it is given (about 1 ms under Wine), which would cost
    // a run of many subfolders more than its copies.
    void SetPosition(int value);
    int Position() const { return position_; }
    void Repaint() { RedrawWindow(handle_, nullptr, nullptr, RDW_UPDATENOW); }

private:
    int FilledWidth(int position) const;

    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
    // The filled width of the position last given to the control; -1 after
    // a change of range.
    int shownFill_ = -1;
};

class TStatusBar : public TControl {
public:
    // Panel widths at 96 DPI; the last panel always reaches the right end.
    void Create(TContainer& parent, int id, const Rect& bounds96, const std::vector<int>& panelWidths96);
    // Setting a panel to the text it holds does nothing.
    void SetPanelText(int panel, const std::string& ansi);
    std::string PanelText(int panel) const;
    void Repaint() { RedrawWindow(handle_, nullptr, nullptr, RDW_UPDATENOW); }
    void ChangeDpi(int oldDpi, int newDpi) override;

private:
    void SetParts(int dpi);

    std::vector<int> panelWidths96_;
    std::vector<std::string> texts_;
};

// The group frame that holds the input controls: our own window class, so
// that its children's notifications reach the form.
class TGroupBox : public TContainer {
public:
    void Create(TContainer& parent, int id, const Rect& bounds96);
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void ChangeDpi(int oldDpi, int newDpi) override;
};

// The bar between the band above it and the control below: dragging it
// with the left button resizes the band above.
class TSplitter : public TCustomWindow {
public:
    void Create(TContainer& parent, int id, const Rect& bounds96, TControl& above);
    int minSize = 30;
    bool Dragging() const { return dragging_; }
    void CancelDrag();
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // The splitter being dragged, if any (Escape cancels it).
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
    HBRUSH pattern_ = nullptr;
    static TSplitter* active_;
};

}  // namespace vcl
