// The run over a folder without subfolders: the progress bar refuses its
// range and the program's error box reports it, modal for the program and in
// front of its main window, also when that window is clicked under a window
// manager; after OK the program goes on as before.
#include <gtest/gtest.h>

#include <optional>

#include "ExpectedTexts.h"
#include "program_test.h"
#include "screen_pixels.h"
#include "TempTree.h"
#include "window_manager.h"

namespace e2e {
namespace {

struct BoxParts {
    HWND text = nullptr;
    HWND icon = nullptr;
    std::vector<HWND> visibleButtons;
};

BoxParts PartsOf(HWND box) {
    BoxParts parts;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const std::string kind = ClassOf(child);
        if (kind == "Static") {
            if ((GetWindowLongPtrA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
                parts.icon = child;
            else
                parts.text = child;
        } else if (kind == "Button" && IsWindowVisible(child)) {
            parts.visibleButtons.push_back(child);
        }
    }
    return parts;
}

// Whether the icon static shows this standard icon, drawn at its size.
bool ShowsIcon(HWND iconStatic, LPCSTR standardIcon) {
    RECT client{};
    GetClientRect(iconStatic, &client);
    MapWindowPoints(iconStatic, nullptr, reinterpret_cast<POINT*>(&client), 2);
    return ScreenShowsIcon(LoadIconA(nullptr, standardIcon), client.right - client.left, client.bottom - client.top,
                           client);
}

class ZeroSubfolders : public ProgramTest {
protected:
    TempTree tree_;
};

TEST_F(ZeroSubfolders, ErrorBoxThenTheProgramGoesOn) {
    // Two subfolders for the runs that work; "vacia" holds a file but no
    // subfolder.
    for (const char* folder : {"datos", "datos\\uno", "datos\\dos", "vacia"}) tree_.Folder(folder);
    tree_.File("datos\\uno\\acta.pdf", "uno");
    tree_.File("datos\\dos\\acta.pdf", "dos");
    tree_.File("vacia\\acta.pdf", "not a subfolder");

    QuorvaneProcess* program = Launch();
    ASSERT_NE(nullptr, program);
    HWND main = program->MainWindow();
    HWND log = program->Control(IDC_TXTRESULTADO);
    HWND folder = program->Control(IDC_TXTCARPETA);
    program->SetText(program->Control(IDC_TXTNOMBREFICHERO), "acta.pdf");
    program->SetText(folder, tree_.Path("datos"));
    ASSERT_TRUE(program->RunCopy());
    ASSERT_EQ("OK: 2 | E: 0", program->PanelText(0));
    ASSERT_EQ(1, program->ProgressHigh());

    // Pressing the button again repeats exactly the same.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE("run over the folder without subfolders, attempt " + std::to_string(attempt));
        program->SetText(log, "typed by the user");
        program->SetText(folder, tree_.Path("vacia"));
        program->Press(program->Control(IDC_BINICIAR));

        HWND box = nullptr;
        ASSERT_TRUE(WaitUntil(kStepTimeoutMs, [&] {
            box = program->FindTopLevel("#32770");
            return box && IsWindowVisible(box);
        })) << "no error box";
        const BoxParts parts = PartsOf(box);
        EXPECT_EQ("Quorvane", CaptionOf(box));
        ASSERT_NE(nullptr, parts.text);
        EXPECT_EQ("Propiedad TProgressBar fuera de rango.", program->Text(parts.text));
        ASSERT_EQ(1u, parts.visibleButtons.size());
        EXPECT_EQ("OK", program->Text(parts.visibleButtons[0]));

        // The stop icon, and not one of the others.
        ASSERT_NE(nullptr, parts.icon);
        DWORD_PTR icon = 0;
        SendMessageTimeoutA(parts.icon, STM_GETICON, 0, 0, SMTO_NORMAL, kStepTimeoutMs, &icon);
        EXPECT_NE(0u, icon);
        EXPECT_TRUE(WaitUntil(kStepTimeoutMs, [&] { return ShowsIcon(parts.icon, IDI_ERROR); }))
            << "the box does not show the stop icon";
        EXPECT_FALSE(ShowsIcon(parts.icon, IDI_WARNING));
        EXPECT_FALSE(ShowsIcon(parts.icon, IDI_INFORMATION));

        // Owned by the main window, in front of which it stays, and modal
        // for the whole program; the run stopped at its range.
        EXPECT_EQ(main, GetWindow(box, GW_OWNER));
        EXPECT_EQ(box, GuiThreadInfo(*program).hwndActive);
        EXPECT_FALSE(IsWindowEnabled(main));
        EXPECT_EQ("", program->Text(log));
        EXPECT_EQ(expected::kStarting, program->PanelText(1));
        EXPECT_EQ("OK: 2 | E: 0", program->PanelText(0));
        EXPECT_EQ(0, program->ProgressLow());
        EXPECT_EQ(1, program->ProgressHigh());
        EXPECT_EQ(1, program->ProgressPosition());

        program->Press(parts.visibleButtons[0]);
        ASSERT_TRUE(WaitUntil(kStepTimeoutMs, [&] { return !IsWindow(box); })) << "the box stays up after OK";
        ASSERT_TRUE(program->WaitIdle(kStepTimeoutMs));
        EXPECT_TRUE(IsWindowEnabled(main));
        EXPECT_TRUE(WaitUntil(kStepTimeoutMs, [&] { return GuiThreadInfo(*program).hwndActive == main; }))
            << "the main window is not active again";
        // And the program keeps the foreground (Wine gives it back in any
        // case; Windows only when the box's owner is enabled as it goes).
        EXPECT_TRUE(WaitUntil(kStepTimeoutMs, [&] { return GetForegroundWindow() == main; }))
            << "another window is in the foreground after OK";
        EXPECT_EQ(nullptr, program->FindTopLevel("#32770"));
        EXPECT_EQ("", program->Text(log));
        EXPECT_EQ(expected::kStarting, program->PanelText(1));
        EXPECT_EQ("not a subfolder", tree_.Read("vacia\\acta.pdf"));
        EXPECT_FALSE(tree_.Read("vacia.pdf").has_value());
    }

    // A new run works without restarting the program.
    program->SetText(folder, tree_.Path("datos\\"));
    ASSERT_TRUE(program->RunCopy());
    EXPECT_EQ(nullptr, program->FindTopLevel("#32770"));
    const std::string d = tree_.Path("datos");
    EXPECT_EQ("Copiado: " + d + "\\dos\\acta.pdf -> " + d + "\\dos.pdf\r\n" + "Copiado: " + d + "\\uno\\acta.pdf -> " +
                  d + "\\uno.pdf\r\n",
              program->Text(log));
    EXPECT_EQ("OK: 2 | E: 0", program->PanelText(0));
    EXPECT_EQ(expected::kFinished, program->PanelText(1));
    EXPECT_EQ(1, program->ProgressPosition());
}

// Whether `upper` comes before `lower` in the order of the top-level
// windows, from the top.
bool Above(HWND upper, HWND lower) {
    for (HWND hwnd = GetTopWindow(nullptr); hwnd; hwnd = GetWindow(hwnd, GW_HWNDNEXT)) {
        if (hwnd == upper) return true;
        if (hwnd == lower) return false;
    }
    return false;
}

// A point of `inside` that `outside` does not cover, near one of its corners.
std::optional<POINT> PointOutside(const RECT& inside, const RECT& outside) {
    constexpr int inset = 12;
    const POINT corners[] = {{inside.left + inset, inside.bottom - inset},
                             {inside.right - inset, inside.bottom - inset},
                             {inside.left + inset, inside.top + inset},
                             {inside.right - inset, inside.top + inset}};
    for (const POINT& p : corners)
        if (!PtInRect(&outside, p)) return p;
    return std::nullopt;
}

TEST_F(ZeroSubfolders, TheBoxStaysInFrontWhenTheMainWindowIsClicked) {
    // A window manager raises the window clicked, here the disabled main
    // window: the box must stay in front of it all the same, or the program
    // looks frozen.
    tree_.Folder("vacia");
    tree_.File("vacia\\acta.pdf", "not a subfolder");
    tree_.Folder("linux");
    const LinuxPrograms linuxPrograms(tree_.Path("linux"));
    for (const bool underWindowManager : {false, true}) {
        SCOPED_TRACE(underWindowManager ? "under openbox" : "on the bare display");
        std::optional<ManagedWindows> handedOver;
        std::optional<WindowManager> manager;
        if (underWindowManager) {
            handedOver.emplace();
            ASSERT_TRUE(handedOver->Set()) << "Wine's setting for managed windows could not be written";
            manager.emplace(linuxPrograms);
            ASSERT_TRUE(manager->Ready()) << "openbox did not start on this display";
        }
        QuorvaneProcess* program = Launch();
        ASSERT_NE(nullptr, program);
        HWND main = program->MainWindow();
        program->SetText(program->Control(IDC_TXTNOMBREFICHERO), "acta.pdf");
        program->SetText(program->Control(IDC_TXTCARPETA), tree_.Path("vacia"));
        program->Press(program->Control(IDC_BINICIAR));
        HWND box = nullptr;
        ASSERT_TRUE(WaitUntil(kStepTimeoutMs, [&] {
            box = program->FindTopLevel("#32770");
            return box && IsWindowVisible(box);
        })) << "no error box";
        const BoxParts parts = PartsOf(box);
        ASSERT_NE(nullptr, parts.icon);
        ASSERT_NE(nullptr, parts.text);
        EXPECT_TRUE(WaitUntil(kStepTimeoutMs, [&] { return GetForegroundWindow() == box; }))
            << "the box is not in the foreground";

        RECT mainRect{}, boxRect{};
        GetWindowRect(main, &mainRect);
        GetWindowRect(box, &boxRect);
        const std::optional<POINT> onMain = PointOutside(mainRect, boxRect);
        ASSERT_TRUE(onMain.has_value()) << "the box covers the whole main window";
        ASSERT_TRUE(ClickAt(linuxPrograms, *onMain)) << "the click on the main window did not happen";
        if (manager) {
            ASSERT_TRUE(manager->ClickHandled()) << "openbox did not handle the click";
        }

        EXPECT_TRUE(WaitUntil(kStepTimeoutMs, [&] { return GetForegroundWindow() == box; }))
            << "the box lost the foreground to the click";
        EXPECT_TRUE(WaitUntil(kStepTimeoutMs, [&] { return Above(box, main); })) << "the box is behind the main window";
        EXPECT_TRUE(WaitUntil(kStepTimeoutMs, [&] { return ShowsIcon(parts.icon, IDI_ERROR); }))
            << "the box's stop icon is not on the screen";
        EXPECT_FALSE(IsWindowEnabled(main));

        ASSERT_TRUE(PressKey(linuxPrograms, "Return")) << "Enter could not be pressed";
        ASSERT_TRUE(WaitUntil(kStepTimeoutMs, [&] { return !IsWindow(box); })) << "Enter did not close the box";
        EXPECT_TRUE(WaitUntil(kStepTimeoutMs, [&] { return IsWindowEnabled(main); }))
            << "the main window stays disabled";
        EXPECT_TRUE(WaitUntil(kStepTimeoutMs, [&] { return GuiThreadInfo(*program).hwndActive == main; }))
            << "the main window is not active again";
        EXPECT_TRUE(WaitUntil(kStepTimeoutMs, [&] { return GetForegroundWindow() == main; }))
            << "the main window is not in the foreground again";
        program->Terminate();
    }
}

}  // namespace
}  // namespace e2e
