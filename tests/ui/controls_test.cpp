// The controls through the operations of the copy run: the progress bar's
// range, the status panels, and the log's batched lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Exceptions.h"
#include "ExpectedTexts.h"
#include "ui_support.h"

#include <uxtheme.h>

namespace {

using uitest::MainWindowTest;

class ControlsTest : public MainWindowTest {
protected:
    bool Invalid(HWND hwnd) { return GetUpdateRect(hwnd, nullptr, FALSE) != FALSE; }
};

TEST_F(ControlsTest, ProgressBarStartsEmptyAndRefusesAMaximumBelowItsMinimum) {
    EXPECT_EQ(Range(), (std::pair<int, int>{0, 100}));
    EXPECT_EQ(form->bp.Position(), 0);
    struct Row {
        const char* name;
        int min, max;
        bool refused;
        std::pair<int, int> range;
    } rows[] = {
        {"ordinary range", 0, 9, false, {0, 9}},
        {"one position", 0, 0, false, {0, 0}},
        {"maximum below the minimum (no subfolder)", 0, -1, true, {0, 0}},
        {"a later good range", 0, 4, false, {0, 4}},
        {"far below", 0, -1000, true, {0, 4}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        bool refused = false;
        try {
            form->SetProgressMin(r.min);
            form->SetProgressMax(r.max);
        } catch (const EInvalidOperation& e) {
            refused = true;
            EXPECT_EQ(e.Message(), "Propiedad TProgressBar fuera de rango");
        }
        EXPECT_EQ(refused, r.refused);
        EXPECT_EQ(Range(), r.range);
        EXPECT_EQ(form->bp.Range(), r.range);
    }
    form->SetProgressPosition(3);
    form->RepaintProgressBar();
    EXPECT_EQ(form->bp.Position(), 3);
    EXPECT_FALSE(Invalid(Child(IDC_BP)));
}

// Whatever positions the run gives the bar, it shows on screen exactly what
// a bar of the same size shows when it is set straight to the same position.
class BarPixels {
public:
    explicit BarPixels(HWND bar) : bar_(bar) {
        GetClientRect(bar, &size_);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = size_.right;
        info.bmiHeader.biHeight = -size_.bottom;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        memory_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateDIBSection(memory_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
        old_ = SelectObject(memory_, bitmap_);
    }
    ~BarPixels() {
        SelectObject(memory_, old_);
        DeleteObject(bitmap_);
        DeleteDC(memory_);
    }
    BarPixels(const BarPixels&) = delete;
    BarPixels& operator=(const BarPixels&) = delete;

    // The bar's client area as the screen shows it now.
    std::vector<DWORD> Read() {
        HDC dc = GetDC(bar_);
        BitBlt(memory_, 0, 0, size_.right, size_.bottom, dc, 0, 0, SRCCOPY);
        ReleaseDC(bar_, dc);
        GdiFlush();
        return std::vector<DWORD>(bits_, bits_ + static_cast<std::size_t>(size_.right) * size_.bottom);
    }

private:
    HWND bar_;
    RECT size_{};
    HDC memory_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    DWORD* bits_ = nullptr;
};

// Empty when both pictures are the same; otherwise how many pixels differ and
// the first of them.
std::string PixelDifference(const std::vector<DWORD>& shown, const std::vector<DWORD>& expected, int width) {
    std::size_t count = 0;
    std::size_t first = 0;
    for (std::size_t i = 0; i < shown.size() && i < expected.size(); ++i)
        if (shown[i] != expected[i] && count++ == 0) first = i;
    if (count == 0 && shown.size() == expected.size()) return "";
    char text[128];
    std::snprintf(text, sizeof text, "%zu pixels differ, first at x %zu y %zu: %06lx instead of %06lx", count,
                  first % static_cast<std::size_t>(width), first / static_cast<std::size_t>(width),
                  static_cast<unsigned long>(shown[first] & 0xFFFFFF),
                  static_cast<unsigned long>(expected[first] & 0xFFFFFF));
    return text;
}

TEST_F(ControlsTest, ProgressBarShowsThePixelsOfEveryPosition) {
    HWND bar = Child(IDC_BP);
    RECT client{};
    GetClientRect(bar, &client);
    const int width = client.right - client.left;
    ASSERT_GT(width, 0);
    // The reference: a bar of the same size and styles, alone on the screen
    // below the window, given every position directly.
    RECT frame{};
    GetWindowRect(form->Handle(), &frame);
    HWND reference = CreateWindowExW(static_cast<DWORD>(GetWindowLongPtrW(bar, GWL_EXSTYLE)), PROGRESS_CLASSW, L"",
                                     WS_POPUP | WS_VISIBLE |
                                         (static_cast<DWORD>(GetWindowLongPtrW(bar, GWL_STYLE)) & 0xFFFF),
                                     frame.left, frame.bottom + 10, width, client.bottom, form->Handle(), nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(reference, nullptr);
    // Drawn without visual styles, as the window's bar is, and then with a
    // client area of the bar's size whatever frame that gives it.
    SetWindowTheme(reference, L" ", L" ");
    SetWindowPos(reference, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    RECT referenceClient{};
    GetClientRect(reference, &referenceClient);
    SetWindowPos(reference, nullptr, 0, 0, 2 * width - referenceClient.right,
                 2 * client.bottom - referenceClient.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(uitest::WaitFor("the reference bar's new size", [&] {
        GetClientRect(reference, &referenceClient);
        return referenceClient.right == width && referenceClient.bottom == client.bottom;
    }));
    ASSERT_EQ(referenceClient.right, width);
    ASSERT_EQ(referenceClient.bottom, client.bottom);
    BarPixels shown(bar);
    BarPixels expected(reference);
    for (const int count : {1, 2, 7, width, 10000}) {
        SCOPED_TRACE("range 0 to " + std::to_string(count - 1));
        form->SetProgressMin(0);
        form->SetProgressMax(count - 1);
        form->SetProgressPosition(0);
        SendMessageW(reference, PBM_SETRANGE32, 0, count - 1);
        for (int i = 0; i < count; ++i) {
            form->SetProgressPosition(i);
            form->RepaintProgressBar();
            ASSERT_FALSE(Invalid(bar)) << "position " << i;
            // A long range is compared at a sample of its positions and at its end.
            if (count > width && i % 13 != 0 && i < count - 20) continue;
            SendMessageW(reference, PBM_SETPOS, static_cast<WPARAM>(i), 0);
            UpdateWindow(reference);
            ASSERT_EQ(PixelDifference(shown.Read(), expected.Read(), width), "") << "position " << i;
        }
        // At both ends of the range the control holds the position itself.
        EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), count - 1);
        form->SetProgressPosition(0);
        EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 0);
    }
    DestroyWindow(reference);
}

// Counts the texts that reach the status bar control itself.
WNDPROC g_statusProc = nullptr;
int g_statusTexts = 0;
LRESULT CALLBACK CountingStatusProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == SB_SETTEXTA || msg == SB_SETTEXTW) ++g_statusTexts;
    return CallWindowProcW(g_statusProc, hwnd, msg, wParam, lParam);
}

TEST_F(ControlsTest, PanelsTakeTheirTextsAndIgnoreTheSameTextAgain) {
    HWND be = Child(IDC_BE);
    EXPECT_EQ(form->be.PanelText(0), "");
    EXPECT_EQ(form->be.PanelText(1), "");
    g_statusProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(be, GWLP_WNDPROC,
                                                               reinterpret_cast<LONG_PTR>(CountingStatusProc)));
    struct Row {
        const char* name;
        int panel;
        std::string text;
        bool reachesTheControl;
    } rows[] = {
        {"a new text in panel 1", 1, expected::kStarting, true},
        {"the same text again", 1, expected::kStarting, false},
        {"a text in panel 0", 0, "OK: 2 | E: 1", true},
        {"panel 1 keeps its own text", 1, expected::kStarting, false},
        {"ANSI bytes from the file system", 1, expected::CopyingTo("C:\\datos\\a\xF1o.pdf"), true},
        {"the same ANSI text", 1, expected::CopyingTo("C:\\datos\\a\xF1o.pdf"), false},
        {"empty again", 0, "", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        g_statusTexts = 0;
        form->SetPanelText(r.panel, r.text);
        EXPECT_EQ(g_statusTexts, r.reachesTheControl ? 1 : 0);
        InvalidateRect(be, nullptr, FALSE);
        form->RepaintStatusBar();
        EXPECT_FALSE(Invalid(be));  // repainted before returning
        EXPECT_EQ(form->be.PanelText(r.panel), r.text);
    }
    SetWindowLongPtrW(be, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_statusProc));
    // The control shows the ANSI text as the right characters.
    form->SetPanelText(1, "a\xF1o");
    wchar_t wide[16] = {};
    SendMessageW(be, SB_GETTEXTW, 1, reinterpret_cast<LPARAM>(wide));
    EXPECT_STREQ(wide, L"a\u00F1o");
}

TEST_F(ControlsTest, LogKeepsEveryLineInOrderAcrossBatches) {
    struct Row {
        const char* name;
        int lines;
    } rows[] = {{"one line", 1}, {"a few lines", 7}, {"5,000 lines", 5000}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        form->ClearLog();
        std::string want;
        bool handedOverDuringTheRun = false;
        for (int i = 0; i < r.lines; ++i) {
            std::string line = "Copiado: C:\\datos\\" + std::to_string(i) + "\\acta.pdf -> C:\\datos\\" +
                               std::to_string(i) + ".pdf";
            form->AddLogLine(line);
            want += line + "\r\n";
            if (GetWindowTextLengthA(Child(IDC_TXTRESULTADO)) > 0) handedOverDuringTheRun = true;
        }
        if (r.lines == 5000) {
            EXPECT_TRUE(handedOverDuringTheRun);
            EXPECT_GT(want.size(), 30000u);  // past the edit control's own start limit
        }
        form->HandOverLog();
        EXPECT_EQ(LogText(), want);
        EXPECT_EQ(form->LogPending(), 0u);
    }
    // The last line is in view after the hand-over.
    HWND log = Child(IDC_TXTRESULTADO);
    const LRESULT first = SendMessageW(log, EM_GETFIRSTVISIBLELINE, 0, 0);
    const LRESULT count = SendMessageW(log, EM_GETLINECOUNT, 0, 0);
    EXPECT_GT(first, count - 40);
}

// Gathered lines reach the log by themselves once the window handles its
// messages again; clearing the log drops them.
TEST_F(ControlsTest, GatheredLinesReachTheLogBackInTheLoopAndClearingDropsThem) {
    form->ClearLog();
    form->AddLogLine("uno");
    form->AddLogLine("dos");
    EXPECT_GT(form->LogPending(), 0u);
    EXPECT_EQ(LogText(), "");
    EXPECT_TRUE(uitest::WaitFor("the gathered lines to be handed over", [&] { return form->LogPending() == 0; }));
    EXPECT_EQ(form->LogPending(), 0u);
    EXPECT_EQ(LogText(), "uno\r\ndos\r\n");
    form->AddLogLine("tres");
    form->ClearLog();
    // The hand-over that "tres" asked for has come and found nothing.
    ASSERT_TRUE(uitest::HandlePostedMessages(form->Handle()));
    EXPECT_EQ(LogText(), "");
}

TEST_F(ControlsTest, LogHasNoLengthLimit) {
    // A line longer than the edit control's initial limit, then one more.
    const std::string big(70000, 'x');
    form->ClearLog();
    form->AddLogLine(big);
    form->AddLogLine("fin");
    form->HandOverLog();
    EXPECT_EQ(LogText(), big + "\r\nfin\r\n");
    // The user can still type into it.
    EXPECT_EQ(GetWindowLongPtrW(Child(IDC_TXTRESULTADO), GWL_STYLE) & ES_READONLY, 0);
    EXPECT_NE(GetWindowLongPtrW(Child(IDC_TXTRESULTADO), GWL_STYLE) & WS_HSCROLL, 0);
    EXPECT_NE(GetWindowLongPtrW(Child(IDC_TXTRESULTADO), GWL_STYLE) & WS_VSCROLL, 0);
}

TEST_F(ControlsTest, MinimisingTheWindowMinimisesTheApplication) {
    SendMessageW(form->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(uitest::WaitFor("the application minimised and the window hidden",
                                [&] { return IsIconic(app->Handle()) && !IsWindowVisible(form->Handle()); }));
    EXPECT_TRUE(IsIconic(app->Handle()));
    EXPECT_FALSE(IsWindowVisible(form->Handle()));
    SendMessageW(app->Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_TRUE(uitest::WaitFor("the application restored and the window shown",
                                [&] { return !IsIconic(app->Handle()) && IsWindowVisible(form->Handle()); }));
    EXPECT_FALSE(IsIconic(app->Handle()));
    EXPECT_TRUE(IsWindowVisible(form->Handle()));
    EXPECT_FALSE(IsIconic(form->Handle()));
}

TEST_F(ControlsTest, ClosingPostsQuitWithoutAQuestion) {
    EXPECT_EQ(SendMessageW(form->Handle(), WM_QUERYENDSESSION, 0, 0), TRUE);
    SendMessageW(form->Handle(), WM_CLOSE, 0, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 0u);
    EXPECT_TRUE(uitest::Boxes().empty());
}

}  // namespace
