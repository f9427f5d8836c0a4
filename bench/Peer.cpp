// quorvane_peer.exe: the smallest window program that does what the real
// window shows during a run, beside which the benchmark times the real one.
// Its controls carry the real window's identifiers and places, so that the
// same driver starts it, types into it and clicks it; the click lists the
// folder (FindFirstFileA, sorted by the locale), and for each subfolder
// moves the progress bar where its fill moves by a pixel, as the real
// window does, repaints it, sets the status text "Copiando a " and the
// target and repaints the status bar, and copies the file in place with
// CopyFileA. The log gets its one line per copy at the end, in one piece,
// then the counts and "Copia finalizada". Plain Win32: of the program it
// takes only its texts, its control identifiers and its layout.
#include <windows.h>
#include <commctrl.h>
#include <uxtheme.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ControlIds.h"
#include "CopyWindow.h"
#include "RunTexts.h"
#include "UnidadMenuPrincipal.h"

namespace {

constexpr wchar_t kWindowClass[] = L"QuorvanePeer";
constexpr wchar_t kGroupClass[] = L"QuorvanePeerGroup";

struct Controls {
    HWND main = nullptr;
    HWND group = nullptr;
    HWND folder = nullptr;
    HWND fileName = nullptr;
    HWND progress = nullptr;
    HWND log = nullptr;
    HWND status = nullptr;
};
Controls g;

std::string Text(HWND control) {
    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(control)) + 1, '\0');
    text.resize(static_cast<std::size_t>(GetWindowTextA(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

void SetPanel(int panel, const std::string& text) {
    SendMessageA(g.status, SB_SETTEXTA, static_cast<WPARAM>(panel), reinterpret_cast<LPARAM>(text.c_str()));
}

// The subfolders' names in the order of the locale, letter case ignored, by
// sort keys: one call per name, not one per comparison.
std::vector<std::string> Subfolders(const std::string& folder) {
    std::vector<std::pair<std::string, std::string>> keyed;
    WIN32_FIND_DATAA data;
    const HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = data.cFileName;
            if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || name == "." || name == "..") continue;
            constexpr DWORD kFlags = LCMAP_SORTKEY | NORM_IGNORECASE | LOCALE_USE_CP_ACP;
            const int length = static_cast<int>(name.size());
            std::string key(static_cast<std::size_t>(LCMapStringA(LOCALE_USER_DEFAULT, kFlags, name.c_str(), length,
                                                                  nullptr, 0)),
                            '\0');
            LCMapStringA(LOCALE_USER_DEFAULT, kFlags, name.c_str(), length, key.data(), static_cast<int>(key.size()));
            keyed.emplace_back(std::move(key), name);
        } while (FindNextFileA(find, &data));
        FindClose(find);
    }
    std::sort(keyed.begin(), keyed.end());
    std::vector<std::string> names;
    names.reserve(keyed.size());
    for (auto& [key, name] : keyed) names.push_back(std::move(name));
    return names;
}

std::string SystemText(DWORD code) {
    char buffer[512];
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                        buffer, sizeof buffer, nullptr);
    return std::string(buffer, length);
}

void Run() {
    SetPanel(kActionPanel, runtext::kStarting);
    UpdateWindow(g.status);
    SetWindowTextA(g.log, "");

    const std::string folder = Text(g.folder);
    const std::string fileName = Text(g.fileName);
    const std::size_t dot = fileName.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : fileName.substr(dot);
    const std::vector<std::string> names = Subfolders(folder);
    const int count = static_cast<int>(names.size());

    SendMessageA(g.progress, PBM_SETRANGE32, 0, count - 1);
    SendMessageA(g.progress, PBM_SETPOS, 0, 0);
    RECT bar{};
    GetClientRect(g.progress, &bar);
    const int fillWidth = bar.right - bar.left - 2;  // inside its border
    int shownFill = 0;

    std::int32_t copied = 0;
    std::int32_t failed = 0;
    std::string log;
    std::string source;
    std::string target;
    std::string line;
    for (int i = 0; i < count; ++i) {
        const int fill = ProgressFill(i, {0, count - 1}, fillWidth);
        if (i == 0 || i == count - 1 || fill != shownFill) {
            SendMessageA(g.progress, PBM_SETPOS, static_cast<WPARAM>(i), 0);
            shownFill = fill;
        }
        UpdateWindow(g.progress);

        const std::string& name = names[static_cast<std::size_t>(i)];
        source.assign(folder).append(1, '\\').append(name).append(1, '\\').append(fileName);
        target.assign(folder).append(1, '\\').append(name).append(extension);
        SetPanel(kActionPanel, runtext::kCopyingTo + target);
        UpdateWindow(g.status);

        if (CopyFileA(source.c_str(), target.c_str(), FALSE)) {
            runtext::CopiedLine(line, source, target);
            ++copied;
        } else {
            runtext::ErrorLine(line, source, target, SystemText(GetLastError()));
            ++failed;
        }
        log.append(line).append("\r\n");
    }

    SetPanel(kCountsPanel, runtext::Counts(copied, failed));
    SetPanel(kActionPanel, runtext::kFinished);
    UpdateWindow(g.status);
    SetWindowTextA(g.log, log.c_str());
    const LPARAM end = GetWindowTextLengthA(g.log);
    SendMessageA(g.log, EM_SETSEL, static_cast<WPARAM>(end), end);
    SendMessageA(g.log, EM_SCROLLCARET, 0, 0);
    UpdateWindow(g.log);
}

HWND Child(const vcl::Declared& row, const wchar_t* className, DWORD style, DWORD exStyle) {
    HWND parent = row.parentId == IDC_GROUPBOX1 ? g.group : g.main;
    return CreateWindowExW(exStyle, className, L"", WS_CHILD | WS_VISIBLE | style, row.bounds.left, row.bounds.top,
                           row.bounds.width, row.bounds.height, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(row.id)), GetModuleHandleW(nullptr), nullptr);
}

// Those of the real window's controls that a run reads or changes, and the
// group that holds the inputs, in their places.
void CreateControls() {
    for (const vcl::Declared& row : DeclaredControls()) {
        switch (row.id) {
        case IDC_GROUPBOX1:
            g.group = Child(row, kGroupClass, WS_CLIPCHILDREN | WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT);
            break;
        case IDC_TXTCARPETA: g.folder = Child(row, L"EDIT", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE); break;
        case IDC_TXTNOMBREFICHERO:
            g.fileName = Child(row, L"EDIT", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE);
            break;
        case IDC_BINICIAR:
            SetWindowTextW(Child(row, L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON, 0), L"&Iniciar proceso");
            break;
        case IDC_BP:
            g.progress = Child(row, PROGRESS_CLASSW, 0, 0);
            SetWindowTheme(g.progress, L" ", L" ");  // segments, as the real bar draws
            break;
        case IDC_TXTRESULTADO:
            g.log = Child(row, L"EDIT",
                          WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL |
                              ES_WANTRETURN,
                          WS_EX_CLIENTEDGE);
            SendMessageW(g.log, EM_SETLIMITTEXT, 0x7FFFFFFE, 0);
            break;
        case IDC_BE: {
            g.status = Child(row, STATUSCLASSNAMEW, SBARS_SIZEGRIP | CCS_NORESIZE | CCS_NOPARENTALIGN, 0);
            SetWindowTheme(g.status, L" ", L" ");  // lowered panels, as the real bar draws
            NONCLIENTMETRICSW metrics{};
            metrics.cbSize = sizeof metrics;
            if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
                SendMessageW(g.status, WM_SETFONT, reinterpret_cast<WPARAM>(CreateFontIndirectW(&metrics.lfStatusFont)),
                             FALSE);
            // The panels at the window's widths, the last over the rest.
            int edges[kRunPanels];
            int edge = 0;
            for (int i = 0; i + 1 < kRunPanels; ++i) edges[i] = edge += kStatusPanelWidths96[i];
            edges[kRunPanels - 1] = -1;
            SendMessageW(g.status, SB_SETPARTS, kRunPanels, reinterpret_cast<LPARAM>(edges));
            break;
        }
        default: break;  // labels, texts, the splitter and the link: the run leaves them as they are
        }
    }
}

LRESULT CALLBACK GroupProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The button's click reaches the main window.
    if (msg == WM_COMMAND) return SendMessageW(GetParent(hwnd), msg, wParam, lParam);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_BINICIAR && HIWORD(wParam) == BN_CLICKED) Run();
        return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    INITCOMMONCONTROLSEX common{sizeof common, ICC_BAR_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&common);
    WNDCLASSW windowClass{};
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpfnWndProc = MainProc;
    windowClass.lpszClassName = kWindowClass;
    RegisterClassW(&windowClass);
    windowClass.lpfnWndProc = GroupProc;
    windowClass.lpszClassName = kGroupClass;
    RegisterClassW(&windowClass);

    constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    RECT frame{0, 0, kClientWidth, kClientHeight};
    AdjustWindowRectEx(&frame, kStyle, FALSE, WS_EX_CONTROLPARENT);
    g.main = CreateWindowExW(WS_EX_CONTROLPARENT, kWindowClass, L"Quorvane peer", kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                             frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
    if (!g.main) return 1;
    CreateControls();
    ShowWindow(g.main, show);
    UpdateWindow(g.main);

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
