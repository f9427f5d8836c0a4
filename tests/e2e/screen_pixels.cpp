#include "screen_pixels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <vector>

namespace e2e {
namespace {

using Pixels = std::vector<std::uint32_t>;

// Draws into a 32-bit top-down bitmap of w x h and returns its pixels.
template <class Paint>
Pixels Render(int w, int h, Paint paint) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    Pixels pixels;
    if (bitmap) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        paint(memory, screen);
        GdiFlush();
        const auto* first = static_cast<const std::uint32_t*>(bits);
        pixels.assign(first, first + static_cast<std::size_t>(w) * h);
        SelectObject(memory, old);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

Pixels IconOn(HICON icon, int w, int h, COLORREF background) {
    return Render(w, h, [&](HDC dc, HDC) {
        HBRUSH brush = CreateSolidBrush(background);
        RECT all{0, 0, w, h};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        DrawIconEx(dc, 0, 0, icon, w, h, 0, nullptr, DI_NORMAL);
    });
}

}  // namespace

std::uint32_t MostFrequentColour(const std::vector<std::uint32_t>& pixels) {
    std::map<std::uint32_t, std::size_t> counts;
    for (std::uint32_t p : pixels) ++counts[p];
    std::uint32_t colour = 0;
    std::size_t most = 0;
    for (const auto& [c, n] : counts)
        if (n > most) most = n, colour = c;
    return colour;
}

bool NearColour(std::uint32_t a, std::uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int da = static_cast<int>((a >> shift) & 0xFF);
        const int db = static_cast<int>((b >> shift) & 0xFF);
        if (std::abs(da - db) > 8) return false;
    }
    return true;
}

std::vector<std::uint32_t> ReadScreen(const RECT& area) {
    const int w = area.right - area.left, h = area.bottom - area.top;
    if (w <= 0 || h <= 0) return {};
    Pixels pixels = Render(w, h,
                           [&](HDC dc, HDC screen) { BitBlt(dc, 0, 0, w, h, screen, area.left, area.top, SRCCOPY); });
    for (std::uint32_t& p : pixels) p &= 0xFFFFFF;
    return pixels;
}

bool ScreenShowsIcon(HICON icon, int w, int h, const RECT& area) {
    const int aw = area.right - area.left, ah = area.bottom - area.top;
    if (!icon || w <= 0 || h <= 0 || aw < w || ah < h) return false;
    const Pixels shown = Render(aw, ah, [&](HDC dc, HDC screen) {
        BitBlt(dc, 0, 0, aw, ah, screen, area.left, area.top, SRCCOPY);
    });
    const Pixels onBlack = IconOn(icon, w, h, RGB(0, 0, 0));
    const Pixels onWhite = IconOn(icon, w, h, RGB(255, 255, 255));
    if (shown.empty() || onBlack.empty() || onWhite.empty()) return false;

    std::vector<std::size_t> covered;
    for (std::size_t i = 0; i < onBlack.size(); ++i)
        if ((onBlack[i] & 0xFFFFFF) == (onWhite[i] & 0xFFFFFF)) covered.push_back(i);
    if (covered.size() < onBlack.size() / 4) return false;

    for (int oy = 0; oy + h <= ah; ++oy)
        for (int ox = 0; ox + w <= aw; ++ox) {
            bool all = true;
            for (std::size_t i : covered) {
                const int x = static_cast<int>(i) % w, y = static_cast<int>(i) / w;
                if (!NearColour(onBlack[i], shown[static_cast<std::size_t>(oy + y) * aw + ox + x])) {
                    all = false;
                    break;
                }
            }
            if (all) return true;
        }
    return false;
}

std::vector<std::uint32_t> SettledScreen(const QuorvaneProcess& program, const RECT& area) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    RECT caret{};
    if (GetGUIThreadInfo(program.UiThreadId(), &info) && info.hwndCaret) {
        caret = info.rcCaret;
        MapWindowPoints(info.hwndCaret, HWND_DESKTOP, reinterpret_cast<POINT*>(&caret), 2);
        InflateRect(&caret, 2, 2);
    }
    // Each reading once the program has handled every message, its paints
    // too; the next try of the wait comes a moment later.
    Pixels last;
    Pixels now;
    bool idle = true;
    const bool settled = WaitUntil(kStepTimeoutMs, [&] {
        idle = program.WaitIdle(kStepTimeoutMs) && idle;
        now = ReadScreen(area);
        const int w = area.right - area.left;
        for (std::size_t i = 0; i < now.size(); ++i) {
            const POINT p{area.left + static_cast<LONG>(i % w), area.top + static_cast<LONG>(i / w)};
            if (PtInRect(&caret, p)) now[i] = 0;
        }
        const bool same = !now.empty() && now == last;
        last = now;
        return same;
    });
    EXPECT_TRUE(idle) << "the program did not go idle";
    EXPECT_TRUE(settled) << "no two readings of the screen agreed within " << kStepTimeoutMs << " ms";
    return now;
}

}  // namespace e2e
