// What the screen shows, for checks that only the pixels can answer: which
// icon a window of another process draws.
#pragma once

#include <windows.h>

namespace e2e {

// Whether the screen shows `icon`, drawn at w x h, somewhere inside `area`
// (screen coordinates): every pixel that the icon covers whatever lies below
// it must be there. Transparent and blended pixels are not compared.
bool ScreenShowsIcon(HICON icon, int w, int h, const RECT& area);

}  // namespace e2e
