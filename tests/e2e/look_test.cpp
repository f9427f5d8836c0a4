// The main window as the screen shows it: after a resize it shows what a
// full repaint shows, and with the system's visual styles on the progress
// bar is drawn in segments and the status panels with lowered bevels.
#include <windows.h>
#include <uxtheme.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "ExpectedTexts.h"
#include "TempTree.h"
#include "program_test.h"
#include "screen_pixels.h"

namespace e2e {
namespace {

using Pixels = std::vector<std::uint32_t>;

RECT ScreenRect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

// The rectangle of `inner` (in `window`'s client area) on the screen.
RECT ClientToScreenRect(HWND window, RECT inner) {
    MapWindowPoints(window, HWND_DESKTOP, reinterpret_cast<POINT*>(&inner), 2);
    return inner;
}

int Brightness(std::uint32_t p) { return static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)); }

class Look : public ProgramTest {
protected:
    // A program after a run over three subfolders, the pointer away from
    // its window (no tooltip, no hot tracking).
    QuorvaneProcess* AfterARun() {
        MakeTree();
        QuorvaneProcess* program = LaunchAndRun(tree_.Root(), "acta.pdf");
        if (!program) return nullptr;
        EXPECT_EQ(expected::kFinished, program->PanelText(1));
        return program;
    }

    void MakeTree() {
        for (const char* name : {"2023", "2024", "Beta"}) {
            tree_.Folder(name);
            tree_.File(std::string(name) + "\\acta.pdf", name);
        }
    }

    TempTree tree_;
};

TEST_F(Look, AResizeShowsWhatAFullRepaintShows) {
    QuorvaneProcess* program = AfterARun();
    ASSERT_NE(nullptr, program);
    HWND main = program->MainWindow();
    struct Part {
        const char* name;
        int id;
    } const parts[] = {
        {"status bar be", IDC_BE}, {"link line LWEB", IDC_LWEB}, {"input group GroupBox1", IDC_GROUPBOX1}};
    struct Size {
        int w, h;
    } const sizes[] = {{700, 450}, {900, 600}};
    for (const Size& size : sizes) {
        SCOPED_TRACE(testing::Message() << "window resized to " << size.w << "x" << size.h);
        ASSERT_TRUE(SetWindowPos(main, nullptr, 0, 0, size.w, size.h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
        ASSERT_TRUE(program->WaitIdle(kStepTimeoutMs));
        RECT frame = ScreenRect(main);
        ASSERT_EQ(size.w, frame.right - frame.left);
        std::vector<Pixels> shown;
        for (const Part& part : parts) shown.push_back(SettledScreen(*program, ScreenRect(program->Control(part.id))));

        ASSERT_TRUE(RedrawWindow(main, nullptr, nullptr,
                                 RDW_ALLCHILDREN | RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_FRAME));
        for (std::size_t i = 0; i < std::size(parts); ++i) {
            SCOPED_TRACE(parts[i].name);
            const RECT area = ScreenRect(program->Control(parts[i].id));
            const Pixels repainted = SettledScreen(*program, area);
            ASSERT_EQ(repainted.size(), shown[i].size());
            const int w = area.right - area.left;
            std::size_t differing = 0, first = 0;
            for (std::size_t p = 0; p < repainted.size(); ++p)
                if (repainted[p] != shown[i][p] && differing++ == 0) first = p;
            EXPECT_EQ(0u, differing) << "pixels that differ from the full repaint, the first at (" << first % w << ", "
                                     << first / w << ") in the control: shown " << std::hex << shown[i][first]
                                     << ", repainted " << repainted[first];
        }
    }
}

TEST_F(Look, SegmentedBarAndLoweredPanelsWithVisualStylesOn) {
    // The premise: the prefix draws with a theme, so that the program's
    // comctl32 version 6 controls would be themed unless it says not.
    ASSERT_TRUE(IsThemeActive()) << "the Wine prefix has no theme on: this test would prove nothing";
    MakeTree();
    QuorvaneProcess* program = Launch();
    ASSERT_NE(nullptr, program);
    SetCursorPos(0, 0);
    HWND bar = program->Control(IDC_BP);
    RECT client{};
    GetClientRect(bar, &client);
    // One row through the middle of the bar, inside its border.
    const RECT row = ClientToScreenRect(bar, RECT{3, client.bottom / 2, client.right - 3, client.bottom / 2 + 1});
    const Pixels empty = SettledScreen(*program, row);
    ASSERT_FALSE(empty.empty());

    // At start: an empty bar, one colour along the row.
    std::size_t other = 0;
    for (std::uint32_t p : empty) other += NearColour(p, empty[0]) ? 0 : 1;
    EXPECT_EQ(0u, other) << "the empty bar is not one colour along its middle";

    ASSERT_TRUE(TypeAndRun(*program, tree_.Root(), "acta.pdf"));
    ASSERT_EQ(program->ProgressHigh(), program->ProgressPosition());
    const Pixels full = SettledScreen(*program, row);
    ASSERT_EQ(empty.size(), full.size());

    // After the run: full, in segments, a gap of the empty bar's colour
    // between each two.
    struct Run {
        std::size_t begin, end;
    };
    std::vector<Run> runs;
    for (std::size_t x = 0; x < full.size(); ++x) {
        if (NearColour(full[x], empty[0])) continue;
        if (!runs.empty() && runs.back().end == x) {
            runs.back().end = x + 1;
        } else {
            runs.push_back(Run{x, x + 1});
        }
    }
    std::ostringstream described;
    for (const Run& r : runs) described << " [" << r.begin << "," << r.end << ")";
    SCOPED_TRACE("filled runs along the bar:" + described.str());
    ASSERT_GE(runs.size(), 5u) << "the bar is not drawn in segments";
    EXPECT_LE(runs.front().begin, 2u);
    const std::size_t segment = runs.front().end - runs.front().begin;
    EXPECT_LE(full.size() - runs.back().end, segment + 4) << "the bar is not full";
    for (std::size_t i = 1; i < runs.size(); ++i) {
        const std::size_t gap = runs[i].begin - runs[i - 1].end;
        EXPECT_GE(gap, 1u);
        EXPECT_LE(gap, 4u) << "between segments " << i - 1 << " and " << i;
    }

    // Both status panels: a lowered bevel, its top edge darker than its
    // bottom edge (a flat themed panel has the same colour on both).
    HWND status = program->Control(IDC_BE);
    for (int panel : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "status panel " << panel);
        const RECT part = program->PanelRect(panel);
        ASSERT_GT(part.right - part.left, 30);
        // The middle of each edge: no corner, no size grip.
        const RECT top = ClientToScreenRect(status, RECT{part.left + 4, part.top, part.left + 24, part.top + 1});
        const RECT bottom = ClientToScreenRect(status,
                                               RECT{part.left + 4, part.bottom - 1, part.left + 24, part.bottom});
        const Pixels topRow = SettledScreen(*program, top), bottomRow = SettledScreen(*program, bottom);
        ASSERT_EQ(topRow.size(), bottomRow.size());
        std::size_t notDarker = 0, first = 0;
        for (std::size_t x = 0; x < topRow.size(); ++x)
            if (Brightness(topRow[x]) + 60 >= Brightness(bottomRow[x]) && notDarker++ == 0) first = x;
        EXPECT_EQ(0u, notDarker) << "of " << topRow.size() << " pixels along the edges, the top one is not darker "
                                 << "than the bottom one; the first: top " << std::hex << topRow[first] << ", bottom "
                                 << bottomRow[first];
    }
}

// One past the last column of a w-pixel-wide reading that holds ink, a pixel
// apart from the reading's background; 0 when none does.
int InkEnd(const Pixels& pixels, int w) {
    const std::uint32_t background = MostFrequentColour(pixels);
    int end = 0;
    for (std::size_t p = 0; p < pixels.size(); ++p)
        if (!NearColour(pixels[p], background)) end = std::max(end, static_cast<int>(p % w) + 1);
    return end;
}

// The label "Carpeta" shows its whole text, and its ink ends before the
// folder field begins, at the screen's resolution and at a scaled one, in
// whatever face the system draws the window's font in. Its whole text is
// what the label draws when it is made four times as wide, with the field
// hidden so that nothing covers it.
TEST_F(Look, TheFolderLabelShowsItsWholeTextBeforeTheField) {
    for (DWORD dpi : {96u, 144u}) {
        SCOPED_TRACE(testing::Message() << "at " << dpi << " DPI");
        QuorvaneProcess* program = Launch(SW_SHOWNORMAL, dpi);
        ASSERT_NE(nullptr, program);
        SetCursorPos(0, 0);
        HWND label = program->Control(IDC_LABEL1), field = program->Control(IDC_TXTCARPETA);
        const RECT labelRect = ScreenRect(label), fieldRect = ScreenRect(field);
        const int w = labelRect.right - labelRect.left, h = labelRect.bottom - labelRect.top;
        // The premise: the program laid its window out at this resolution.
        ASSERT_NEAR(MulDiv(13, static_cast<int>(dpi), 96), h, 1) << "the label's height";
        ASSERT_LE(labelRect.right, fieldRect.left);

        const int gap = fieldRect.left - labelRect.left;
        const Pixels shown = SettledScreen(*program,
                                           RECT{labelRect.left, labelRect.top, fieldRect.left, labelRect.bottom});
        ShowWindow(field, SW_HIDE);
        ASSERT_TRUE(SetWindowPos(label, nullptr, 0, 0, 4 * w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
        ASSERT_TRUE(program->WaitIdle(kStepTimeoutMs));
        const Pixels whole = SettledScreen(*program, RECT{labelRect.left, labelRect.top, labelRect.left + 4 * w,
                                                          labelRect.bottom});
        ASSERT_EQ(static_cast<std::size_t>(4 * w) * h, whole.size());
        ASSERT_EQ(static_cast<std::size_t>(gap) * h, shown.size());

        const int inkEnd = InkEnd(whole, 4 * w);
        ASSERT_GT(inkEnd, 0) << "the label draws nothing";
        EXPECT_LE(inkEnd, gap) << "the text's ink ends " << inkEnd - gap << " pixels past the field's left edge";
        std::size_t differing = 0, first = 0;
        for (std::size_t p = 0; p < shown.size(); ++p) {
            const std::size_t x = p % gap, y = p / gap;
            if (!NearColour(shown[p], whole[y * 4 * w + x]) && differing++ == 0) first = p;
        }
        EXPECT_EQ(0u, differing) << "pixels of the label as shown that differ from its whole text, the first at ("
                                 << first % gap << ", " << first / gap << "); its text ends at " << inkEnd
                                 << " of the label's " << w << " pixels";
    }
}

}  // namespace
}  // namespace e2e
