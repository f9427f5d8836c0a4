// The real main window: its children's rectangles against the layout rules
// at 96 DPI and, in a child process started with the registry's LogPixels
// at 120, at 120 DPI; resizing; the splitter driven by mouse messages.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <span>
#include <string>
#include <vector>

#include "LogPixels.h"
#include "Exceptions.h"
#include "ui_support.h"
#include "SystemFunction.h"
#include "Text.h"

namespace {

using uitest::ChildRect;
using uitest::MainWindowTest;
using vcl::Rect;

const int kAllIds[] = {IDC_GROUPBOX1,        IDC_LABEL1,    IDC_TXTCARPETA,  IDC_LABEL2,
                       IDC_TXTNOMBREFICHERO, IDC_BINICIAR,  IDC_STATICTEXT1, IDC_BP,
                       IDC_TXTRESULTADO,     IDC_SPLITTER1, IDC_LWEB,        IDC_BE};

class MainWindowGeometry : public MainWindowTest {
protected:
    int Dpi() const { return form->Dpi(); }

    void ExpectLayout(int clientWidth, int clientHeight, int groupHeight) {
        const auto want = vcl::ArrangeDeclared(DeclaredControls(), kClientWidth, Dpi(), clientWidth, clientHeight,
                                               {{IDC_GROUPBOX1, groupHeight}});
        for (int id : kAllIds) {
            SCOPED_TRACE(testing::Message() << "control " << id);
            HWND child = Child(id);
            ASSERT_NE(child, nullptr);
            const Rect got = ChildRect(child);
            EXPECT_EQ(got, want.at(id)) << got.left << "," << got.top << " " << got.width << "x" << got.height;
        }
    }
    int GroupHeight() { return ChildRect(Child(IDC_GROUPBOX1)).height; }
};

TEST_F(MainWindowGeometry, ChildrenAsDeclaredAndWhenResized) {
    const int w = vcl::ScaleValue(kClientWidth, Dpi());
    const int h = vcl::ScaleValue(kClientHeight, Dpi());
    ASSERT_EQ(uitest::ClientSize(form->Handle()), (Rect{0, 0, w, h}));
    struct Size {
        const char* name;
        int dw, dh;
    } sizes[] = {{"as declared", 0, 0},
                 {"taller", 0, 100},
                 {"shorter", 0, -100},
                 {"wider", 100, 0},
                 {"narrower", -100, 0},
                 {"both larger", 150, 80},
                 {"lower than the bands", 0, -220},
                 {"back to declared", 0, 0}};
    for (const Size& s : sizes) {
        SCOPED_TRACE(s.name);
        SetClientSize(w + s.dw, h + s.dh);
        const Rect client = uitest::ClientSize(form->Handle());
        ASSERT_EQ(client.width, w + s.dw);
        ExpectLayout(client.width, client.height, vcl::ScaleValue(145, Dpi()));
    }
}

TEST_F(MainWindowGeometry, FontsAndPanels) {
    LOGFONTW lf{};
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(Child(IDC_TXTCARPETA), WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    GetObjectW(font, sizeof(lf), &lf);
    // The TrueType successor of "MS Sans Serif": the raster face holds only Western characters.
    EXPECT_STREQ(lf.lfFaceName, L"Microsoft Sans Serif");
    EXPECT_EQ(lf.lfHeight, -MulDiv(8, Dpi(), 72));
    // The link line shares the window's font; the status bar uses the system's.
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(Child(IDC_LWEB), WM_GETFONT, 0, 0)), font);
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0));
    LOGFONTW status{};
    HFONT statusFont = reinterpret_cast<HFONT>(SendMessageW(Child(IDC_BE), WM_GETFONT, 0, 0));
    ASSERT_NE(statusFont, nullptr);
    GetObjectW(statusFont, sizeof(status), &status);
    EXPECT_STREQ(status.lfFaceName, metrics.lfStatusFont.lfFaceName);
    EXPECT_EQ(status.lfHeight, metrics.lfStatusFont.lfHeight);

    for (int extra : {0, 200, -150}) {
        SCOPED_TRACE(testing::Message() << "width change " << extra);
        SetClientSize(vcl::ScaleValue(kClientWidth, Dpi()) + extra, vcl::ScaleValue(kClientHeight, Dpi()));
        HWND be = Child(IDC_BE);
        int edges[4] = {};
        ASSERT_EQ(SendMessageW(be, SB_GETPARTS, 4, reinterpret_cast<LPARAM>(edges)), 2);
        EXPECT_EQ(edges[0], vcl::ScaleValue(90, Dpi()));
        EXPECT_EQ(edges[1], -1);  // the last panel reaches the right end
        RECT part{};
        SendMessageW(be, SB_GETRECT, 1, reinterpret_cast<LPARAM>(&part));
        RECT client{};
        GetClientRect(be, &client);
        EXPECT_GE(part.right, client.right - GetSystemMetrics(SM_CXVSCROLL) - 4);
    }
    EXPECT_NE(GetWindowLongPtrW(Child(IDC_BE), GWL_STYLE) & SBARS_SIZEGRIP, 0);
}

// The width of an icon's image.
int IconWidth(HICON icon) {
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon, &info)) return 0;
    BITMAP bitmap{};
    GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(bitmap), &bitmap);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    return bitmap.bmWidth;
}

// The window's icons at its resolution: 32 and 16 pixels at 96 DPI, as
// Windows scales them (SM_CXICON, SM_CXSMICON).
void ExpectIconsAt(HWND window, int dpi) {
    EXPECT_EQ(IconWidth(reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_BIG, 0))), MulDiv(32, dpi, 96));
    EXPECT_EQ(IconWidth(reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_SMALL, 0))), MulDiv(16, dpi, 96));
}

TEST_F(MainWindowGeometry, IconsAtTheWindowsResolution) { ExpectIconsAt(form->Handle(), Dpi()); }

// What the window answers when Windows asks for its size at 144 DPI: the
// client area as the layout scales it, in the frame of that resolution.
TEST_F(MainWindowGeometry, SizeAskedForAnotherResolution) {
    using AdjustForDpi = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    const auto adjust = vcl::SystemFunction<AdjustForDpi>(L"user32.dll", "AdjustWindowRectExForDpi");
    const int w = vcl::ScaleValue(kClientWidth, Dpi());
    const int h = vcl::ScaleValue(kClientHeight, Dpi());
    struct Row {
        const char* name;
        int width, height;        // the client area now
        int width144, height144;  // at 144 DPI
    } rows[] = {
        {"as declared", w, h, 729, 539},
        {"100 wider and 40 lower", w + 100, h - 40, 729 + vcl::RescaleValue(100, Dpi(), 144),
         539 - vcl::RescaleValue(40, Dpi(), 144)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        SetClientSize(r.width, r.height);
        RECT frame{0, 0, r.width144, r.height144};
        const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(form->Handle(), GWL_STYLE));
        const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(form->Handle(), GWL_EXSTYLE));
        if (!adjust || !adjust(&frame, style, FALSE, exStyle, 144)) AdjustWindowRectEx(&frame, style, FALSE, exStyle);
        SIZE size{1, 1};
        EXPECT_EQ(SendMessageW(form->Handle(), 0x02E4 /* WM_GETDPISCALEDSIZE */, 144, reinterpret_cast<LPARAM>(&size)),
                  TRUE);
        EXPECT_EQ(size.cx, frame.right - frame.left);
        EXPECT_EQ(size.cy, frame.bottom - frame.top);
    }
}

// Names in Greek and in CJK show in the log with their own glyphs, not as
// boxes or '?': glyphs of one width each ('?', a box) would give lines of
// different letters the same width.
TEST_F(MainWindowGeometry, TheLogDrawsGreekAndCjkWithTheirGlyphs) {
    HWND log = Child(IDC_TXTRESULTADO);
    const std::wstring lines[] = {L"\x3A9\x3A9\x3A9\x3A9\x3A9\x3A9",  // ΩΩΩΩΩΩ
                                  L"\x3B9\x3B9\x3B9\x3B9\x3B9\x3B9",  // ιιιιιι
                                  L"??????"};
    std::wstring text;
    for (const std::wstring& line : lines) text += line + L"\r\n";
    SetWindowTextW(log, text.c_str());
    // The width of each line as the log lays it out: from its first
    // character to its line break.
    std::vector<int> widths;
    int at = 0;
    for (const std::wstring& line : lines) {
        const LRESULT start = SendMessageW(log, EM_POSFROMCHAR, static_cast<WPARAM>(at), 0);
        const LRESULT end = SendMessageW(log, EM_POSFROMCHAR, static_cast<WPARAM>(at + static_cast<int>(line.size())),
                                         0);
        widths.push_back(static_cast<short>(LOWORD(end)) - static_cast<short>(LOWORD(start)));
        at += static_cast<int>(line.size()) + 2;
    }
    SCOPED_TRACE(testing::Message() << "omega " << widths[0] << ", iota " << widths[1] << ", '?' " << widths[2]);
    // At least twice: exactly twice in WenQuanYi Micro Hei at 96 DPI.
    EXPECT_GE(widths[0], widths[1] * 2);
    EXPECT_NE(widths[0], widths[2]);
    EXPECT_NE(widths[1], widths[2]);

    // Ideographs are as wide as the font is high; '?' and boxes about half.
    const std::wstring cjk = L"\x65E5\x672C\x8A9E\x6587\x5B57\x540D";  // 日本語文字名
    HDC dc = GetDC(log);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(log, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc, cjk.c_str(), static_cast<int>(cjk.size()), &size);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(log, dc);
    const int em = tm.tmHeight - tm.tmInternalLeading;
    EXPECT_GE(size.cx, static_cast<LONG>(cjk.size()) * em * 4 / 5) << "width " << size.cx << ", em " << em;
}

TEST_F(MainWindowGeometry, ControlKindsTextsAndTabStops) {
    struct Row {
        const char* name;
        int id;
        int parentId;  // 0: the window
        const wchar_t* className;
        const char* utf8Text;
        bool tabStop;
    } rows[] = {
        {"GroupBox1", IDC_GROUPBOX1, 0, L"TGroupBox", "", false},
        {"Label1", IDC_LABEL1, IDC_GROUPBOX1, L"Static", "Carpeta", false},
        {"Label2", IDC_LABEL2, IDC_GROUPBOX1, L"Static", "Fichero", false},
        {"txtCarpeta", IDC_TXTCARPETA, IDC_GROUPBOX1, L"Edit", "", true},
        {"txtNombreFichero", IDC_TXTNOMBREFICHERO, IDC_GROUPBOX1, L"Edit", "", true},
        {"StaticText1", IDC_STATICTEXT1, IDC_GROUPBOX1, L"Static",
         "Recorre todas las subcarpetas de la carpeta seleccionada, mueve el fichero que tengan dentro a una "
         "carpeta anterior con el nombre de la subcarpeta",
         false},
        {"bIniciar", IDC_BINICIAR, IDC_GROUPBOX1, L"Button", "&Iniciar proceso", true},
        {"bp", IDC_BP, IDC_GROUPBOX1, L"msctls_progress32", "", false},
        {"txtResultado", IDC_TXTRESULTADO, 0, L"Edit", "", true},
        {"Splitter1", IDC_SPLITTER1, 0, L"TSplitter", "", false},
        {"LWEB", IDC_LWEB, 0, L"Static", "Más aplicaciones y nuevas versiones en https://quorvane.example/", false},
        {"be", IDC_BE, 0, L"msctls_statusbar32", "", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        HWND child = Child(r.id);
        ASSERT_NE(child, nullptr);
        HWND parent = r.parentId ? Child(r.parentId) : form->Handle();
        EXPECT_EQ(GetParent(child), parent);
        wchar_t cls[64] = {};
        GetClassNameW(child, cls, 64);
        EXPECT_EQ(lstrcmpiW(cls, r.className), 0) << std::string(cls, cls + lstrlenW(cls));
        wchar_t text[256] = {};
        GetWindowTextW(child, text, 256);
        EXPECT_EQ(std::wstring(text), vcl::FromUtf8(r.utf8Text));
        EXPECT_EQ((GetWindowLongPtrW(child, GWL_STYLE) & WS_TABSTOP) != 0, r.tabStop);
    }
    EXPECT_NE(GetWindowLongPtrW(Child(IDC_TXTRESULTADO), GWL_STYLE) & ES_MULTILINE, 0);
    EXPECT_EQ(GetWindowLongPtrW(Child(IDC_LWEB), GWL_STYLE) & SS_TYPEMASK, static_cast<LONG_PTR>(SS_CENTER));
    EXPECT_NE(GetWindowLongPtrW(Child(IDC_STATICTEXT1), GWL_STYLE) & WS_BORDER, 0);
    EXPECT_EQ(GetWindowLongPtrW(Child(IDC_BP), GWL_STYLE) & PBS_SMOOTH, 0);
    wchar_t caption[32] = {};
    GetWindowTextW(form->Handle(), caption, 32);
    EXPECT_STREQ(caption, L"Quorvane");
    EXPECT_EQ(GetWindow(form->Handle(), GW_OWNER), app->Handle());
}

// A form made from a table of its own: a group (identifier 1) and labels.
class TableForm : public vcl::TForm {
public:
    explicit TableForm(std::span<const vcl::Declared> rows) {
        CreateForm(L"Tabla", 200, 100);
        CreateControls(rows, [this](const vcl::Declared& row, vcl::TContainer& parent) -> vcl::TControl& {
            if (row.id == 1) {
                group.Create(parent, row);
                return group;
            }
            labels.emplace_back().Create(parent, row, L"x");
            return labels.back();
        });
    }
    vcl::TGroupBox group;
    std::deque<vcl::TLabel> labels;
};

// Each control is created in the parent that its row names; a parent that
// is not a container declared before the row is an error.
TEST(DeclaredTable, EachControlGoesIntoTheParentItsRowNames) {
    using vcl::Align;
    const vcl::Declared good[] = {
        {1, 0, Align::Top, false, {0, 0, 200, 50}},
        {2, 1, Align::None, false, {5, 5, 40, 13}},
        {3, 0, Align::Bottom, false, {0, 80, 200, 20}},
    };
    {
        TableForm form(good);
        ASSERT_EQ(form.labels.size(), 2u);
        EXPECT_EQ(GetParent(form.labels[0].Handle()), form.group.Handle());
        EXPECT_EQ(GetParent(form.labels[1].Handle()), form.Handle());
        EXPECT_EQ(GetDlgCtrlID(form.labels[1].Handle()), 3);
    }
    struct Row {
        const char* name;
        std::vector<vcl::Declared> rows;
    } rows[] = {
        {"a parent declared after its child",
         {{2, 1, Align::None, false, {5, 5, 40, 13}}, {1, 0, Align::Top, false, {0, 0, 200, 50}}}},
        {"a parent that is no container",
         {{2, 0, Align::None, false, {5, 5, 40, 13}}, {3, 2, Align::None, false, {5, 5, 40, 13}}}},
        {"a parent never declared", {{2, 7, Align::None, false, {5, 5, 40, 13}}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_THROW(TableForm{r.rows}, Exception);
    }
}

TEST_F(MainWindowGeometry, EachLabelComesJustBeforeItsField) {
    // A screen reader names a field after the static text before it.
    struct Row {
        const char* name;
        int label, field;
    } rows[] = {{"Carpeta", IDC_LABEL1, IDC_TXTCARPETA}, {"Fichero", IDC_LABEL2, IDC_TXTNOMBREFICHERO}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(GetWindow(Child(r.field), GW_HWNDPREV), Child(r.label));
    }
}

// Dragging the splitter by mouse messages to its own window: press at y=1,
// move by dy, then release (or press Escape first).
class SplitterTest : public MainWindowGeometry {
protected:
    void Press() { SendMessageW(Splitter(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 1)); }
    void MoveBy(int dy) {
        SendMessageW(Splitter(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(20, static_cast<short>(1 + dy)));
    }
    void Release(int dy) { SendMessageW(Splitter(), WM_LBUTTONUP, 0, MAKELPARAM(20, static_cast<short>(1 + dy))); }
    HWND Splitter() { return Child(IDC_SPLITTER1); }
};

TEST_F(SplitterTest, DragSnapsAtMinimumAndKeepsTheLogAboveIt) {
    ASSERT_EQ(Dpi(), 96) << "the rows are for 96 DPI, which scripts/test.sh sets in its Wine prefix "
                            "(LogPixels, quorvane_prepare_prefix in scripts/wine-env.sh)";
    const Rect client = uitest::ClientSize(form->Handle());
    struct Row {
        const char* name;
        int dy;
        int want;
    } rows[] = {
        {"down 50", 50, 195},
        {"up 100", -100, 45},
        {"up to 31 stays open", -114, 31},
        {"up to 30 snaps shut", -115, 0},
        {"up to 10 snaps shut", -135, 0},
        {"past the top", -300, 0},
        {"down past the log's minimum stops with the log at 30", 400, 359 - 4 - 14 - 19 - 30},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row starts from the declared height.
        SetClientSize(client.width, client.height);
        if (GroupHeight() != 145) {
            Press();
            MoveBy(145 - GroupHeight());
            Release(145 - GroupHeight());
        }
        ASSERT_EQ(GroupHeight(), 145);
        Press();
        EXPECT_EQ(GetCapture(), Splitter());
        MoveBy(r.dy / 2);
        MoveBy(r.dy);
        // Nothing moves until the release.
        EXPECT_EQ(GroupHeight(), 145);
        Release(r.dy);
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_EQ(GroupHeight(), r.want);
        ExpectLayout(client.width, client.height, r.want);
        EXPECT_GE(ChildRect(Child(IDC_TXTRESULTADO)).height, 30);
    }
}

TEST_F(SplitterTest, EscapeCancelsTheDrag) {
    SetFocus(Child(IDC_TXTCARPETA));
    const int before = GroupHeight();
    Press();
    MoveBy(-60);
    uitest::PressKey(VK_ESCAPE);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(vcl::TSplitter::Active(), nullptr);
    // The release after the cancel does nothing either.
    Release(-60);
    EXPECT_EQ(GroupHeight(), before);
    EXPECT_TRUE(IsWindowVisible(form->Handle()));
}

TEST_F(SplitterTest, GroupHeightKeptWhenTheWindowResizes) {
    const Rect client = uitest::ClientSize(form->Handle());
    Press();
    MoveBy(-40);
    Release(-40);
    const int dragged = GroupHeight();
    ASSERT_EQ(dragged, vcl::ScaleValue(145, Dpi()) - 40);
    for (int dh : {120, -60, 0}) {
        SCOPED_TRACE(testing::Message() << "height change " << dh);
        SetClientSize(client.width + dh / 2, client.height + dh);
        EXPECT_EQ(GroupHeight(), dragged);
        const Rect now = uitest::ClientSize(form->Handle());
        ExpectLayout(now.width, now.height, dragged);
    }
}

// ---- A change of resolution, as Windows reports a move to a monitor of
// another scale: WM_DPICHANGED with the new resolution and the rectangle
// that the system suggests.

class DpiChange : public SplitterTest {
protected:
    static LONG FontHeight(HWND control) {
        LOGFONTW lf{};
        HFONT font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
        if (!font || !GetObjectW(font, sizeof(lf), &lf)) ADD_FAILURE() << "no font";
        return lf.lfHeight;
    }
};

TEST_F(DpiChange, FontsLayoutPanelsAndTheSuggestedRectangle) {
    const int startDpi = Dpi();
    // The user's splitter position first: it is kept, scaled.
    Press();
    MoveBy(-40);
    Release(-40);
    const int dragged = GroupHeight();
    ASSERT_EQ(dragged, vcl::ScaleValue(145, startDpi) - 40);
    const LONG statusFont = FontHeight(Child(IDC_BE));
    ASSERT_NE(statusFont, 0);

    struct Row {
        const char* name;
        int dpi;
        int groupHeight;
    } rows[] = {{"to 144", 144, vcl::RescaleValue(dragged, startDpi, 144)}, {"back", startDpi, dragged}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.name << " (" << r.dpi << " DPI)");
        // A rectangle of the system's choice: somewhere else, and 30 pixels
        // wider than the declared size at the new resolution.
        RECT suggested{40, 30, 40 + vcl::ScaleValue(kClientWidth, r.dpi) + 30,
                       30 + vcl::ScaleValue(kClientHeight, r.dpi)};
        AdjustWindowRectEx(&suggested, static_cast<DWORD>(GetWindowLongPtrW(form->Handle(), GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongPtrW(form->Handle(), GWL_EXSTYLE)));
        SendMessageW(form->Handle(), WM_DPICHANGED, MAKEWPARAM(r.dpi, r.dpi), reinterpret_cast<LPARAM>(&suggested));
        ASSERT_TRUE(uitest::HandlePostedMessages(form->Handle()));
        EXPECT_EQ(Dpi(), r.dpi);
        RECT frame{};
        GetWindowRect(form->Handle(), &frame);
        EXPECT_TRUE(EqualRect(&frame, &suggested))
            << frame.left << "," << frame.top << " " << frame.right << "," << frame.bottom;
        const Rect client = uitest::ClientSize(form->Handle());
        EXPECT_EQ(client.width, vcl::ScaleValue(kClientWidth, r.dpi) + 30);
        EXPECT_EQ(GroupHeight(), r.groupHeight);
        ExpectLayout(client.width, client.height, r.groupHeight);

        int edges[4] = {};
        ASSERT_EQ(SendMessageW(Child(IDC_BE), SB_GETPARTS, 4, reinterpret_cast<LPARAM>(edges)), 2);
        EXPECT_EQ(edges[0], vcl::ScaleValue(90, r.dpi));
        EXPECT_EQ(edges[1], -1);

        // The window's 8-point font, the link line's too, and the status
        // bar's system font, all at the new resolution.
        EXPECT_EQ(FontHeight(Child(IDC_TXTCARPETA)), -MulDiv(8, r.dpi, 72));
        EXPECT_EQ(FontHeight(Child(IDC_BINICIAR)), -MulDiv(8, r.dpi, 72));
        EXPECT_EQ(FontHeight(Child(IDC_LWEB)), -MulDiv(8, r.dpi, 72));
        EXPECT_NEAR(FontHeight(Child(IDC_BE)), MulDiv(statusFont, r.dpi, startDpi), 1);
        ExpectIconsAt(form->Handle(), r.dpi);
        HDC dc = GetDC(Child(IDC_TXTCARPETA));
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(Child(IDC_TXTCARPETA), WM_GETFONT, 0, 0)));
        TEXTMETRICW tm{};
        GetTextMetricsW(dc, &tm);
        SelectObject(dc, old);
        ReleaseDC(Child(IDC_TXTCARPETA), dc);
        EXPECT_NEAR(tm.tmHeight - tm.tmInternalLeading, MulDiv(8, r.dpi, 72), 1);
    }
    EXPECT_EQ(FontHeight(Child(IDC_BE)), statusFont);
}

// ---- 120 DPI: a child process of this program, started while the
// registry says 120 pixels per inch.

TEST(ScaledWindow, At120DpiInAChildProcess) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command =
        std::wstring(L"\"") + self +
        L"\" --gtest_filter=MainWindowGeometry.*:SplitterTest.GroupHeightKeptWhenTheWindowResizes:DpiChange.*";
    LogPixels dpi(120);
    SetEnvironmentVariableW(L"QUORVANE_UI_EXPECT_DPI", L"120");
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION pi{};
    fflush(stdout);
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi));
    SetEnvironmentVariableW(L"QUORVANE_UI_EXPECT_DPI", nullptr);
    const DWORD waited = WaitForSingleObject(pi.hProcess, 120000);
    if (waited != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 99);
    DWORD code = 99;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    EXPECT_EQ(waited, WAIT_OBJECT_0);
    EXPECT_EQ(code, 0u) << "the window tests failed at 120 DPI (their output is above)";
}

TEST_F(MainWindowGeometry, RunsAtTheExpectedDpi) {
    // In the child process above this checks that the registry's value
    // reached the window; in the parent, that the prefix is at 96.
    const char* expect = std::getenv("QUORVANE_UI_EXPECT_DPI");
    EXPECT_EQ(Dpi(), expect ? std::atoi(expect) : 96);
}

}  // namespace
