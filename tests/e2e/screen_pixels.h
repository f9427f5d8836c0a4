// What the screen shows, for checks that only the pixels can answer: which
// icon a window of another process draws, what a window shows after a
// resize, how a control of another process is drawn.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "quorvane_process.h"

namespace e2e {

// Whether two 0x00RRGGBB pixels differ by at most 8 in each channel.
bool NearColour(std::uint32_t a, std::uint32_t b);

// The colour most of `pixels` have: the background of a reading of text.
std::uint32_t MostFrequentColour(const std::vector<std::uint32_t>& pixels);

// The pixels of `area` (screen coordinates) as 0x00RRGGBB, row by row.
std::vector<std::uint32_t> ReadScreen(const RECT& area);

// Whether the screen shows `icon`, drawn at w x h, somewhere inside `area`
// (screen coordinates): every pixel that the icon covers whatever lies below
// it must be there. Transparent and blended pixels are not compared.
bool ScreenShowsIcon(HICON icon, int w, int h, const RECT& area);

// What the screen shows in `area` once `program` has drawn: two successive
// readings, each taken once the program is idle, that agree; a failure is
// recorded when none agree in time. The caret blinks: its rectangle, a
// little widened, reads as 0 in both.
std::vector<std::uint32_t> SettledScreen(const QuorvaneProcess& program, const RECT& area);

}  // namespace e2e
