// The form: a top-level window owned by the application's hidden window,
// laid out by Align bands and Anchors, scaled to the screen resolution when
// it is created. It hands its children's notifications back to them.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "Controls.h"

namespace vcl {

class TForm : public TContainer {
public:
    TForm() = default;
    ~TForm() override;

    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // Keys that the form handles before the focused control sees them: Tab
    // order, access keys, Enter on a button, Escape. True when handled.
    virtual bool HandleDialogKey(const MSG& msg);

    // The controls that take the focus, in tab order.
    std::vector<HWND> TabOrder() const;
    void SetTabOrder(std::vector<TControl*> order) { tabOrder_ = std::move(order); }
    void SelectNext(HWND from, bool forward);

    // Every control of the form, for the dispatch of notifications by handle.
    void RouteNotificationsTo(TControl* control) override { controls_.push_back(control); }
    TControl* FindControl(HWND hwnd) const;

    // Centred on the screen when first shown.
    void Show(int showCommand);
    // Destroys the window and its controls while the controls still exist.
    void DestroyHandle();
    // Takes a new resolution (WM_DPICHANGED): the form's fonts made again,
    // every control placed again from its declared bounds (a height the
    // user dragged scaled), and the suggested window rectangle, if any.
    void ApplyDpi(int newDpi, const RECT* suggested);
    // The window's outer size at another resolution, as the layout scales
    // it (what it answers WM_GETDPISCALEDSIZE with).
    SIZE SizeAtDpi(int newDpi) const;

protected:
    // Creates the (hidden) window with a client area of the given 96-DPI
    // size, and the form's font, at the window's resolution.
    void CreateForm(const std::wstring& caption, int clientWidth96, int clientHeight96);
    // Creates the controls declared in `rows`, in their order (which is the
    // z-order), each in the container that its row names as parent (0: the
    // form): `create` makes the control of one row in the parent it is
    // given, and returns it. A parent that is not a container declared
    // before the row is an error.
    void CreateControls(std::span<const Declared> rows,
                        const std::function<TControl&(const Declared&, TContainer&)>& create);
    // A tooltip over the control.
    void AddHint(TControl& control, const std::wstring& text);

private:
    // The form's font at a resolution, deleted with the form.
    HFONT CreateFormFont(int dpi);
    void RestoreFocus();
    // The program's icon at the window's resolution, large and small.
    void LoadIcons();

    std::vector<TControl*> controls_;
    std::vector<TControl*> tabOrder_;
    std::vector<HFONT> fonts_;
    HICON icons_[2] = {};  // loaded for the window: large, small
    int height96_ = 0;
    HWND tooltip_ = nullptr;
    HWND lastFocus_ = nullptr;
    bool shown_ = false;
};

}  // namespace vcl
