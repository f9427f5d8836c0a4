// Start-up of the real program under each show command a launcher may pass:
// one taskbar entry "Quorvane", the main window's state, place, size and
// focus, restoring after a minimised start, and a clean exit.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "program_test.h"
#include "screen_pixels.h"

namespace e2e {
namespace {

enum class Shown { Normal, Maximized, Minimized };

struct ShowCase {
    const char* name;
    int command;  // negative: the launcher passes no show command
    Shown expected;
};

// A maximised request gives a maximised window; a minimised request that
// does not activate gives only the taskbar entry; anything else the normal
// state, an activated minimised request included.
const ShowCase kShowCases[] = {
    {"SW_SHOWNORMAL", SW_SHOWNORMAL, Shown::Normal},
    {"SW_SHOWMAXIMIZED", SW_SHOWMAXIMIZED, Shown::Maximized},
    {"SW_SHOWMINNOACTIVE", SW_SHOWMINNOACTIVE, Shown::Minimized},
    {"SW_SHOWMINIMIZED", SW_SHOWMINIMIZED, Shown::Normal},
    {"no show command", -1, Shown::Normal},
};

std::string Describe(const std::vector<HWND>& windows) {
    std::ostringstream out;
    for (HWND window : windows)
        out << " [" << ClassOf(window) << " \"" << CaptionOf(window) << "\" style " << std::hex
            << GetWindowLongPtrA(window, GWL_STYLE) << " ex " << GetWindowLongPtrA(window, GWL_EXSTYLE) << " owner "
            << GetWindow(window, GW_OWNER) << std::dec << "]";
    return out.str();
}

// The program's icon "MAINICON" at the title bar's size, read from its file.
HICON ProgramSmallIcon() {
    HMODULE module = LoadLibraryExA(QuorvaneExePath().c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module) return nullptr;
    auto* icon = static_cast<HICON>(LoadImageA(module, "MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                               GetSystemMetrics(SM_CYSMICON), 0));
    FreeLibrary(module);
    return icon;
}

// The title bar shows the program's icon (the window has none of its own).
// Read from the screen: another process cannot ask a window for its icon
// under Wine.
void ExpectTitleBarIcon(HWND main) {
    static const HICON icon = ProgramSmallIcon();
    ASSERT_NE(nullptr, icon) << "no icon MAINICON in " << QuorvaneExePath();
    RECT frame{};
    GetWindowRect(main, &frame);
    // A maximised window's frame lies partly off the screen.
    const RECT titleStart{std::max(frame.left, 0L), std::max(frame.top, 0L), frame.left + 64,
                          frame.top + 2 * GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) + 4};
    EXPECT_TRUE(WaitUntil(kStepTimeoutMs, [&] {
        return ScreenShowsIcon(icon, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), titleStart);
    })) << "the title bar does not show MAINICON";
}

// A text of the version resource's Spanish block, empty when absent.
std::wstring VersionText(const std::vector<BYTE>& info, const wchar_t* name) {
    void* value = nullptr;
    UINT length = 0;
    const std::wstring key = std::wstring(L"\\StringFileInfo\\0C0A04B0\\") + name;
    if (!VerQueryValueW(info.data(), key.c_str(), &value, &length) || !value) return std::wstring();
    std::wstring text(static_cast<const wchar_t*>(value), length);
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    return text;
}

// The file's properties: the program's name is what Task Manager shows,
// the sentence of what it does goes in the comments.
TEST(VersionInformation, NamesTheProgramAndSaysWhatItDoes) {
    const std::string path = QuorvaneExePath();
    const std::wstring wide(path.begin(), path.end());
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(wide.c_str(), &handle);
    ASSERT_NE(0u, size) << "no version information in " << path;
    std::vector<BYTE> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(wide.c_str(), 0, size, info.data()));
    struct Row {
        const wchar_t* name;
        const char* utf8;
    } rows[] = {
        {L"FileDescription", "Quorvane"},
        {L"ProductName", "Quorvane"},
        {L"Comments", "Copia el fichero de cada subcarpeta a la carpeta superior"},
        {L"OriginalFilename", "Quorvane.exe"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.name, r.name + lstrlenW(r.name)));
        const std::wstring want(r.utf8, r.utf8 + std::char_traits<char>::length(r.utf8));
        EXPECT_TRUE(VersionText(info, r.name) == want);
    }
}

// The sizes of the images of the program's icon MAINICON, as its resource
// lists them.
TEST(ProgramIcon, HoldsAnImageForEveryScale) {
    HMODULE module = LoadLibraryExA(QuorvaneExePath().c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(nullptr, module) << QuorvaneExePath();
    std::vector<int> sizes;
    if (HRSRC found = FindResourceA(module, "MAINICON", MAKEINTRESOURCEA(14) /* RT_GROUP_ICON */)) {
        const auto* group = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
        const DWORD length = SizeofResource(module, found);
        // A header of three WORDs (the count last), then 14 bytes per image
        // beginning with its width and height (0 for 256).
        const int count = length >= 6 ? group[4] | (group[5] << 8) : 0;
        for (int i = 0; i < count && 6 + 14 * (i + 1) <= static_cast<int>(length); ++i) {
            const BYTE* entry = group + 6 + 14 * i;
            EXPECT_EQ(entry[0], entry[1]) << "image " << i << " is not square";
            sizes.push_back(entry[0] ? entry[0] : 256);
        }
    }
    FreeLibrary(module);
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<int>{16, 20, 24, 32, 40, 48, 64, 256}));
}

class StartUp : public ProgramTest {
protected:
    // The one taskbar entry of the program, titled "Quorvane".
    HWND TaskbarEntry(const QuorvaneProcess& program) {
        const std::vector<HWND> entries = program.TaskbarWindows();
        EXPECT_EQ(1u, entries.size()) << "taskbar-eligible windows:" << Describe(entries)
                                      << "\nall top-level windows:" << Describe(program.TopLevelWindows());
        if (entries.size() != 1) return nullptr;
        EXPECT_EQ("Quorvane", CaptionOf(entries[0]));
        return entries[0];
    }

    // Shown in the normal state, client 486 x 359 at 96 DPI, centred on the
    // screen, the focus in txtCarpeta.
    void ExpectNormalAndCentred(const QuorvaneProcess& program) {
        HWND main = program.MainWindow();
        EXPECT_TRUE(IsWindowVisible(main));
        EXPECT_FALSE(IsIconic(main));
        EXPECT_FALSE(IsZoomed(main));
        RECT client{};
        GetClientRect(main, &client);
        EXPECT_EQ(Scaled(486), client.right - client.left);
        EXPECT_EQ(Scaled(359), client.bottom - client.top);
        RECT frame{};
        GetWindowRect(main, &frame);
        EXPECT_NEAR(GetSystemMetrics(SM_CXSCREEN) / 2.0, (frame.left + frame.right) / 2.0, 1.0)
            << "window from x " << frame.left << " to " << frame.right;
        EXPECT_NEAR(GetSystemMetrics(SM_CYSCREEN) / 2.0, (frame.top + frame.bottom) / 2.0, 1.0)
            << "window from y " << frame.top << " to " << frame.bottom;
        EXPECT_EQ(program.Control(IDC_TXTCARPETA), FocusAfterWaiting(program, program.Control(IDC_TXTCARPETA)));
        ExpectTitleBarIcon(main);
    }

    void CheckStart(const ShowCase& row) {
        QuorvaneProcess* program = Launch(row.command);
        ASSERT_NE(nullptr, program);
        HWND main = program->MainWindow();
        EXPECT_EQ("Quorvane", CaptionOf(main));
        HWND entry = TaskbarEntry(*program);
        ASSERT_NE(nullptr, entry);

        switch (row.expected) {
        case Shown::Normal:
            EXPECT_FALSE(IsIconic(entry));
            ExpectNormalAndCentred(*program);
            break;
        case Shown::Maximized: {
            EXPECT_TRUE(IsWindowVisible(main));
            EXPECT_TRUE(IsZoomed(main));
            EXPECT_FALSE(IsIconic(entry));
            MONITORINFO monitor{};
            monitor.cbSize = sizeof monitor;
            GetMonitorInfoA(MonitorFromWindow(main, MONITOR_DEFAULTTOPRIMARY), &monitor);
            RECT frame{};
            GetWindowRect(main, &frame);
            EXPECT_LE(frame.left, monitor.rcWork.left);
            EXPECT_LE(frame.top, monitor.rcWork.top);
            EXPECT_GE(frame.right, monitor.rcWork.right);
            EXPECT_GE(frame.bottom, monitor.rcWork.bottom);
            EXPECT_EQ(program->Control(IDC_TXTCARPETA), FocusAfterWaiting(*program, program->Control(IDC_TXTCARPETA)));
            ExpectTitleBarIcon(main);
            break;
        }
        case Shown::Minimized: {
            // Only the taskbar entry: minimised, and no window shown on the
            // screen in its normal state.
            EXPECT_TRUE(IsIconic(entry));
            EXPECT_FALSE(IsWindowVisible(main) && !IsIconic(main));
            // Restoring from the taskbar shows the main window as a normal
            // start would have.
            ASSERT_TRUE(PostMessageA(entry, WM_SYSCOMMAND, SC_RESTORE, 0));
            EXPECT_TRUE(WaitUntil(kStepTimeoutMs,
                                  [&] { return IsWindowVisible(main) && !IsIconic(main) && !IsIconic(entry); }))
                << "after SC_RESTORE: main visible " << IsWindowVisible(main) << ", main iconic " << IsIconic(main)
                << ", entry iconic " << IsIconic(entry);
            ASSERT_TRUE(program->WaitIdle(kStepTimeoutMs));
            EXPECT_EQ(entry, TaskbarEntry(*program));
            ExpectNormalAndCentred(*program);
            break;
        }
        }

        ASSERT_TRUE(PostMessageA(main, WM_CLOSE, 0, 0));
        DWORD exitCode = 12345;
        ASSERT_TRUE(program->WaitForExit(kStepTimeoutMs, &exitCode)) << "still running after WM_CLOSE";
        EXPECT_EQ(0u, exitCode);
    }
};

// Minimising the main window minimises the application: the one taskbar
// entry stays, and restoring it brings the window back as it was.
TEST_F(StartUp, MinimisingTheWindowMinimisesTheApplication) {
    QuorvaneProcess* program = Launch(SW_SHOWNORMAL);
    ASSERT_NE(nullptr, program);
    HWND main = program->MainWindow();
    HWND entry = TaskbarEntry(*program);
    ASSERT_NE(nullptr, entry);
    RECT before{};
    GetWindowRect(main, &before);

    ASSERT_TRUE(PostMessageA(main, WM_SYSCOMMAND, SC_MINIMIZE, 0));
    EXPECT_TRUE(WaitUntil(kStepTimeoutMs, [&] { return IsIconic(entry) != FALSE; }))
        << "the taskbar entry is not minimised";
    ASSERT_TRUE(program->WaitIdle(kStepTimeoutMs));
    EXPECT_FALSE(IsWindowVisible(main) && !IsIconic(main));
    EXPECT_EQ(entry, TaskbarEntry(*program));
    // So that the wait for its activation below sees the restore do it.
    EXPECT_TRUE(WaitUntil(kStepTimeoutMs, [&] { return GuiThreadInfo(*program).hwndActive != main; }))
        << "the main window is still active once minimised";

    ASSERT_TRUE(PostMessageA(entry, WM_SYSCOMMAND, SC_RESTORE, 0));
    EXPECT_TRUE(WaitUntil(kStepTimeoutMs, [&] { return IsWindowVisible(main) && !IsIconic(main) && !IsIconic(entry); }))
        << "not restored";
    ASSERT_TRUE(program->WaitIdle(kStepTimeoutMs));
    EXPECT_EQ(entry, TaskbarEntry(*program));
    RECT after{};
    GetWindowRect(main, &after);
    EXPECT_TRUE(EqualRect(&before, &after))
        << "from " << before.left << "," << before.top << " " << before.right << "," << before.bottom << " to "
        << after.left << "," << after.top << " " << after.right << "," << after.bottom;
    EXPECT_TRUE(WaitUntil(kStepTimeoutMs, [&] { return GuiThreadInfo(*program).hwndActive == main; }))
        << "the main window is not active after restoring";
}

TEST_F(StartUp, ShowCommands) {
    for (const ShowCase& row : kShowCases) {
        SCOPED_TRACE(row.name);
        CheckStart(row);
    }
}

}  // namespace
}  // namespace e2e
