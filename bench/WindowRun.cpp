/*
 * Drives the program as a separate process through its controls and collects one WindowRun: idle
 * memory first, then the timed run, then peaks, panels and log while the process still lives.
 * CheckWindowRun compares what the window showed with the expected count, and RecordWindowRun
 * stores the figures as samples.
 */
#include "WindowRun.h"

#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Peers.h"
#include "Samples.h"
#include "ControlIds.h"
#include "RunTexts.h"
#include "ProgramDriver.h"

namespace bench {

namespace {

constexpr DWORD kLongWaitMs = 60 * 60 * 1000;

}  // namespace

WindowRun TimeWindowRun(const std::string& exe, const std::string& folder) {
    // Set before the process is started, so that a failure the driver reports ends the benchmark
    // through Fail.
    driver::SetFailureReporter([](const std::string& what) { Fail(what); });
    driver::ProgramProcess program;
    program.SetStepTimeout(kLongWaitMs);
    std::string why;
    if (!program.Start(exe, SW_SHOWNORMAL, 20000, &why)) Fail(why);
    program.SetText(program.Control(IDC_TXTCARPETA), folder);
    program.SetText(program.Control(IDC_TXTNOMBREFICHERO), kFileName);
    // Handling the two new texts has to be over before idle memory is read and the clock starts.
    program.WaitIdle(kLongWaitMs);

    WindowRun run;
    PROCESS_MEMORY_COUNTERS idle{};
    idle.cb = sizeof idle;
    GetProcessMemoryInfo(program.Process(), &idle, sizeof idle);
    run.idle = static_cast<double>(idle.WorkingSetSize);

    const double t0 = Now();
    if (!program.RunCopy(kLongWaitMs)) Fail("the run did not end within an hour");
    run.seconds = Now() - t0;

    PROCESS_MEMORY_COUNTERS peak{};
    peak.cb = sizeof peak;
    GetProcessMemoryInfo(program.Process(), &peak, sizeof peak);
    // The system keeps the peaks itself, so one read after the run is enough. Subtracting the idle
    // figures leaves what lies beyond them: a peak of 30 MiB over 12 idle records 18.
    run.peakWs = static_cast<double>(peak.PeakWorkingSetSize) - static_cast<double>(idle.WorkingSetSize);
    run.peakPf = static_cast<double>(peak.PeakPagefileUsage) - static_cast<double>(idle.PagefileUsage);
    run.panel0 = program.PanelText(0);
    run.panel1 = program.PanelText(1);

    const std::string text = program.Text(program.Control(IDC_TXTRESULTADO));
    // Counts non-empty lines, whether or not the last one ends in a line break. "a\r\n\r\nb" gives
    // 2: the empty piece at 3 is skipped, and b, found without a break, ends at the text's size.
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) end = text.size();
        if (end > at) {
            ++run.lines;
            if (text.compare(at, std::strlen(runtext::kCopied), runtext::kCopied) == 0) ++run.copiedLines;
        }
        at = end + 2;
    }

    PostMessageA(program.MainWindow(), WM_CLOSE, 0, 0);
    DWORD code = 0;
    // The figures are already taken, so a program still open after 20 seconds can be ended by
    // force without changing them.
    if (!program.WaitForExit(20000, &code)) program.Terminate();
    return run;
}

void CheckWindowRun(const WindowRun& run, std::size_t n, const std::string& where) {
    // Expects n copied and 0 failed. Comparing both line counts with n also catches an extra line
    // in the log or one that does not begin with the copied text.
    const std::string counts = runtext::Counts(static_cast<std::int32_t>(n), 0);
    if (run.panel0 != counts || run.panel1 != runtext::kFinished || run.lines != n || run.copiedLines != n) {
        std::fprintf(stderr, "bench: %s: panel 0 \"%s\", panel 1 \"%s\", %zu lines (%zu copied), expected %zu\n",
                     where.c_str(), run.panel0.c_str(), run.panel1.c_str(), run.lines, run.copiedLines, n);
        std::exit(2);
    }
}

void RecordWindowRun(const std::string& key, const WindowRun& run) {
    Record(key + "/window", run.seconds);
    Record(key + "/peakws", run.peakWs);
    Record(key + "/peakpf", run.peakPf);
    Record(key + "/idle", run.idle);
}

}  // namespace bench
