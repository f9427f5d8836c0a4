// Benchmark of the copy run beside its peers, on trees that scripts/bench.sh
// generates: the whole run through the real main window of Quorvane.exe, the
// run with a window that does nothing, a bare CopyFileA loop over the same
// names, a cmd "for /d" loop, and the listing beside a bare enumeration.
// Prints one table of medians and ratios.
//
//   quorvane_bench --exe Z:\...\Quorvane.exe --root Z:\tmp\quorvane-bench
//                  [--reps 5] [--linux Z:\...\linux.txt] [--cases present,list,absent,long,big,probe]
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/ControlIds.h"
#include "copy/CopyRun.h"
#include "copy/CopyWindow.h"
#include "copy/Listing.h"
#include "winfs/Win32FileOps.h"

namespace {

// Runs the chosen cases one after another and turns their timings into one table. The case
// functions measure folder trees under the root and append their numbers to a shared sample map
// under slash-separated keys; PrintTable looks up the same keys and takes medians, so both sides
// must spell a key alike. Figures read from a results file join the map before the cases run.
// Window runs start the real program, drive it by messages and read back its panels and log, and a
// run that did not do the expected work ends the bench with code 2 before the table is printed.
const std::string kFileName = "acta.pdf";
// Has to stay the extension of kFileName: the bare loop and DeleteTargets form a target as folder,
// subfolder name and this suffix, so "x\acta.pdf" becomes "x.pdf" beside x.
const std::string kExtension = ".pdf";

// Seconds on the performance counter, meaningful as the difference of two calls. The frequency
// does not change while the system runs, so it is read once, at the first call.
double Now() {
    static const double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / frequency;
}

// Ends the process with code 2. The number printed is the thread's last Windows error, which says
// something when a Windows call has just failed and is a leftover when a comparison of counts did.
[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "bench: %s (error %lu)\n", what.c_str(), GetLastError());
    std::exit(2);
}

struct Options {
    std::string exe;
    std::string root;
    std::string linuxResults;
    std::string cases = "present,list,absent,long,big,probe";
    int reps = 5;
    // Commas around both strings make only whole names match: "list" is found in ",present,list,",
    // while "res" is not found inside "present". A space after a comma in the list would keep the
    // name behind it from matching.
    bool Has(const std::string& c) const { return ("," + cases + ",").find("," + c + ",") != std::string::npos; }
};

// Samples by key ("present/10000/window"), seconds or bytes.
std::map<std::string, std::vector<double>> samples;

// Creates the key at its first sample. PrintTable leaves out rows and sections whose keys are
// absent, so a case that was not run must record nothing.
void Record(const std::string& key, double value) { samples[key].push_back(value); }

// Gives -1 for a key without samples, which Seconds, Ratio and Mib print as a dash. It sorts a
// copy, because the cases read the newest sample with back(). For 4, 1, 3, 2 the result is (2 + 3)
// / 2 = 2.5.
double Median(const std::string& key) {
    auto it = samples.find(key);
    if (it == samples.end() || it->second.empty()) return -1;
    std::vector<double> v = it->second;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Tree names used by the cases: "p" and a count where targets stay in place, "a" and a count where
// they are deleted before each timed run, and "big" for the large files.
std::string Tree(const Options& o, const std::string& name) { return o.root + "\\" + name; }

// The run with a window that shows nothing: what the copy logic itself costs.
class NullWindow final : public CopyWindow {
public:
    NullWindow(std::string folder, std::string fileName) : folder_(std::move(folder)), fileName_(std::move(fileName)) {}
    std::string FolderText() override { return folder_; }
    std::string FileNameText() override { return fileName_; }
    // The empty overrides still cost a virtual call, and whatever text the run builds for them is
    // still built, so the null time leaves out the showing alone.
    void ClearLog() override {}
    void AddLogLine(const std::string&) override {}
    void SetPanelText(int, const std::string&) override {}
    void RepaintStatusBar() override {}
    void SetProgressMin(int) override {}
    void SetProgressMax(int) override {}
    void SetProgressPosition(int) override {}
    void RepaintProgressBar() override {}

private:
    std::string folder_;
    std::string fileName_;
};

// Lists with the program's own function. The bare loop gets this list ready-made, so its time
// contains no listing.
NameList Names(const std::string& folder) {
    Win32FileOps fs;
    return ObtenerSubcarpetas(folder, fs);
}

// The results are ignored because a target may well not exist yet, as before a first run on a
// fresh tree.
void DeleteTargets(const std::string& folder, const NameList& names) {
    for (const std::string& name : names) DeleteFileA((folder + "\\" + name + kExtension).c_str());
}

// Both objects exist before the clock starts, so the time is that of RunCopy alone, its reading of
// the two inputs included.
double TimeNullRun(const std::string& folder) {
    Win32FileOps fs;
    NullWindow window(folder, kFileName);
    const double t0 = Now();
    RunCopy(window, fs);
    return Now() - t0;
}

// The floor that the other ways of copying are compared with. The cases also call it without
// recording its time, to create the targets and warm the cache before the timed runs.
double TimeBareLoop(const std::string& folder, const NameList& names) {
    const std::string prefix = folder + "\\";
    std::string source;
    std::string target;
    int failed = 0;
    const double t0 = Now();
    for (const std::string& name : names) {
        // assign keeps the capacity of the two strings, so after the first few names the loop
        // hardly allocates and the time is nearly all CopyFileA.
        source.assign(prefix).append(name).append(1, '\\').append(kFileName);
        target.assign(prefix).append(name).append(kExtension);
        // FALSE lets the copy overwrite a target that exists, which the "present" trees need.
        // Failures are counted here and reported after the clock has stopped, so that a partly
        // failed loop gives no timing.
        if (!CopyFileA(source.c_str(), target.c_str(), FALSE)) ++failed;
    }
    const double t = Now() - t0;
    if (failed != 0) Fail("the bare loop had " + std::to_string(failed) + " failed copies in " + folder);
    return t;
}

// The time runs from before the process is created until it has ended, so the start of the command
// shell is part of the result. A nonzero exit code stops the bench.
double RunAndWait(const std::string& commandLine) {
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // CreateProcess may write into the command line it is given, so it gets a buffer of its own
    // and not the caller's constant string.
    std::string line = commandLine;
    const double t0 = Now();
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        Fail("cannot start " + commandLine);
    WaitForSingleObject(pi.hProcess, INFINITE);
    const double t = Now() - t0;
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    if (code != 0) Fail(commandLine + " ended with " + std::to_string(code));
    return t;
}

// What a user would write instead of the program.
double TimeCmdLoop(const Options& o, const std::string& folder) {
    const std::string batch = o.root + "\\loop.bat";
    {
        // The block closes the stream, and so flushes the file, before cmd.exe opens it. Writing
        // the batch file lies outside the timed part.
        std::ofstream out(batch, std::ios::binary | std::ios::trunc);
        // Inside a batch file the loop variable takes a doubled percent sign. /y keeps copy from
        // asking before it overwrites a target, a question that nobody would answer here.
        out << "@echo off\r\nfor /d %%d in (" << folder << "\\*) do copy /y \"%%d\\" << kFileName
            << "\" \"%%d" << kExtension << "\" >nul\r\n";
    }
    return RunAndWait("cmd.exe /c \"" + batch + "\"");
}

// Hands back the number of names beside the time, so that ListCase can check that both ways of
// listing saw the same subfolders.
double TimeListing(const std::string& folder, std::size_t& count) {
    Win32FileOps fs;
    const double t0 = Now();
    const NameList names = ObtenerSubcarpetas(folder, fs);
    const double t = Now() - t0;
    count = names.size();
    return t;
}

// The least work that finds the same subfolders: no names are kept, only counted. Closing the
// search handle is part of the time.
double TimeEnumeration(const std::string& folder, std::size_t& count) {
    WIN32_FIND_DATAA data;
    count = 0;
    const double t0 = Now();
    HANDLE find = FindFirstFileA((folder + "\\*.*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) Fail("cannot enumerate " + folder);
    do {
        // The search also returns "." and ".." as directories; counting them would put this count
        // two above that of the listing and make ListCase stop.
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && std::strcmp(data.cFileName, ".") != 0 &&
            std::strcmp(data.cFileName, "..") != 0)
            ++count;
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return Now() - t0;
}

// ---- the real program, driven from this process

struct FindData {
    // Set by the caller: the process whose main window is wanted.
    DWORD pid;
    // Stays null until FindMain accepts a window, which is how the polling loop knows to try
    // again.
    HWND found;
};

// A process can own several top-level windows, so one is accepted only if it has the status bar as
// a direct child. That control is the last one the main window creates, so finding it also means
// that the others have been created. Returning FALSE ends the enumeration.
BOOL CALLBACK FindMain(HWND hwnd, LPARAM param) {
    auto* data = reinterpret_cast<FindData*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid == data->pid && GetDlgItem(hwnd, IDC_BE) != nullptr) {
        data->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

// GetDlgItem looks at direct children only, and the input controls sit inside the group box, so
// that is the second place searched. Null means that the control is in neither.
HWND Control(HWND main, int id) {
    if (HWND h = GetDlgItem(main, id)) return h;
    if (HWND group = GetDlgItem(main, IDC_GROUPBOX1)) return GetDlgItem(group, id);
    return nullptr;
}

// A copy run holds the window's thread, and a message sent meanwhile waits until the run is over,
// so the limit of 30 * 60 * 1000 ms, half an hour, has to exceed the longest run. The window's
// answer comes through `result`; the function's own return value tells only whether there was one.
LRESULT Send(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(hwnd, msg, w, l, SMTO_NORMAL, 30 * 60 * 1000, &result)) Fail("no answer from the window");
    return static_cast<LRESULT>(result);
}

// SB_GETTEXTA is not marshalled between processes: the status bar writes to the pointer as an
// address in its own process. The buffer is therefore allocated there and copied back with
// ReadProcessMemory. The message carries no buffer size, so the 4096 bytes must be more than a
// panel's text can need.
std::string PanelText(HANDLE process, HWND statusBar, int panel) {
    const SIZE_T size = 4096;
    void* remote = VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (remote == nullptr) Fail("VirtualAllocEx");
    // The low word of the answer is the length of the text; the high word holds the way the panel
    // is drawn and has to be cut off.
    const auto length = LOWORD(Send(statusBar, SB_GETTEXTA, static_cast<WPARAM>(panel), reinterpret_cast<LPARAM>(remote)));
    std::string text(size, '\0');
    SIZE_T read = 0;
    ReadProcessMemory(process, remote, text.data(), size, &read);
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    // A failed read leaves `read` at 0, so the text comes out empty instead of as 4096 zero bytes.
    text.resize(std::min<std::size_t>(length, read));
    return text;
}

struct WindowRun {
    double seconds = 0;
    double idle = 0;       // working set before the click, bytes
    double peakWs = 0;     // peak working set beyond idle
    double peakPf = 0;     // peak private bytes beyond idle
    std::size_t lines = 0;
    std::size_t copiedLines = 0;
    std::string panel0;
    std::string panel1;
};

// Starts a new process for each run, so that the peak memory counters, which Windows keeps per
// process, belong to that run. Without a program path it returns a zeroed result, which
// CheckWindowRun and RecordWindowRun pass over.
WindowRun TimeWindowRun(const Options& o, const std::string& folder) {
    if (o.exe.empty()) return {};
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::string line = "\"" + o.exe + "\"";
    if (!CreateProcessA(o.exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        Fail("cannot start " + o.exe);
    // An idle process does not prove that its window can be found, so this wait of up to 20 s is
    // followed by polling: 400 tries 25 ms apart, about 10 s.
    WaitForInputIdle(pi.hProcess, 20000);
    FindData find{pi.dwProcessId, nullptr};
    for (int i = 0; i < 400 && find.found == nullptr; ++i) {
        EnumWindows(FindMain, reinterpret_cast<LPARAM>(&find));
        if (find.found == nullptr) Sleep(25);
    }
    const HWND main = find.found;
    if (main == nullptr) Fail("no main window");
    const HWND carpeta = Control(main, IDC_TXTCARPETA);
    const HWND fichero = Control(main, IDC_TXTNOMBREFICHERO);
    const HWND iniciar = Control(main, IDC_BINICIAR);
    const HWND log = Control(main, IDC_TXTRESULTADO);
    const HWND be = Control(main, IDC_BE);
    if (!carpeta || !fichero || !iniciar || !log || !be) Fail("a control is missing");
    // The system copies the text of WM_SETTEXT into the other process, so a pointer of this
    // process will do, unlike in PanelText.
    Send(carpeta, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(folder.c_str()));
    Send(fichero, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(kFileName.c_str()));
    Send(main, WM_NULL, 0, 0);

    WindowRun run;
    PROCESS_MEMORY_COUNTERS idle{};
    idle.cb = sizeof idle;
    // Taken after the fields are filled and before the click, so that the memory of the started
    // program is not charged to the run.
    GetProcessMemoryInfo(pi.hProcess, &idle, sizeof idle);
    run.idle = static_cast<double>(idle.WorkingSetSize);

    const double t0 = Now();
    // Posted and not sent, so the call returns at once and the waiting is left to the loop below.
    PostMessageA(iniciar, BM_CLICK, 0, 0);
    // The first WM_NULL may overtake the posted click; panel 0 gets its
    // counts only when the run ends.
    for (;;) {
        // Once the click is being handled, this call returns only after the handler has, and the
        // handler hands over the last log lines before it returns. An empty panel 0 therefore
        // means that the run has not begun, and the loop tries again after a short sleep.
        Send(main, WM_NULL, 0, 0);
        if (LOWORD(Send(be, SB_GETTEXTLENGTHA, 0, 0)) != 0) break;
        Sleep(1);
    }
    run.seconds = Now() - t0;

    PROCESS_MEMORY_COUNTERS peak{};
    peak.cb = sizeof peak;
    GetProcessMemoryInfo(pi.hProcess, &peak, sizeof peak);
    // Windows counts the peaks from the start of the process, so they cannot lie below the idle
    // values, and a higher peak during start-up is part of the difference.
    run.peakWs = static_cast<double>(peak.PeakWorkingSetSize) - static_cast<double>(idle.WorkingSetSize);
    run.peakPf = static_cast<double>(peak.PeakPagefileUsage) - static_cast<double>(idle.PagefileUsage);
    run.panel0 = PanelText(pi.hProcess, be, 0);
    run.panel1 = PanelText(pi.hProcess, be, 1);

    const auto length = static_cast<std::size_t>(Send(log, WM_GETTEXTLENGTH, 0, 0));
    // WM_GETTEXT counts the terminating null in the buffer size but not in its answer: for 10
    // characters the buffer holds 11, and the resize to the returned 10 drops the null.
    std::string text(length + 1, '\0');
    text.resize(static_cast<std::size_t>(Send(log, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()))));
    // Splits the log at line ends and skips empty lines. A last line without a line end is taken
    // up to the end of the text; `at` then lies beyond the size and the loop stops.
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) end = text.size();
        if (end > at) {
            ++run.lines;
            // 9 is the length of "Copiado: " with its space; the two must change together.
            if (text.compare(at, 9, "Copiado: ") == 0) ++run.copiedLines;
        }
        at = end + 2;
    }

    PostMessageA(main, WM_CLOSE, 0, 0);
    // A program that has not closed within 20 s is ended by force, so that it does not run on
    // beside the next measurement.
    if (WaitForSingleObject(pi.hProcess, 20000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return run;
}

// Callers check before they record, so no time of an incomplete run reaches the table. For n =
// 1000, panel 0 must read "OK: 1000 | E: 0" and the log must hold exactly 1000 lines, all of them
// "Copiado: " lines; one extra message is enough to stop the bench.
void CheckWindowRun(const Options& o, const WindowRun& run, std::size_t n, const std::string& where) {
    if (o.exe.empty()) return;
    const std::string counts = "OK: " + std::to_string(n) + " | E: 0";
    if (run.panel0 != counts || run.panel1 != "Copia finalizada" || run.lines != n || run.copiedLines != n) {
        std::fprintf(stderr, "bench: %s: panel 0 \"%s\", panel 1 \"%s\", %zu lines (%zu copied), expected %zu\n",
                     where.c_str(), run.panel0.c_str(), run.panel1.c_str(), run.lines, run.copiedLines, n);
        std::exit(2);
    }
}

// The suffixes are the ones PrintTable looks up. "window" is in seconds, the other three in bytes.
void RecordWindowRun(const Options& o, const std::string& key, const WindowRun& run) {
    if (o.exe.empty()) return;
    Record(key + "/window", run.seconds);
    Record(key + "/peakws", run.peakWs);
    Record(key + "/peakpf", run.peakPf);
    Record(key + "/idle", run.idle);
}

// ---- the cost of one repaint of each control, on a window of our own

LRESULT CALLBACK ProbeProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) { return DefWindowProcA(hwnd, msg, w, l); }

// Time `n` calls of `step` in microseconds per call.
template <typename Step>
double PerCall(int n, Step step) {
    // The loop itself is part of the time. Half a second for 10,000 calls gives 0.5 * 1e6 / 10000
    // = 50 microseconds. `n` must be above zero.
    const double t0 = Now();
    for (int i = 0; i < n; ++i) step(i);
    return (Now() - t0) * 1e6 / n;
}

// The measurements share the same few controls, and later ones start from the state that earlier
// ones leave, so their order matters. `n` must be at least 2, since positions are scaled by n - 1.
void Probe(const Options& o, int n) {
    // The status bar and progress bar classes must be registered before CreateWindow can use them.
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_BAR_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&icc);
    WNDCLASSA wc{};
    wc.lpfnWndProc = ProbeProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "QuorvaneBenchProbe";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    RegisterClassA(&wc);
    HWND frame = CreateWindowA(wc.lpszClassName, "probe", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600, nullptr,
                               nullptr, wc.hInstance, nullptr);
    HWND sb = CreateWindowA(STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, frame, nullptr, wc.hInstance,
                            nullptr);
    // The first part ends at 90 pixels, as in the main window at 96 dpi; -1 stretches the second
    // to the right edge.
    int parts[2] = {90, -1};
    SendMessageA(sb, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));
    HWND pb = CreateWindowA(PROGRESS_CLASSA, "", WS_CHILD | WS_VISIBLE, 10, 10, 760, 20, frame, nullptr,
                            wc.hInstance, nullptr);
    HWND smooth = CreateWindowA(PROGRESS_CLASSA, "", WS_CHILD | WS_VISIBLE | PBS_SMOOTH, 10, 40, 760, 20, frame,
                                nullptr, wc.hInstance, nullptr);
    // With a range of 0 to n - 1, step i is position i and the last step fills the bar.
    SendMessageA(pb, PBM_SETRANGE32, 0, n - 1);
    SendMessageA(smooth, PBM_SETRANGE32, 0, n - 1);
    // The first painting and the messages queued by creating the windows are dealt with here, so
    // that they do not fall into the first measurement.
    UpdateWindow(frame);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);

    const std::string key = "probe/" + std::to_string(n) + "/";
    const std::string prefix = "Copiando a " + Tree(o, "p" + std::to_string(n)) + "\\";
    // The texts are built beforehand, so that the loops time the control and not the building of
    // strings. They all differ, so each step is a real change of text.
    std::vector<std::string> texts;
    for (int i = 0; i < n; ++i) texts.push_back(prefix + std::to_string(i) + kExtension);
    Record(key + "status", PerCall(n, [&](int i) {
        SendMessageA(sb, SB_SETTEXTA, 1, reinterpret_cast<LPARAM>(texts[static_cast<std::size_t>(i)].c_str()));
        UpdateWindow(sb);
    }));
    // Without UpdateWindow the painting is left pending, so the distance to "status" is about what
    // the repaint costs.
    Record(key + "status-text-only", PerCall(n, [&](int i) {
        SendMessageA(sb, SB_SETTEXTA, 1, reinterpret_cast<LPARAM>(texts[static_cast<std::size_t>(i)].c_str()));
    }));
    // Paints what the previous loop left pending; otherwise the first call of the next loop would
    // pay for it. The same holds for the UpdateWindow calls between later measurements.
    UpdateWindow(sb);
    // With nothing invalid, UpdateWindow sends no paint message, so this is the price of the bare
    // call.
    Record(key + "update-unchanged", PerCall(n, [&](int) { UpdateWindow(sb); }));
    Record(key + "invalidate-1px", PerCall(n, [&](int) {
        // One pixel, since the right and bottom edges of a RECT are exclusive. At x = 100 it lies
        // in the second part, which begins at 90.
        RECT r{100, 2, 101, 3};
        InvalidateRect(sb, &r, FALSE);
        UpdateWindow(sb);
    }));
    Record(key + "invalidate-only", PerCall(n, [&](int) {
        RECT r{100, 2, 101, 3};
        InvalidateRect(sb, &r, FALSE);
    }));
    UpdateWindow(sb);
    Record(key + "status-same-text", PerCall(n, [&](int) {
        SendMessageA(sb, SB_SETTEXTA, 1, reinterpret_cast<LPARAM>(texts[0].c_str()));
        UpdateWindow(sb);
    }));
    Record(key + "progress", PerCall(n, [&](int i) {
        SendMessageA(pb, PBM_SETPOS, static_cast<WPARAM>(i), 0);
        UpdateWindow(pb);
    }));
    Record(key + "progress-no-update", PerCall(n, [&](int i) {
        SendMessageA(pb, PBM_SETPOS, static_cast<WPARAM>(i), 0);
    }));
    UpdateWindow(pb);
    // The main window's bar: the position set with redrawing off, the bar
    // redrawn only when its filled part grows.
    int filled = -1;
    Record(key + "progress-redraw-off", PerCall(n, [&](int i) {
        SendMessageA(pb, WM_SETREDRAW, FALSE, 0);
        SendMessageA(pb, PBM_SETPOS, static_cast<WPARAM>(i), 0);
        SendMessageA(pb, WM_SETREDRAW, TRUE, 0);
        RECT bar{};
        GetClientRect(pb, &bar);
        // Pixels filled at position i. In a bar 760 pixels wide, 10,000 positions give just 761
        // different fills, so most steps end without a repaint.
        const int fill = MulDiv(i, bar.right, n - 1);
        if (fill != filled) {
            filled = fill;
            InvalidateRect(pb, nullptr, FALSE);
            UpdateWindow(pb);
        }
    }));
    Record(key + "progress-smooth", PerCall(n, [&](int i) {
        SendMessageA(smooth, PBM_SETPOS, static_cast<WPARAM>(i), 0);
        UpdateWindow(smooth);
    }));
    // The same bar with a range of its width in pixels: the position changes
    // only when the bar would grow.
    RECT client{};
    GetClientRect(pb, &client);
    const int width = client.right - client.left;
    // From here on the bar's range is its width, so a measurement that needs a range of n - 1 has
    // to come before this line.
    SendMessageA(pb, PBM_SETRANGE32, 0, width);
    SendMessageA(pb, PBM_SETPOS, 0, 0);
    UpdateWindow(pb);
    int shown = 0;
    Record(key + "progress-pixels", PerCall(n, [&](int i) {
        // The product is formed in 64 bits, so that a large `n` cannot overflow it. For i = 5000,
        // n = 10000 and a width of 760 it gives 3800000 / 9999 = 380.
        const int pixel = static_cast<int>(static_cast<long long>(i) * width / (n - 1));
        if (pixel != shown) SendMessageA(pb, PBM_SETPOS, static_cast<WPARAM>(pixel), 0);
        shown = pixel;
        UpdateWindow(pb);
    }));

    // The log as the main window feeds it: lines gathered and handed over
    // whenever the pending text reaches half the text already shown.
    HWND memo = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "",
                                WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL |
                                    ES_AUTOHSCROLL | ES_WANTRETURN,
                                10, 70, 760, 400, frame, nullptr, wc.hInstance, nullptr);
    // The default limit of an edit control is far below the size that thousands of log lines
    // reach; text beyond it would be refused.
    SendMessageA(memo, EM_SETLIMITTEXT, 0x7FFFFFFE, 0);
    std::string pending;
    std::size_t logShown = 0;
    const std::string folder = Tree(o, "p" + std::to_string(n)) + "\\";
    // Appends by placing an empty selection at the end of the text and replacing it, which leaves
    // the text already there untouched.
    auto flush = [&] {
        const LRESULT end = GetWindowTextLengthA(memo);
        SendMessageA(memo, EM_SETSEL, static_cast<WPARAM>(end), end);
        SendMessageA(memo, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(pending.c_str()));
        SendMessageA(memo, EM_SCROLLCARET, 0, 0);
        logShown += pending.size();
        pending.clear();
    };
    const double t0 = Now();
    for (int i = 0; i < n; ++i) {
        // Pads to five digits by dropping the leading 1: i = 42 gives 100042 and then "00042".
        // This holds for i below 100000.
        const std::string name = folder + "d" + std::to_string(100000 + i).substr(1);
        pending.append("Copiado: ").append(name).append("\\").append(kFileName).append(" -> ").append(name).append(
            kExtension).append("\r\n");
        // The threshold stays at 4096 bytes until 8192 are shown, then grows with the log: with
        // 20,000 bytes shown, the next batch goes out at 10,000.
        if (pending.size() >= std::max<std::size_t>(4096, logShown / 2)) flush();
    }
    // Hands over the last, smaller batch while the clock is still running, so that the figure
    // covers the whole log.
    flush();
    Record(key + "log", (Now() - t0) * 1e6 / n);
    DestroyWindow(frame);
}

// ---- the cases

void PresentCase(const Options& o, int n) {
    const std::string folder = Tree(o, "p" + std::to_string(n));
    const NameList names = Names(folder);
    // A tree of another size would be timed under the wrong label, so the case stops before it
    // measures.
    if (names.size() != static_cast<std::size_t>(n)) Fail(folder + " lists " + std::to_string(names.size()));
    const std::string key = "present/" + std::to_string(n);
    TimeBareLoop(folder, names);  // every target exists and the cache is warm
    for (int r = 0; r < o.reps; ++r) {
        // The ways of copying take turns within a repetition, so a slow spell of the machine does
        // not fall on one of them alone.
        WindowRun run = TimeWindowRun(o, folder);
        CheckWindowRun(o, run, names.size(), folder);
        RecordWindowRun(o, key, run);
        Record(key + "/null", TimeNullRun(folder));
        Record(key + "/bare", TimeBareLoop(folder, names));
        Record(key + "/cmd", TimeCmdLoop(o, folder));
        std::fprintf(stderr, "bench: %s rep %d: window %.2f s null %.2f s bare %.2f s cmd %.2f s\n", key.c_str(), r + 1,
                     run.seconds, samples[key + "/null"].back(), samples[key + "/bare"].back(),
                     samples[key + "/cmd"].back());
    }
}

void AbsentCase(const Options& o, int n, int reps) {
    const std::string folder = Tree(o, "a" + std::to_string(n));
    const NameList names = Names(folder);
    if (names.size() != static_cast<std::size_t>(n)) Fail(folder + " lists " + std::to_string(names.size()));
    const std::string key = "absent/" + std::to_string(n);
    for (int r = 0; r < reps; ++r) {
        // Each timed run leaves its targets behind, so they are deleted before every one;
        // otherwise the next would overwrite files instead of creating them.
        DeleteTargets(folder, names);
        WindowRun run = TimeWindowRun(o, folder);
        CheckWindowRun(o, run, names.size(), folder);
        RecordWindowRun(o, key, run);
        DeleteTargets(folder, names);
        Record(key + "/null", TimeNullRun(folder));
        DeleteTargets(folder, names);
        Record(key + "/bare", TimeBareLoop(folder, names));
        std::fprintf(stderr, "bench: %s rep %d: window %.2f s null %.2f s bare %.2f s\n", key.c_str(), r + 1,
                     run.seconds, samples[key + "/null"].back(), samples[key + "/bare"].back());
    }
    // Leaves the tree without targets, as the timed runs need to find it.
    DeleteTargets(folder, names);
}

void ListCase(const Options& o, int n, int reps) {
    // Uses the trees of the "present" case. Both ways count directories only, so the copied files
    // lying beside the subfolders do not disturb the comparison.
    const std::string folder = Tree(o, "p" + std::to_string(n));
    const std::string key = "list/" + std::to_string(n);
    for (int r = 0; r < reps; ++r) {
        std::size_t listed = 0;
        std::size_t enumerated = 0;
        Record(key + "/listing", TimeListing(folder, listed));
        Record(key + "/enum", TimeEnumeration(folder, enumerated));
        if (listed != static_cast<std::size_t>(n) || enumerated != listed) Fail(folder + ": the counts differ");
    }
}

void LongCase(const Options& o, int n) {
    const std::string folder = Tree(o, "p" + std::to_string(n));
    const NameList names = Names(folder);
    // PrintTable looks this case up as "long/100000", so a call with another count would record
    // samples that no row shows.
    const std::string key = "long/" + std::to_string(n);
    WindowRun run = TimeWindowRun(o, folder);
    CheckWindowRun(o, run, names.size(), folder);
    RecordWindowRun(o, key, run);
    Record(key + "/lines", static_cast<double>(run.lines));
    Record(key + "/bare", TimeBareLoop(folder, names));
    std::fprintf(stderr, "bench: %s: window %.1f s, %zu lines, peak +%.1f MiB\n", key.c_str(), run.seconds, run.lines,
                 run.peakWs / 1048576.0);
}

void BigCase(const Options& o) {
    const std::string folder = Tree(o, "big");
    const NameList names = Names(folder);
    if (names.empty()) Fail(folder + " has no subfolder");
    double bytes = 0;
    for (const std::string& name : names) {
        WIN32_FILE_ATTRIBUTE_DATA data;
        // The size comes as two 32-bit halves: a high part of 1 and a low part of 1073741824 make
        // 5 GiB. A file whose attributes cannot be read adds nothing.
        if (GetFileAttributesExA((folder + "\\" + name + "\\" + kFileName).c_str(), GetFileExInfoStandard, &data))
            bytes += static_cast<double>(data.nFileSizeHigh) * 4294967296.0 + data.nFileSizeLow;
    }
    Record("big/bytes", bytes);
    // Not recorded: it creates the targets and warms the cache, so that the first timed run is not
    // at a disadvantage.
    TimeBareLoop(folder, names);
    for (int r = 0; r < std::min(o.reps, 3); ++r) {
        WindowRun run = TimeWindowRun(o, folder);
        CheckWindowRun(o, run, names.size(), folder);
        RecordWindowRun(o, "big", run);
        Record("big/bare", TimeBareLoop(folder, names));
    }
}

void ReadLinuxResults(const Options& o) {
    if (o.linuxResults.empty()) return;
    // Expects pairs of key and number separated by white space, with keys such as
    // "cp/present/1000" and "cp/big". Reading stops at the first thing that is not such a pair;
    // with no pairs the cp column shows dashes.
    std::ifstream in(o.linuxResults);
    std::string key;
    double value;
    while (in >> key >> value) Record(key, value);
}

// ---- the table

std::string Seconds(double s) {
    char b[32];
    if (s < 0) return "-";
    // Three decimals below ten seconds, one from there on, which keeps the numbers short enough
    // for their columns.
    std::snprintf(b, sizeof b, s < 10 ? "%.3f" : "%.1f", s);
    return b;
}

// A missing operand is -1 and gives a dash, as does a divisor of zero, so nothing is divided by
// zero.
std::string Ratio(double a, double b) {
    char buf[32];
    if (a < 0 || b <= 0) return "-";
    std::snprintf(buf, sizeof buf, "%.2f", a / b);
    return buf;
}

std::string Mib(double bytes) {
    char b[32];
    if (bytes < 0) return "-";
    std::snprintf(b, sizeof b, "%.1f", bytes / 1048576.0);
    return b;
}

// Pads on the left, so "2.50" in a column of 9 gets five spaces; a longer cell is printed whole
// and pushes the line out. `widths` needs at least as many entries as `cells`.
void PrintRow(const std::vector<std::string>& cells, const std::vector<int>& widths) {
    std::string line = "|";
    for (std::size_t i = 0; i < cells.size(); ++i) {
        std::string cell = cells[i];
        if (cell.size() < static_cast<std::size_t>(widths[i])) cell.insert(0, widths[i] - cell.size(), ' ');
        line += " " + cell + " |";
    }
    std::printf("%s\n", line.c_str());
}

void PrintTable(const Options& o) {
    std::printf("\nQuorvane benchmark, medians of %d repetitions (1 for the long run), seconds\n\n", o.reps);
    const std::vector<std::string> head = {"case",  "1 window", "2 null", "3 CopyFileA", "4 cmd", "cp (Linux)",
                                           "1/3",   "2/3",      "4/1",    "4/3",         "peak MiB"};
    const std::vector<int> w = {18, 9, 8, 11, 8, 10, 5, 5, 5, 5, 8};
    PrintRow(head, w);
    std::vector<std::string> rule;
    // Dashes closed by a colon mark a right-aligned column in a Markdown table, and the rule is as
    // wide as its column.
    for (int width : w) rule.push_back(std::string(static_cast<std::size_t>(width - 1), '-') + ":");
    PrintRow(rule, w);
    auto runRow = [&](const std::string& label, const std::string& key) {
        // One of the two samples is enough for a row, so a bench without the program still prints
        // its other columns, with dashes for the window.
        if (samples.count(key + "/window") == 0 && samples.count(key + "/bare") == 0) return;
        const double win = Median(key + "/window"), nul = Median(key + "/null"), bare = Median(key + "/bare"),
                     cmd = Median(key + "/cmd"), cp = Median("cp/" + key);
        // The larger of the two growths. Without window runs both medians are -1 and the cell
        // becomes a dash.
        const double peak = std::max(Median(key + "/peakws"), Median(key + "/peakpf"));
        PrintRow({label, Seconds(win), Seconds(nul), Seconds(bare), Seconds(cmd), Seconds(cp), Ratio(win, bare),
                  Ratio(nul, bare), Ratio(cmd, win), Ratio(cmd, bare), Mib(peak)},
                 w);
    };
    // The counts here and below repeat those that main passes to the cases; a size added there
    // needs its entry here to be shown.
    for (int n : {1000, 10000}) runRow(std::to_string(n) + " present", "present/" + std::to_string(n));
    for (int n : {1000, 3000}) runRow(std::to_string(n) + " absent", "absent/" + std::to_string(n));
    runRow("100000 present", "long/100000");

    const double w1 = Median("present/1000/window"), w10 = Median("present/10000/window");
    const double n1 = Median("present/1000/null"), n10 = Median("present/10000/null");
    // With ten times the subfolders, a ratio near 10 means that the time grows in step with their
    // number, and a clearly higher one that it grows faster.
    if (w1 > 0 && w10 > 0)
        std::printf("\nGrowth 1,000 -> 10,000 subfolders: window run %sx, null-window run %sx\n",
                    Ratio(w10, w1).c_str(), Ratio(n10, n1).c_str());

    if (samples.count("long/100000/lines") != 0)
        std::printf("Long run: %.0f log lines; peak working set +%s MiB, peak private bytes +%s MiB beyond the idle %s MiB\n",
                    Median("long/100000/lines"), Mib(Median("long/100000/peakws")).c_str(),
                    Mib(Median("long/100000/peakpf")).c_str(), Mib(Median("long/100000/idle")).c_str());

    bool anyList = false;
    for (int n : {1000, 10000, 100000}) anyList = anyList || samples.count("list/" + std::to_string(n) + "/listing") != 0;
    if (anyList) {
        std::printf("\n");
        const std::vector<int> lw = {18, 12, 12, 8, 8};
        PrintRow({"listing", "5 Obtener", "FindFirst", "5/enum", "growth"}, lw);
        PrintRow({"-----------------:", "-----------:", "-----------:", "-------:", "-------:"}, lw);
        // Makes the growth cell of the first printed row a dash. Later rows are compared with the
        // row printed before them.
        double previous = -1;
        for (int n : {1000, 10000, 100000}) {
            const std::string key = "list/" + std::to_string(n);
            if (samples.count(key + "/listing") == 0) continue;
            const double l = Median(key + "/listing"), e = Median(key + "/enum");
            PrintRow({std::to_string(n) + " subfolders", Seconds(l), Seconds(e), Ratio(l, e), Ratio(l, previous)}, lw);
            previous = l;
        }
    }

    if (samples.count("big/window") != 0) {
        const double bytes = Median("big/bytes");
        const double win = Median("big/window"), bare = Median("big/bare"), cp = Median("cp/big");
        // Bytes per second shown in MiB; a time that is missing or zero gives a dash instead of a
        // division.
        auto rate = [&](double s) { return s > 0 ? Mib(bytes / s) : std::string("-"); };
        std::printf("\n%s MiB in 100 MiB files: window %s s (%s MiB/s), CopyFileA %s s (%s MiB/s), cp %s s (%s MiB/s), "
                    "window/cp %s\n",
                    Mib(bytes).c_str(), Seconds(win).c_str(), rate(win).c_str(), Seconds(bare).c_str(),
                    rate(bare).c_str(), Seconds(cp).c_str(), rate(cp).c_str(), Ratio(win, cp).c_str());
    }

    const std::string probe = "probe/10000/";
    if (samples.count(probe + "status") != 0) {
        std::printf("\nOne call on a window of the bench's own (760 px bars, 10,000 positions), microseconds:\n");
        // These words are the key suffixes under which Probe records, so both lists must keep the
        // same spelling.
        for (const char* what : {"status", "status-text-only", "status-same-text", "update-unchanged", "invalidate-only",
                                 "invalidate-1px", "progress", "progress-no-update", "progress-redraw-off",
                                 "progress-smooth", "progress-pixels", "log"})
            std::printf("  %-18s %8.1f\n", what, Median(probe + what));
    }
    const double w10p = Median("present/10000/window"), n10p = Median("present/10000/null");
    // Seconds times 1000 and divided by 10,000 subfolders gives milliseconds for one: a run of 25
    // s comes to 2.5 ms.
    if (w10p > 0 && n10p > 0) {
        std::printf("\nPer subfolder at 10,000: window run %.3f ms, null run %.3f ms, difference %.3f ms\n",
                    w10p * 1000 / 10000, n10p * 1000 / 10000, (w10p - n10p) * 1000 / 10000);
        const double copy = Median("present/10000/bare") * 1000 / 10000;
        const double listing = Median("list/10000/listing") * 1000 / 10000;
        // The probe samples are in microseconds and are divided by 1000 to join the milliseconds.
        // Checking `status` alone is enough below, because Probe records all three in one go.
        const double status = Median(probe + "status") / 1000, progress = Median(probe + "progress-pixels") / 1000,
                     log = Median(probe + "log") / 1000;
        // The parts were measured separately, so "rest" is simply what the sum leaves of the
        // window run and can come out negative. Without the listing, probe and present cases the
        // line is left out.
        if (copy > 0 && listing > 0 && status > 0)
            std::printf("  where it goes: copy %.3f, listing %.3f, status text and repaint %.3f, progress position "
                        "(given to the bar when its fill changes) and repaint %.3f, log %.3f, rest %.3f ms\n",
                        copy, listing, status, progress, log,
                        w10p * 1000 / 10000 - copy - listing - status - progress - log);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    // Options come in pairs of name and value, hence the step of two; an unknown name stops the
    // bench.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        const std::string v = argv[i + 1];
        if (a == "--exe") o.exe = v;
        else if (a == "--root") o.root = v;
        else if (a == "--linux") o.linuxResults = v;
        else if (a == "--cases") o.cases = v;
        else if (a == "--reps") o.reps = std::max(1, std::atoi(v.c_str()));
        else Fail("unknown option " + a);
    }
    // Without --exe the runs through the window are left out.
    if (o.root.empty()) Fail("usage: quorvane_bench [--exe PATH] --root DIR [--reps N] [--cases LIST]");
    ReadLinuxResults(o);

    if (o.Has("list")) {
        // Cheap and noisy: more repetitions than the runs.
        ListCase(o, 1000, std::max(o.reps, 15));
        // The same least number of repetitions as for the small tree; the largest tree below makes
        // do with five.
        ListCase(o, 10000, std::max(o.reps, 15));
        ListCase(o, 100000, std::max(o.reps, 5));
    }
    if (o.Has("present")) {
        PresentCase(o, 1000);
        PresentCase(o, 10000);
    }
    // Reads nothing from the disk: the root only goes into the texts it shows, so that they have a
    // realistic length.
    if (o.Has("probe")) Probe(o, 10000);
    if (o.Has("big")) BigCase(o);
    if (o.Has("absent")) {
        // At most three repetitions, however many are asked for; each one also deletes the targets
        // three times.
        AbsentCase(o, 1000, std::min(o.reps, 3));
        AbsentCase(o, 3000, std::min(o.reps, 3));
    }
    if (o.Has("long")) LongCase(o, 100000);
    PrintTable(o);
    return 0;
}
