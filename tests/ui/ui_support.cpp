#include "ui_support.h"

#include <algorithm>

namespace uitest {

namespace {

// Declares the test programs DPI-aware, as the program's manifest does, so
// that the screen's resolution reaches them unscaled.
const bool kDpiAware = [] {
    SetProcessDPIAware();
    return true;
}();

}  // namespace

std::vector<ShownBox>& Boxes() {
    static std::vector<ShownBox> boxes;
    return boxes;
}

int RecordBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT flags) {
    HWND main = vcl::Application && vcl::Application->MainForm() ? vcl::Application->MainForm()->Handle() : nullptr;
    Boxes().push_back(ShownBox{owner, text, caption, flags, main ? IsWindowEnabled(main) != FALSE : false,
                               GetActiveWindow()});
    return IDOK;
}

void Pump(int ms) {
    const DWORD end = GetTickCount() + static_cast<DWORD>(ms);
    do {
        if (vcl::Application) vcl::Application->ProcessMessages();
        Sleep(5);
    } while (static_cast<LONG>(end - GetTickCount()) > 0);
    if (vcl::Application) vcl::Application->ProcessMessages();
}

::testing::AssertionResult WaitFor(const char* what, const std::function<bool()>& done, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (vcl::Application) vcl::Application->ProcessMessages();
        if (done()) return ::testing::AssertionSuccess();
        if (GetTickCount() - start >= timeoutMs)
            return ::testing::AssertionFailure() << "waited " << timeoutMs << " ms for " << what << " in vain";
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

::testing::AssertionResult HandlePostedMessages(HWND hwnd) {
    // The last message number an application may use for its own ends.
    constexpr UINT kMarker = 0xBFFF;
    if (!PostMessageW(hwnd, kMarker, 0, 0)) return ::testing::AssertionFailure() << "PostMessageW failed";
    return WaitFor("the messages posted to the window", [hwnd] {
        MSG msg;
        return !PeekMessageW(&msg, hwnd, kMarker, kMarker, PM_NOREMOVE);
    });
}

namespace {

INPUT Key(WORD vk, bool up) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return in;
}

}  // namespace

void PressKey(WORD key, std::vector<WORD> modifiers) {
    std::vector<INPUT> inputs;
    for (WORD m : modifiers) inputs.push_back(Key(m, false));
    inputs.push_back(Key(key, false));
    inputs.push_back(Key(key, true));
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) inputs.push_back(Key(*it, true));
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    Pump(150);
}

void ClickAt(HWND hwnd, POINT p, int count) {
    MapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
    const int w = GetSystemMetrics(SM_CXSCREEN);
    const int h = GetSystemMetrics(SM_CYSCREEN);
    INPUT move{};
    move.type = INPUT_MOUSE;
    move.mi.dx = static_cast<LONG>((p.x * 65535 + w / 2) / (w - 1));
    move.mi.dy = static_cast<LONG>((p.y * 65535 + h / 2) / (h - 1));
    move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &move, sizeof(INPUT));
    Pump(50);
    for (int i = 0; i < count; ++i) {
        INPUT clicks[2]{};
        clicks[0].type = clicks[1].type = INPUT_MOUSE;
        clicks[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
        clicks[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
        SendInput(2, clicks, sizeof(INPUT));
        Pump(30);
    }
    Pump(150);
}

vcl::Rect ChildRect(HWND child) {
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return vcl::Rect{r.left, r.top, r.right - r.left, r.bottom - r.top};
}

vcl::Rect ClientSize(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    return vcl::Rect{0, 0, r.right, r.bottom};
}

void MainWindowTest::SetUp() {
    Boxes().clear();
    vcl::ShowBox = RecordBox;
    app = std::make_unique<vcl::TApplication>();
    app->Initialize();
    app->SetTitle("Quorvane");
    app->CreateForm(formMenuPrincipal);
    form = formMenuPrincipal;
    ShowWindow(app->Handle(), SW_SHOWNA);
    form->Show(SW_SHOWNORMAL);
    SetForegroundWindow(form->Handle());
    Pump(100);
}

void MainWindowTest::TearDown() {
    app.reset();
    formMenuPrincipal = nullptr;
    // A quit message left by a test must not reach the next one.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

void MainWindowTest::SetClientSize(int width, int height) {
    RECT r{0, 0, width, height};
    AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongPtrW(form->Handle(), GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(form->Handle(), GWL_EXSTYLE)));
    SetWindowPos(form->Handle(), nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
    ASSERT_TRUE(HandlePostedMessages(form->Handle()));
}

HWND MainWindowTest::Child(int id) const {
    HWND direct = GetDlgItem(form->Handle(), id);
    return direct ? direct : GetDlgItem(GetDlgItem(form->Handle(), IDC_GROUPBOX1), id);
}

std::string MainWindowTest::LogText() const {
    HWND log = Child(IDC_TXTRESULTADO);
    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(log)) + 1, '\0');
    text.resize(static_cast<std::size_t>(GetWindowTextA(log, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::vector<std::string> MainWindowTest::LogLines() const {
    std::vector<std::string> lines;
    const std::string text = LogText();
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            lines.push_back(text.substr(at) + "<no line break>");
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

std::pair<int, int> MainWindowTest::Range() const {
    PBRANGE range{};
    SendMessageW(Child(IDC_BP), PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
    return {range.iLow, range.iHigh};
}

}  // namespace uitest
