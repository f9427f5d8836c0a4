// The one window procedure of every window class of our own: the object of
// each window is kept in GWLP_USERDATA from WM_NCCREATE on, and each message
// reaches its WndProc inside the library's guard.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace vcl {

class TWindowProcedure {
public:
    virtual LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) = 0;

protected:
    TWindowProcedure() = default;
    ~TWindowProcedure() = default;
    TWindowProcedure(const TWindowProcedure&) = delete;
    TWindowProcedure& operator=(const TWindowProcedure&) = delete;

    // Told the window's handle once it exists (WM_NCCREATE), and null once
    // it is gone (WM_NCDESTROY).
    virtual void Attach(HWND hwnd) = 0;
    // What CreateWindowEx takes as its last argument for such a window.
    void* CreationParameter() { return this; }
    // Registers a class of ours once: `settings` with its procedure filled in.
    static void RegisterOwnClass(WNDCLASSEXW settings);

private:
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
};

}  // namespace vcl
