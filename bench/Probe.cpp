#include "Probe.h"

#include <windows.h>
#include <commctrl.h>

#include <vector>

#include "Peers.h"
#include "Samples.h"
#include "UnidadMenuPrincipal.h"
#include "RunTexts.h"
#include "AnsiText.h"
#include "Application.h"

namespace bench {

namespace {

// Microseconds per call of `n` calls of `step`.
template <typename Step>
double PerCall(int n, Step step) {
    const double t0 = Now();
    for (int i = 0; i < n; ++i) step(i);
    return (Now() - t0) * 1e6 / n;
}

void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

}  // namespace

void Probe(const std::string& folder, int n) {
    vcl::TApplication app;
    app.Initialize();
    app.SetTitle("Quorvane");
    app.CreateForm(formMenuPrincipal);
    TformMenuPrincipal& form = *formMenuPrincipal;
    form.Show(SW_SHOWNORMAL);
    Pump();

    const std::string key = "probe/" + std::to_string(n) + "/";
    const std::string prefix = runtext::kCopyingTo + folder + "\\";
    std::vector<std::string> texts;
    for (int i = 0; i < n; ++i) texts.push_back(prefix + std::to_string(i) + kExtension);
    std::vector<std::wstring> wideTexts;
    for (const std::string& text : texts) wideTexts.push_back(rtl::WideFromAnsi(text));

    Record(key + "status", PerCall(n, [&](int i) {
               form.SetPanelText(kActionPanel, texts[static_cast<std::size_t>(i)]);
               form.RepaintStatusBar();
           }));
    Record(key + "status-same-text", PerCall(n, [&](int) {
               form.SetPanelText(1, texts[0]);
               form.RepaintStatusBar();
           }));
    // Wine's status bar paints inside the message itself.
    HWND statusBar = form.be.Handle();
    Record(key + "status-message", PerCall(n, [&](int i) {
               SendMessageW(statusBar, SB_SETTEXTW, 1,
                            reinterpret_cast<LPARAM>(wideTexts[static_cast<std::size_t>(i)].c_str()));
           }));

    form.SetProgressMin(0);
    form.SetProgressMax(n - 1);
    form.SetProgressPosition(0);
    Record(key + "progress", PerCall(n, [&](int i) {
               form.SetProgressPosition(i);
               form.RepaintProgressBar();
           }));
    // Every position handed to the control, as a bar without the window's
    // policy would be.
    HWND bar = form.bp.Handle();
    SendMessageW(bar, PBM_SETPOS, 0, 0);
    Record(key + "progress-message", PerCall(n, [&](int i) {
               SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(i), 0);
               UpdateWindow(bar);
           }));

    const std::string subfolders = folder + "\\d";
    std::vector<std::string> lines;
    for (int i = 0; i < n; ++i) {
        const std::string name = subfolders + std::to_string(100000 + i).substr(1);
        runtext::CopiedLine(lines.emplace_back(), name + "\\" + kFileName, name + kExtension);
    }
    form.ClearLog();
    const double t0 = Now();
    for (const std::string& line : lines) form.AddLogLine(line);
    form.HandOverLog();
    Record(key + "log", (Now() - t0) * 1e6 / n);
    // The same lines in one piece at the end, as the peer fills its log.
    form.ClearLog();
    const double t1 = Now();
    std::string whole;
    for (const std::string& line : lines) whole.append(line).append("\r\n");
    SetWindowTextW(form.txtResultado.Handle(), rtl::WideFromAnsi(whole).c_str());
    form.txtResultado.Repaint();
    Record(key + "log-once", (Now() - t1) * 1e6 / n);
    Pump();
    app.DestroyForms();
    formMenuPrincipal = nullptr;
}

}  // namespace bench
