#include "UnidadMenuPrincipal.h"

#include <shellapi.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "ControlIds.h"
#include "AnsiText.h"
#include "Exceptions.h"
#include "CopyRun.h"
#include "Application.h"
#include "Text.h"
#include "Win32FileOps.h"
#include "WebAddress.h"

TformMenuPrincipal* formMenuPrincipal = nullptr;

const char kWebAddress[] = QUORVANE_WEB_ADDRESS;

ShellOpenFunc ShellOpen = ShellExecuteA;

using vcl::Align;

namespace {

// Creation order is the z-order: each label just before its field, so that
// a screen reader names the field after it.
const vcl::Declared kDeclaredControls[] = {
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

// Posted to the window when the log has lines gathered; it arrives once the
// window is back in its message loop.
constexpr UINT kHandOverLog = WM_APP + 1;

[[noreturn]] void ProgressOutOfRange() { throw EInvalidOperation(kProgressOutOfRange); }

// The folder that holds the program, in the ANSI code page; empty when it
// cannot be told or the code page cannot hold it.
std::string ProgramFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return std::string();
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::size_t slash = path.find_last_of(L'\\');
    if (slash == std::wstring::npos) return std::string();
    // A drive's root keeps its backslash: "C:" alone names the drive's current folder.
    path.resize(slash == 2 && path[1] == L':' ? slash + 1 : slash);
    bool lossy = false;
    std::string folder = rtl::AnsiFromWide(path, &lossy);
    return lossy ? std::string() : folder;
}

}  // namespace

std::span<const vcl::Declared> DeclaredControls() { return kDeclaredControls; }

int ProgressFill(int position, std::pair<int, int> range, int width) {
    return range.second > range.first ? MulDiv(position - range.first, width, range.second - range.first) : 0;
}

TformMenuPrincipal::TformMenuPrincipal() {
    using vcl::FromUtf8;
    CreateForm(L"Quorvane", kClientWidth, kClientHeight);
    CreateControls(DeclaredControls(), [this](const vcl::Declared& row, vcl::TContainer& parent) -> vcl::TControl& {
        return CreateControl(row, parent);
    });
    bIniciar.cursor = LoadCursorA(nullptr, IDC_HAND);
    bIniciar.OnClick = [this](vcl::TObject* sender) { bIniciarClick(sender); };
    Splitter1.cursor = LoadCursorA(nullptr, IDC_SIZENS);
    LWEB.color = RGB(0, 0, 255);
    LWEB.cursor = LoadCursorA(nullptr, IDC_HAND);
    LWEB.OnClick = [this](vcl::TObject* sender) { LWEBClick(sender); };

    SetTabOrder({&txtCarpeta, &txtNombreFichero, &bIniciar, &txtResultado});
    AddHint(bIniciar, FromUtf8("Copia/Mueve los ficheros de las subcarpetas a un nivel anterior"));
}

namespace {

// Creates `control` from its row in `parent`, with the arguments of its kind.
template <class Control, class... Args>
vcl::TControl& Created(Control& control, vcl::TContainer& parent, const vcl::Declared& row, Args&&... args) {
    control.Create(parent, row, std::forward<Args>(args)...);
    return control;
}

}  // namespace

vcl::TControl& TformMenuPrincipal::CreateControl(const vcl::Declared& row, vcl::TContainer& parent) {
    using vcl::FromUtf8;
    switch (row.id) {
    case IDC_GROUPBOX1: return Created(GroupBox1, parent, row);
    case IDC_LABEL1: return Created(Label1, parent, row, L"Carpeta", SS_LEFT);
    case IDC_TXTCARPETA: return Created(txtCarpeta, parent, row);
    case IDC_LABEL2: return Created(Label2, parent, row, L"Fichero", SS_LEFT);
    case IDC_TXTNOMBREFICHERO: return Created(txtNombreFichero, parent, row);
    case IDC_BINICIAR: return Created(bIniciar, parent, row, FromUtf8("&Iniciar proceso"));
    case IDC_STATICTEXT1:
        return Created(StaticText1, parent, row,
                       FromUtf8("Recorre todas las subcarpetas de la carpeta seleccionada, mueve el fichero que "
                                "tengan dentro a una carpeta anterior con el nombre de la subcarpeta"));
    case IDC_BP: return Created(bp, parent, row);
    case IDC_TXTRESULTADO: return Created(txtResultado, parent, row);
    case IDC_SPLITTER1: return Created(Splitter1, parent, row, GroupBox1);
    case IDC_LWEB:
        return Created(LWEB, parent, row,
                       FromUtf8("Más aplicaciones y nuevas versiones en ") + rtl::WideFromAnsi(kWebAddress),
                       SS_CENTER | SS_NOTIFY);
    case IDC_BE:
        // The panels' widths at 96 dpi (scaled with the window's dpi); the
        // last panel takes the rest of the bar.
        return Created(be, parent, row,
                       std::vector<int>(std::begin(kStatusPanelWidths96), std::end(kStatusPanelWidths96)));
    default: throw Exception("Control sin declarar: " + std::to_string(row.id));
    }
}

TformMenuPrincipal::~TformMenuPrincipal() { DestroyHandle(); }

void TformMenuPrincipal::bIniciarClick(vcl::TObject* /*Sender*/) {
    Win32FileOps fs;
    RunCopy(*this, fs);
    // The last lines are shown as the handler returns, before any other
    // message: one that waits for the run to end (a sent WM_NULL) then finds
    // the whole log. A run that stops on an error leaves them to the posted
    // hand-over.
    HandOverLog();
}

void TformMenuPrincipal::LWEBClick(vcl::TObject* /*Sender*/) {
    // The shell gets the address alone; what it does with it is its affair.
    // What it starts works in the program's folder, not in the current one:
    // that is the folder last listed, which a process working in it would
    // keep from being renamed, deleted or ejected.
    const std::string folder = ProgramFolder();
    ShellOpen(Handle(), nullptr, kWebAddress, nullptr, folder.empty() ? nullptr : folder.c_str(), SW_SHOWNORMAL);
}

LRESULT TformMenuPrincipal::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == kHandOverLog) {
        HandOverLog();
        return 0;
    }
    return TForm::WndProc(msg, wParam, lParam);
}

// ---- What the copy run asks of the window, and how it is shown

std::string TformMenuPrincipal::FolderText() { return txtCarpeta.Text(); }
std::string TformMenuPrincipal::FileNameText() { return txtNombreFichero.Text(); }

void TformMenuPrincipal::ClearLog() {
    logPending_.clear();
    logHandedOver_ = 0;
    txtResultado.Clear();
}

void TformMenuPrincipal::AddLogLine(const std::string& line) {
    // What is still gathered when the handler returns, however it ends, is
    // handed over as soon as the window handles messages again.
    if (logPending_.empty()) PostMessageW(Handle(), kHandOverLog, 0, 0);
    logPending_.append(line).append("\r\n");
    // Handed over once the gathered text is half the text already shown, so
    // that the whole run costs a small multiple of its final text.
    constexpr std::size_t kMinimumBatch = 4096;
    if (logPending_.size() >= std::max(kMinimumBatch, logHandedOver_ / 2)) HandOverLog();
}

void TformMenuPrincipal::HandOverLog() {
    if (logPending_.empty()) return;
    const int end = txtResultado.TextLength();
    txtResultado.Select(end, end);
    txtResultado.ReplaceSelection(rtl::WideFromAnsi(logPending_));
    txtResultado.ScrollCaret();
    // A run does not return to the message loop: the batch is shown now.
    txtResultado.Repaint();
    logHandedOver_ += logPending_.size();
    logPending_.clear();
}

void TformMenuPrincipal::SetPanelText(int panel, const std::string& text) {
    // A panel is never given the text it already shows: Wine's status bar
    // paints on every text it is given.
    if (be.PanelText(panel) == text) return;
    be.SetPanelText(panel, rtl::WideFromAnsi(text));
}

void TformMenuPrincipal::RepaintStatusBar() { be.Repaint(); }

void TformMenuPrincipal::SetProgressMin(int value) {
    const auto [min, max] = bp.Range();
    if (value == min) return;
    if (value > max) ProgressOutOfRange();
    bp.SetRange(value, max);
}

void TformMenuPrincipal::SetProgressMax(int value) {
    const auto [min, max] = bp.Range();
    if (value == max) return;
    if (value < min) ProgressOutOfRange();
    bp.SetRange(min, value);
}

void TformMenuPrincipal::SetProgressPosition(int value) {
    const std::pair<int, int> range = bp.Range();
    value = std::clamp(value, range.first, range.second);
    // The bar is given only positions that move its fill, and both ends of
    // the range exactly: it paints on every position it is given (about 1 ms
    // under Wine), which over many subfolders would cost more than the copies.
    const int width = bp.FillWidth();
    const bool end = value == range.first || value == range.second;
    if (!end && ProgressFill(value, range, width) == ProgressFill(bp.Position(), range, width)) return;
    bp.SetPosition(value);
}

void TformMenuPrincipal::RepaintProgressBar() { bp.Repaint(); }
