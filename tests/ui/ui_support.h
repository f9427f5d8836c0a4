// Helpers of the in-process window tests: a real application object and
// main window, message pumping, real keyboard and mouse input through
// SendInput, and a message box that records instead of waiting for a click.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ControlIds.h"
#include "UnidadMenuPrincipal.h"
#include "Application.h"
#include "Layout.h"

namespace uitest {

// One shown box: what the program would have shown.
struct ShownBox {
    HWND owner;
    std::wstring text;
    std::wstring caption;
    UINT flags;
    bool mainWindowEnabled;  // the main window's state while the box is up
    HWND activeBefore;
};

// Every box shown since the last Reset().
std::vector<ShownBox>& Boxes();
int RecordBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT flags);

// Handles the messages that arrive within `ms` milliseconds.
void Pump(int ms = 50);

// Long enough for anything a test waits for under a loaded machine.
constexpr DWORD kWaitMs = 10000;
// Handles messages until `done` holds, at most `timeoutMs` milliseconds;
// fails, naming `what` it waited for, when the time runs out.
::testing::AssertionResult WaitFor(const char* what, const std::function<bool()>& done, DWORD timeoutMs = kWaitMs);
// Handles messages until every message posted to `hwnd` before this call
// has been handled: a marker posted after them has left the queue.
::testing::AssertionResult HandlePostedMessages(HWND hwnd);

// Real keyboard input: presses and releases each key, holding `modifiers`.
void PressKey(WORD key, std::vector<WORD> modifiers = {});
// Real mouse input: clicks (count times) at a point in `hwnd`'s client area,
// or of the screen when `hwnd` is HWND_DESKTOP.
void ClickAt(HWND hwnd, POINT p, int count = 1);

// The rectangle of a child in its parent's client area.
vcl::Rect ChildRect(HWND child);
vcl::Rect ClientSize(HWND hwnd);

// The main window, created and shown as start-up does, with the recording box.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Resizes the window so that its client area has the given size.
    void SetClientSize(int width, int height);
    HWND Child(int id) const;
    // The log's whole text, and its lines without their line breaks (a last
    // line without one is marked "<no line break>").
    std::string LogText() const;
    std::vector<std::string> LogLines() const;
    // The progress bar's range as the control holds it.
    std::pair<int, int> Range() const;

    std::unique_ptr<vcl::TApplication> app;
    TformMenuPrincipal* form = nullptr;
};

}  // namespace uitest
