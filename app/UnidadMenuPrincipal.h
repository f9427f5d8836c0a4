// The main window: two input fields, the Start button, the log, the
// progress bar, the status bar and the link line. It is the window through
// which the copy run reads its inputs and shows its progress.
#pragma once

#include <iterator>
#include <span>
#include <string>
#include <utility>

#include "CopyWindow.h"
#include "Forms.h"

// The maker's web address: the link line shows it and hands it to the shell.
extern const char kWebAddress[];

// How the link line hands its address to the system shell (ShellExecuteA);
// tests replace it so that nothing opens.
using ShellOpenFunc = HINSTANCE(WINAPI*)(HWND owner, LPCSTR verb, LPCSTR item, LPCSTR parameters, LPCSTR folder,
                                         INT show);
extern ShellOpenFunc ShellOpen;

// Client size of the window at 96 pixels per inch.
inline constexpr int kClientWidth = 486;
inline constexpr int kClientHeight = 359;

// Every control of the window as declared at 96 pixels per inch, each
// relative to its parent's client area, in the order they are created.
std::span<const vcl::Declared> DeclaredControls();

// The status bar's counts panel is this wide at 96 pixels per inch; the
// action panel takes the rest.
inline constexpr int kCountsPanelWidth96 = 90;
// The widths at 96 pixels per inch of every panel the run writes but the
// last, which takes the rest of the bar.
inline constexpr int kStatusPanelWidths96[] = {kCountsPanelWidth96};
static_assert(std::size(kStatusPanelWidths96) == kRunPanels - 1, "a width for each panel but the last");

// The fill of a position as a progress bar `width` pixels wide inside its
// border draws it: the window hands the bar only positions that move it.
int ProgressFill(int position, std::pair<int, int> range, int width);

class TformMenuPrincipal : public vcl::TForm, public CopyWindow {
public:
    TformMenuPrincipal();
    ~TformMenuPrincipal() override;

    vcl::TStatusBar be;
    vcl::TMemo txtResultado;
    vcl::TLabel LWEB;
    vcl::TGroupBox GroupBox1;
    vcl::TLabel Label1;
    vcl::TLabel Label2;
    vcl::TEdit txtCarpeta;
    vcl::TStaticText StaticText1;
    vcl::TButton bIniciar;
    vcl::TEdit txtNombreFichero;
    vcl::TProgressBar bp;
    vcl::TSplitter Splitter1;

    void bIniciarClick(vcl::TObject* Sender);
    void LWEBClick(vcl::TObject* Sender);

    // What the copy run asks of the window.
    std::string FolderText() override;
    std::string FileNameText() override;
    void ClearLog() override;
    void AddLogLine(const std::string& line) override;
    void SetPanelText(int panel, const std::string& text) override;
    void RepaintStatusBar() override;
    void SetProgressMin(int value) override;
    void SetProgressMax(int value) override;
    void SetProgressPosition(int value) override;
    void RepaintProgressBar() override;

    // Hands the lines gathered for the log to the control now. The window
    // does so by itself once it is back in its message loop, however the
    // handler that added them ended.
    void HandOverLog();
    // Bytes of lines gathered and not yet in the log.
    std::size_t LogPending() const { return logPending_.size(); }

    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    // Creates the control of a declared row in `parent`.
    vcl::TControl& CreateControl(const vcl::Declared& row, vcl::TContainer& parent);

    // Lines for the log are gathered and handed over in batches: each
    // hand-over costs time that grows with the text already in the control,
    // and batches that grow with it keep the whole run's cost linear.
    std::string logPending_;
    // Bytes handed to the log since it was last cleared.
    std::size_t logHandedOver_ = 0;
};

extern TformMenuPrincipal* formMenuPrincipal;
