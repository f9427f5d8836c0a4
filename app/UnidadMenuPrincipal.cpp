#include "app/UnidadMenuPrincipal.h"

#include <shellapi.h>

#include "app/ControlIds.h"
#include "copy/CopyRun.h"
#include "vcl/Application.h"
#include "winfs/Win32FileOps.h"

TformMenuPrincipal* formMenuPrincipal = nullptr;

const char kWebAddress[] = "https://quorvane.example/";

ShellOpenFunc ShellOpen = ShellExecuteA;

using vcl::Align;

const DeclaredControl kDeclaredControls[12] = {
    {IDC_GROUPBOX1, 0, Align::Top, false, {0, 0, 486, 145}},
    {IDC_LABEL1, IDC_GROUPBOX1, Align::None, false, {16, 16, 37, 13}},
    {IDC_TXTCARPETA, IDC_GROUPBOX1, Align::None, true, {57, 15, 424, 21}},
    {IDC_LABEL2, IDC_GROUPBOX1, Align::None, false, {17, 41, 35, 13}},
    {IDC_TXTNOMBREFICHERO, IDC_GROUPBOX1, Align::None, true, {57, 39, 424, 21}},
    {IDC_BINICIAR, IDC_GROUPBOX1, Align::None, false, {5, 105, 127, 34}},
    {IDC_STATICTEXT1, IDC_GROUPBOX1, Align::None, true, {5, 68, 474, 32}},
    {IDC_BP, IDC_GROUPBOX1, Align::None, true, {136, 114, 343, 17}},
    {IDC_TXTRESULTADO, 0, Align::Client, false, {0, 149, 486, 177}},
    {IDC_SPLITTER1, 0, Align::Top, false, {0, 145, 486, 4}},
    {IDC_LWEB, 0, Align::Bottom, false, {0, 326, 486, 14}},
    {IDC_BE, 0, Align::Bottom, false, {0, 340, 486, 19}},
};

namespace {

const vcl::Rect& Declared(int id) {
    for (const DeclaredControl& c : kDeclaredControls)
        if (c.id == id) return c.bounds;
    return kDeclaredControls[0].bounds;
}

void Anchor(vcl::TControl& control, int id) {
    for (const DeclaredControl& c : kDeclaredControls)
        if (c.id == id) {
            control.align = c.align;
            control.anchorRight = c.anchorRight;
        }
}

// Hands the log its gathered lines however the run ends.
struct LogFlush {
    vcl::TMemo& memo;
    ~LogFlush() { memo.Flush(); }
};

}  // namespace

TformMenuPrincipal::TformMenuPrincipal() {
    using vcl::FromUtf8;
    CreateForm(L"Quorvane", kClientWidth, kClientHeight);

    // Creation order is the z-order: each label just before its field, so
    // that a screen reader names the field after it.
    Anchor(GroupBox1, IDC_GROUPBOX1);
    GroupBox1.Create(*this, IDC_GROUPBOX1, Declared(IDC_GROUPBOX1));
    Label1.Create(GroupBox1, IDC_LABEL1, Declared(IDC_LABEL1), L"Carpeta", SS_LEFT);
    Anchor(txtCarpeta, IDC_TXTCARPETA);
    txtCarpeta.Create(GroupBox1, IDC_TXTCARPETA, Declared(IDC_TXTCARPETA));
    Label2.Create(GroupBox1, IDC_LABEL2, Declared(IDC_LABEL2), L"Fichero", SS_LEFT);
    Anchor(txtNombreFichero, IDC_TXTNOMBREFICHERO);
    txtNombreFichero.Create(GroupBox1, IDC_TXTNOMBREFICHERO, Declared(IDC_TXTNOMBREFICHERO));
    bIniciar.Create(GroupBox1, IDC_BINICIAR, Declared(IDC_BINICIAR), FromUtf8("&Iniciar proceso"));
    bIniciar.cursor = LoadCursorA(nullptr, IDC_HAND);
    bIniciar.OnClick = [this](vcl::TObject* sender) { bIniciarClick(sender); };
    Anchor(StaticText1, IDC_STATICTEXT1);
    StaticText1.Create(GroupBox1, IDC_STATICTEXT1, Declared(IDC_STATICTEXT1),
                       FromUtf8("Recorre todas las subcarpetas de la carpeta seleccionada, mueve el fichero que "
                                "tengan dentro a una carpeta anterior con el nombre de la subcarpeta"));
    Anchor(bp, IDC_BP);
    bp.Create(GroupBox1, IDC_BP, Declared(IDC_BP));

    Anchor(txtResultado, IDC_TXTRESULTADO);
    txtResultado.Create(*this, IDC_TXTRESULTADO, Declared(IDC_TXTRESULTADO));
    Anchor(Splitter1, IDC_SPLITTER1);
    Splitter1.Create(*this, IDC_SPLITTER1, Declared(IDC_SPLITTER1), GroupBox1);
    Splitter1.cursor = LoadCursorA(nullptr, IDC_SIZENS);
    Anchor(LWEB, IDC_LWEB);
    LWEB.Create(*this, IDC_LWEB, Declared(IDC_LWEB),
                FromUtf8("Más aplicaciones y nuevas versiones en ") + vcl::FromAnsi(kWebAddress),
                SS_CENTER | SS_NOTIFY);
    LWEB.color = RGB(0, 0, 255);
    LWEB.cursor = LoadCursorA(nullptr, IDC_HAND);
    LWEB.OnClick = [this](vcl::TObject* sender) { LWEBClick(sender); };
    Anchor(be, IDC_BE);
    be.Create(*this, IDC_BE, Declared(IDC_BE), {90, 50});

    SetTabOrder({&txtCarpeta, &txtNombreFichero, &bIniciar, &txtResultado});
    AddHint(bIniciar, FromUtf8("Copia/Mueve los ficheros de las subcarpetas a un nivel anterior"));
}

TformMenuPrincipal::~TformMenuPrincipal() { DestroyHandle(); }

void TformMenuPrincipal::bIniciarClick(vcl::TObject* /*Sender*/) {
    LogFlush flush{txtResultado};
    Win32FileOps fs;
    RunCopy(*this, fs);
}

void TformMenuPrincipal::LWEBClick(vcl::TObject* /*Sender*/) {
    // The shell gets the address alone; what it does with it is its affair.
    ShellOpen(Handle(), nullptr, kWebAddress, nullptr, nullptr, SW_SHOWNORMAL);
}

std::string TformMenuPrincipal::FolderText() { return txtCarpeta.Text(); }
std::string TformMenuPrincipal::FileNameText() { return txtNombreFichero.Text(); }
void TformMenuPrincipal::ClearLog() { txtResultado.Clear(); }
void TformMenuPrincipal::AddLogLine(const std::string& line) { txtResultado.AddLine(line); }
void TformMenuPrincipal::SetPanelText(int panel, const std::string& text) { be.SetPanelText(panel, text); }
void TformMenuPrincipal::RepaintStatusBar() { be.Repaint(); }
void TformMenuPrincipal::SetProgressMin(int value) { bp.SetMin(value); }
void TformMenuPrincipal::SetProgressMax(int value) { bp.SetMax(value); }
void TformMenuPrincipal::SetProgressPosition(int value) { bp.SetPosition(value); }
void TformMenuPrincipal::RepaintProgressBar() { bp.Repaint(); }
