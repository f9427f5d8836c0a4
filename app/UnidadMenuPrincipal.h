// The main window: two input fields, the Start button, the log, the
// progress bar, the status bar and the link line. It is the window through
// which the copy run reads its inputs and shows its progress.
#pragma once

#include <string>

#include "copy/CopyWindow.h"
#include "vcl/Forms.h"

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

// One control of the window as declared at 96 pixels per inch, relative to
// its parent's client area (parentId 0: the window itself).
struct DeclaredControl {
    int id;
    int parentId;
    vcl::Align align;
    bool anchorRight;
    vcl::Rect bounds;
};
// Every control of the window, in the order they are created.
extern const DeclaredControl kDeclaredControls[12];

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
};

extern TformMenuPrincipal* formMenuPrincipal;
