// Keyboard and mouse on the real window: tab order, the selection rule of
// the edit fields, the access key, Enter and Escape, the link line.
#include <gtest/gtest.h>

#include "ui_support.h"
#include "Text.h"

namespace {

using uitest::MainWindowTest;
using uitest::PressKey;

class InputTest : public MainWindowTest {
protected:
    // The base set-up goes first because it provides the form. The Start button's handler is then
    // replaced by a counter, so a test can tell a start without running the real work.
    void SetUp() override {
        MainWindowTest::SetUp();
        form->bIniciar.OnClick = [this](vcl::TObject*) { ++starts; };
    }
    // Asks for the selection through the two pointers. Equal values mean a caret with nothing
    // selected: {8, 8} is the caret after the eighth character, {0, 8} the first eight characters
    // selected.
    std::pair<DWORD, DWORD> Selection(int id) {
        DWORD start = 0, end = 0;
        SendMessageW(Child(id), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return {start, end};
    }
    // Waits until the focus has arrived before the test goes on to send keys. A timeout is
    // recorded as a failure but does not stop the test.
    void Focus(int id) {
        SetFocus(Child(id));
        EXPECT_TRUE(uitest::WaitFor("the focus", [&] { return GetFocus() == Child(id); }));
    }
    int starts = 0;
};

// Nothing in the test sets the focus, so this is where the window itself puts it.
TEST_F(InputTest, FocusStartsInTheFolderField) { EXPECT_EQ(GetFocus(), Child(IDC_TXTCARPETA)); }

// The steps form one chain, each starting where the one before ended. Four Tabs come back to
// txtCarpeta; two steps with Shift then go backwards over the wrap to the log and the button.
TEST_F(InputTest, TabCyclesThroughTheFourFocusableControls) {
    struct Step {
        const char* name;
        bool shift;
        int want;
    } steps[] = {
        {"Tab from txtCarpeta", false, IDC_TXTNOMBREFICHERO},
        {"Tab from txtNombreFichero", false, IDC_BINICIAR},
        {"Tab from bIniciar", false, IDC_TXTRESULTADO},
        {"Tab from the log wraps", false, IDC_TXTCARPETA},
        {"Shift+Tab from txtCarpeta wraps back", true, IDC_TXTRESULTADO},
        {"Shift+Tab from the log", true, IDC_BINICIAR},
    };
    Focus(IDC_TXTCARPETA);
    // Gives the log known text, so a Tab typed into it as a character would show in the comparison
    // at the end.
    SetWindowTextW(Child(IDC_TXTRESULTADO), L"línea\r\n");
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        PressKey(VK_TAB, s.shift ? std::vector<WORD>{VK_SHIFT} : std::vector<WORD>{});
        EXPECT_EQ(GetFocus(), Child(s.want));
    }
    // Tab never went into the log as text.
    wchar_t text[32] = {};
    GetWindowTextW(Child(IDC_TXTRESULTADO), text, 32);
    EXPECT_STREQ(text, L"línea\r\n");
}

TEST_F(InputTest, KeyboardFocusSelectsAllAClickSelectsNothing) {
    SetWindowTextW(Child(IDC_TXTCARPETA), L"C:\\datos");
    SetWindowTextW(Child(IDC_TXTNOMBREFICHERO), L"acta.pdf");
    struct Row {
        const char* name;
        int from;
        bool shift;
        int to;
    } rows[] = {{"Tab into txtNombreFichero", IDC_TXTCARPETA, false, IDC_TXTNOMBREFICHERO},
                {"Shift+Tab into txtCarpeta", IDC_TXTNOMBREFICHERO, true, IDC_TXTCARPETA},
                {"Tab from the log into txtCarpeta", IDC_TXTRESULTADO, false, IDC_TXTCARPETA}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Focus(r.from);
        // Removes any selection left in the target field, so that a full selection afterwards can
        // only come from the focus arriving by keyboard.
        SendMessageW(Child(r.to), EM_SETSEL, 0, 0);
        PressKey(VK_TAB, r.shift ? std::vector<WORD>{VK_SHIFT} : std::vector<WORD>{});
        ASSERT_EQ(GetFocus(), Child(r.to));
        // Both texts have eight characters, "C:\datos" and "acta.pdf", so one expected range
        // serves all rows.
        EXPECT_EQ(Selection(r.to), (std::pair<DWORD, DWORD>{0, 8}));
    }

    // A click at the far right of the text places the caret there.
    Focus(IDC_TXTCARPETA);
    HWND field = Child(IDC_TXTNOMBREFICHERO);
    RECT r{};
    GetClientRect(field, &r);
    // The point is in the field's client coordinates, four pixels in from the right edge and at
    // half height. It lies beyond the short text, so the caret lands after its last character.
    uitest::ClickAt(field, {r.right - 4, r.bottom / 2});
    ASSERT_EQ(GetFocus(), field);
    EXPECT_EQ(Selection(IDC_TXTNOMBREFICHERO), (std::pair<DWORD, DWORD>{8, 8}));
}

// The window made inactive by another one, then activated again by a real
// click: on its caption or frame the field that had the focus gets it back
// with its whole text selected, as with Tab; only a click into the field
// keeps the caret where the click put it.
TEST_F(InputTest, ActivationByAClickOnTheCaptionOrFrameSelectsAll) {
    // Made by the test's own thread, because GetActiveWindow sees only the active window of the
    // calling thread's queue.
    HWND other = CreateWindowExW(0, L"STATIC", L"otra", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 150, nullptr,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(other, nullptr);
    SetWindowTextW(Child(IDC_TXTCARPETA), L"C:\\datos");
    SetWindowTextW(Child(IDC_TXTNOMBREFICHERO), L"acta.pdf");
    HWND field = Child(IDC_TXTNOMBREFICHERO);
    RECT frame{};
    GetWindowRect(form->Handle(), &frame);
    RECT fieldRect{};
    GetWindowRect(field, &fieldRect);
    // The middle of the caption: with the top at 100, a frame of 4 and a caption of 23, y is 100 +
    // 4 + 11 = 115.
    const int captionY = frame.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
    struct Row {
        const char* name;
        POINT at;
        std::pair<DWORD, DWORD> want;
    } rows[] = {
        {"click on the caption", {(frame.left + frame.right) / 2, captionY}, {0, 8}},
        {"click on the left frame", {frame.left + 1, (frame.top + frame.bottom) / 2}, {0, 8}},
        {"click on the bottom frame", {(frame.left + frame.right) / 2, frame.bottom - 2}, {0, 8}},
        {"click into the field at the end of its text",
         {fieldRect.right - 6, (fieldRect.top + fieldRect.bottom) / 2},
         {8, 8}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Focus(IDC_TXTNOMBREFICHERO);
        // Puts the caret at 2, a position no row expects. Both {0, 8} and {8, 8} must therefore
        // come from the activation and not be left over.
        SendMessageW(field, EM_SETSEL, 2, 2);
        SetForegroundWindow(other);
        EXPECT_TRUE(uitest::WaitFor("the other window active", [&] { return GetActiveWindow() == other; }));
        ASSERT_EQ(GetActiveWindow(), other);
        // With HWND_DESKTOP the point is in screen coordinates, which is how the rows were worked
        // out from the window rectangles.
        uitest::ClickAt(HWND_DESKTOP, r.at);
        EXPECT_EQ(GetActiveWindow(), form->Handle());
        EXPECT_EQ(GetFocus(), field);
        EXPECT_EQ(Selection(IDC_TXTNOMBREFICHERO), r.want);
    }
    // No click moved or resized the window.
    RECT after{};
    // A press on the caption or frame is also how a move or resize begins. The rows' points were
    // computed once from the first rectangle, so they hold only while the window stays put.
    GetWindowRect(form->Handle(), &after);
    EXPECT_TRUE(EqualRect(&after, &frame));
    DestroyWindow(other);
}

TEST_F(InputTest, WhichKeysStartTheRun) {
    struct Row {
        const char* name;
        int focus;
        WORD key;
        std::vector<WORD> modifiers;
        int wantStarts;
    } rows[] = {
        {"Alt+I in txtCarpeta", IDC_TXTCARPETA, 'I', {VK_MENU}, 1},
        {"Alt+I in the log", IDC_TXTRESULTADO, 'I', {VK_MENU}, 1},
        {"Enter in txtCarpeta", IDC_TXTCARPETA, VK_RETURN, {}, 0},
        {"Enter in txtNombreFichero", IDC_TXTNOMBREFICHERO, VK_RETURN, {}, 0},
        {"Enter on the button", IDC_BINICIAR, VK_RETURN, {}, 1},
        {"Space on the button", IDC_BINICIAR, VK_SPACE, {}, 1},
        {"plain I on the button", IDC_BINICIAR, 'I', {}, 1},
        {"plain I in txtCarpeta types it", IDC_TXTCARPETA, 'I', {}, 0},
        {"Escape in txtCarpeta", IDC_TXTCARPETA, VK_ESCAPE, {}, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Reset for each row, so that the expected 0 or 1 is that row's own count.
        starts = 0;
        Focus(r.focus);
        PressKey(r.key, r.modifiers);
        EXPECT_EQ(starts, r.wantStarts);
    }
    // Enter in the log is a line break.
    SetWindowTextW(Child(IDC_TXTRESULTADO), L"");
    Focus(IDC_TXTRESULTADO);
    PressKey(VK_RETURN);
    // The line break is stored as carriage return and line feed, hence a length of two.
    EXPECT_EQ(GetWindowTextLengthW(Child(IDC_TXTRESULTADO)), 2);
}

TEST_F(InputTest, EscapeInTheLogDoesNotCloseTheWindow) {
    SetWindowTextW(Child(IDC_TXTRESULTADO), L"escrito a mano");
    Focus(IDC_TXTRESULTADO);
    PressKey(VK_ESCAPE);
    // What a dialog manager would make of Escape in a multi-line edit.
    SendMessageW(form->Handle(), WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(uitest::HandlePostedMessages(form->Handle()));
    MSG msg;
    // Closing the main window would end the program through WM_QUIT. The filter looks for that
    // message alone, and PM_NOREMOVE leaves the queue as it was.
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
    EXPECT_TRUE(IsWindowVisible(form->Handle()));
    wchar_t text[32] = {};
    GetWindowTextW(Child(IDC_TXTRESULTADO), text, 32);
    EXPECT_STREQ(text, L"escrito a mano");
}

TEST_F(InputTest, CursorsOverTheControls) {
    // The system's cursors are shared, so loading one again gives the same handle and the handles
    // can be compared directly.
    HCURSOR hand = LoadCursorA(nullptr, IDC_HAND);
    struct Row {
        const char* name;
        int id;
        HCURSOR want;
    } rows[] = {{"link line", IDC_LWEB, hand},
                {"Start button", IDC_BINICIAR, hand},
                {"splitter", IDC_SPLITTER1, LoadCursorA(nullptr, IDC_SIZENS)}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        HWND child = Child(row.id);
        // The first two rows expect the same hand cursor. Without this the second would pass on
        // what the first had set.
        SetCursor(nullptr);
        // The control's own procedure asks its parents first, as the system does.
        SendMessageW(child, WM_SETCURSOR, reinterpret_cast<WPARAM>(child), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        EXPECT_EQ(GetCursor(), row.want);
    }
}

// Stops at the first tooltip window by returning FALSE and hands its handle back through param; if
// there is none, the caller's null stays. The comparison ignores case, as window class names do.
BOOL CALLBACK FindTooltip(HWND hwnd, LPARAM param) {
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    if (lstrcmpiW(name, TOOLTIPS_CLASSW) == 0) {
        *reinterpret_cast<HWND*>(param) = hwnd;
        return FALSE;
    }
    return TRUE;
}

TEST_F(InputTest, StartButtonTooltip) {
    HWND tip = nullptr;
    // A tooltip is a popup window and not a child of the form, so it is looked for among the
    // thread's top-level windows.
    EnumThreadWindows(GetCurrentThreadId(), FindTooltip, reinterpret_cast<LPARAM>(&tip));
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(SendMessageW(tip, TTM_GETDELAYTIME, TTDT_INITIAL, 0), 500);
    EXPECT_EQ(SendMessageW(tip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 2500);
    wchar_t text[128] = {};
    TOOLINFOW info{};
    info.cbSize = sizeof(info);
    // The tooltip control finds a tool by this pair, the window that contains it and its id. Here
    // the id is the button's own handle, and its parent is the container; another pair would give
    // no text.
    info.hwnd = GetParent(Child(IDC_BINICIAR));
    info.uId = reinterpret_cast<UINT_PTR>(Child(IDC_BINICIAR));
    info.lpszText = text;
    // The text is written into the buffer that lpszText points to, at most 128 characters with the
    // terminating null. The expected text has 63, so it is compared whole.
    SendMessageW(tip, TTM_GETTEXTW, 128, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(std::wstring(text), vcl::FromUtf8("Copia/Mueve los ficheros de las subcarpetas a un nivel anterior"));
}

}  // namespace
