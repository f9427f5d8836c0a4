// What the system tells of a resolution, with the answers of older systems
// that know only the screen's: the screen's and a window's resolution, a
// system metric and a window's frame at a given resolution.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace vcl {

// The screen's resolution (the system's), 96 where the system cannot tell.
int ScreenDpi();

// The resolution the system gives the window (per monitor), or 0 where the
// system cannot tell.
int WindowDpi(HWND hwnd);

// A system metric at a resolution; older systems give it at the screen's
// resolution only, and it is scaled from there.
int MetricForDpi(int index, int dpi);

// The outer size of a window of the given styles whose client area has the
// given size, with the frame metrics of `dpi`.
SIZE OuterSize(int clientWidth, int clientHeight, DWORD style, DWORD exStyle, int dpi);

}  // namespace vcl
