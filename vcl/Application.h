// The application object: title, icon, the hidden owner window that carries
// the program's one taskbar entry, the message loop, and the one place where
// an error that escapes an event handler is shown.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "WindowProc.h"

class Exception;

namespace vcl {

class TForm;

// Shows a message box; tests replace it so that no box ever waits for a click.
using ShowBoxFunc = int (*)(HWND owner, const wchar_t* text, const wchar_t* caption, UINT flags);
extern ShowBoxFunc ShowBox;

// Restricts the search for DLLs loaded on demand to the system folder.
void RestrictDllSearch();

class TApplication;

// The start-up sequence: initialise, set the title, create the forms, run.
// Returns the exit code: 0 after the loop ends, 1 when creating the forms
// failed (shown in the box of a failed start-up).
int StartProgram(TApplication& app, const char* utf8Title, void (*createForms)(TApplication&));

class TApplication : public TWindowProcedure {
public:
    TApplication();
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    void Initialize();
    void SetTitle(const std::string& utf8Title);
    const std::wstring& Title() const { return title_; }
    HWND Handle() const { return handle_; }
    HICON Icon() const { return icon_; }
    HICON SmallIcon() const { return smallIcon_; }

    // Creates a form of class F into `ref`; the first form becomes the main
    // form. A failure leaves `ref` empty and reaches the caller.
    template <class F>
    void CreateForm(F*& ref) {
        ref = nullptr;
        auto form = std::make_unique<F>();
        ref = form.get();
        AddForm(std::move(form));
    }
    TForm* MainForm() const { return mainForm_; }

    // Shows the main form with the start-up show command and handles
    // messages until the quit message arrives.
    void Run();
    // Handles the messages waiting in the queue, without waiting.
    void ProcessMessages();
    // One message: the form's own keys first, then the usual dispatch.
    void HandleMessage(MSG& msg);
    void Terminate();
    // WM_QUERYENDSESSION and WM_ENDSESSION, whichever of the program's
    // windows the system tells: the answer for the window to return.
    LRESULT SessionMessage(UINT msg, WPARAM wParam);
    void Minimize();
    void Restore();

    // Reports the exception being handled (inside a catch block).
    void HandleException();
    void ShowException(const Exception& error);

    // Destroys the forms (and so their windows).
    void DestroyForms();

private:
    void AddForm(std::unique_ptr<TForm> form);
    // The window that owns the error box, given the window active before it.
    HWND BoxOwner(HWND active) const;
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void Attach(HWND hwnd) override { handle_ = hwnd; }

    HWND handle_ = nullptr;
    HICON icon_ = nullptr;
    HICON smallIcon_ = nullptr;
    std::wstring title_;
    bool minimized_ = false;
    TForm* mainForm_ = nullptr;
    std::vector<std::unique_ptr<TForm>> forms_;
};

extern TApplication* Application;

// Every window procedure of the library runs its handler through this guard.
template <class Handler>
LRESULT Guarded(Handler&& handler) {
    try {
        return handler();
    } catch (...) {
        if (Application) Application->HandleException();
        return 0;
    }
}

}  // namespace vcl
