// The error box: its text rule, caption, flags and owner, its modality over
// the program's windows, EAbort, errors escaping an event handler, and the
// box of a start-up that fails.
#include <gtest/gtest.h>

#include <cstdint>
#include <cwchar>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "AnsiText.h"
#include "Exceptions.h"
#include "ui_support.h"
#include "Text.h"

namespace {

using uitest::Boxes;
using uitest::MainWindowTest;

// Messages and the text the box shows for each: "." appended only after a
// last character that sorts after it.
struct ClosingPeriodRow {
    const char* name;
    std::string message;
    std::string want;
};
// The period is 0x2E, and the rows sit on both sides of it: "!" (0x21), ")" (0x29), "," (0x2C) and
// "-" (0x2D) sort before it and get nothing, while "/" (0x2F), "5" (0x35) and "?" (0x3F) sort
// after it and get one. The 0xF3 row needs the byte compared as unsigned: as a signed char it
// would be -13, below the period.
const ClosingPeriodRow kClosingPeriodRows[] = {
    {"ends in a period", "Hecho.", "Hecho."},
    {"ends in a question mark", "\xBFSeguro?", "\xBFSeguro?."},
    {"ends in a parenthesis", "Error (5)", "Error (5)"},
    {"ends in a space", "Error ", "Error "},
    {"ends in o-acute (0xF3)", "Acci\xF3", "Acci\xF3."},
    {"empty", "", ""},
    {"ends in a letter", "Propiedad TProgressBar fuera de rango", "Propiedad TProgressBar fuera de rango."},
    {"ends in a digit", "Error 5", "Error 5."},
    {"ends in a slash", "C:/", "C:/."},
    {"ends in a comma", "uno,", "uno,"},
    {"ends in a hyphen", "uno-", "uno-"},
    {"ends in a line break", "uno\n", "uno\n"},
    {"ends in an exclamation mark", "uno!", "uno!"},
};

// The wide text of a byte string in the ANSI code page.
std::wstring Wide(const std::string& ansi) {
    // One wide character per byte is room enough, so the text is converted in one call and then
    // cut to the count returned. For an empty string the call returns 0 and the result is empty.
    std::wstring wide(ansi.size(), L'\0');
    wide.resize(static_cast<std::size_t>(MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()),
                                                             wide.data(), static_cast<int>(wide.size()))));
    return wide;
}

TEST(ClosingPeriod, AppendedOnlyAfterCharactersAboveThePeriod) {
    for (const ClosingPeriodRow& r : kClosingPeriodRows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(vcl::WithClosingPeriod(r.message), r.want);
    }
}

// Adds nothing to the fixture; it gives these tests a suite name of their own while they use its
// form, app and Child.
class ErrorBoxTest : public MainWindowTest {};

TEST_F(ErrorBoxTest, ShowsTheMessageUnderTheTitleModalForTheProgram) {
    for (const ClosingPeriodRow& r : kClosingPeriodRows) {
        SCOPED_TRACE(r.name);
        Boxes().clear();
        SetActiveWindow(form->Handle());
        ASSERT_EQ(GetActiveWindow(), form->Handle());
        app->ShowException(Exception(r.message));
        ASSERT_EQ(Boxes().size(), 1u);
        const uitest::ShownBox& box = Boxes()[0];
        EXPECT_EQ(box.text, Wide(r.want));
        EXPECT_EQ(box.caption, L"Quorvane");
        EXPECT_EQ(box.flags, static_cast<UINT>(MB_OK | MB_ICONERROR));
        // Owned by the window in front of which it stays.
        EXPECT_EQ(box.owner, form->Handle());
        EXPECT_FALSE(box.mainWindowEnabled);
        // Afterwards: enabled again, and the window active before is active.
        EXPECT_TRUE(IsWindowEnabled(form->Handle()));
        EXPECT_TRUE(IsWindowEnabled(app->Handle()));
        EXPECT_EQ(GetActiveWindow(), form->Handle());
    }
}

TEST_F(ErrorBoxTest, WithNoFormOnTheScreenTheHiddenWindowOwnsTheBox) {
    // Minimised, the program shows only its taskbar entry, which the box
    // belongs to; restored, the main window is active again.
    Boxes().clear();
    SetActiveWindow(form->Handle());
    app->Minimize();
    ASSERT_FALSE(IsWindowVisible(form->Handle()));
    app->ShowException(Exception("Propiedad TProgressBar fuera de rango"));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].owner, app->Handle());
    EXPECT_TRUE(IsWindowEnabled(app->Handle()));
    app->Restore();
    EXPECT_TRUE(IsWindowVisible(form->Handle()));
    EXPECT_TRUE(IsWindowEnabled(form->Handle()));
}

// A box that comes and goes as the system's does: a dialog window owned by
// the box's owner, shown, then hidden and destroyed (or destroyed at once).
// It notes the main window's state at each step.
struct BoxEnd {
    // The events and the saved procedure are static because a window procedure is a plain function
    // with no object to reach them through.
    static std::vector<std::string>& Events() {
        static std::vector<std::string> events;
        return events;
    }
    // Reads the main window's state at the moment of the call, so an entry such as "shown: main
    // window disabled" fixes both the step and the state. The main form must still exist whenever
    // a box is shown or destroyed.
    static void Note(const char* step) {
        HWND main = vcl::Application->MainForm()->Handle();
        Events().push_back(std::string(step) + ": main window " + (IsWindowEnabled(main) ? "enabled" : "disabled"));
    }
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        // Hiding is seen through the position change, which covers SetWindowPos with
        // SWP_HIDEWINDOW as well as the hiding that DestroyWindow does to a visible window. The
        // message is tested first because lParam points to a WINDOWPOS only for this message.
        if (msg == WM_WINDOWPOSCHANGED && (reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_HIDEWINDOW))
            Note("hidden");
        if (msg == WM_DESTROY) Note("destroyed");
        // Whatever was noted, the message goes on to the dialog class's own procedure.
        // CallWindowProcW is needed because the value SetWindowLongPtrW returned need not be a
        // plain function address.
        return CallWindowProcW(dialogProcedure, hwnd, msg, wParam, lParam);
    }
    static HWND Show(HWND owner) {
        // "#32770" is the system's dialog class. The owner makes this an owned window, which
        // decides where Windows looks for the next window to activate when the box goes.
        HWND box = CreateWindowExW(WS_EX_DLGMODALFRAME, L"#32770", L"Quorvane", WS_POPUP | WS_CAPTION | WS_SYSMENU, 10,
                                   10, 200, 100, owner, nullptr, GetModuleHandleW(nullptr), nullptr);
        // The procedure is replaced before the box is shown, so later hiding and destroying pass
        // through it. One saved procedure is enough, as these boxes exist one at a time.
        dialogProcedure = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(box, GWLP_WNDPROC,
                                                                      reinterpret_cast<LONG_PTR>(&BoxEnd::Procedure)));
        ShowWindow(box, SW_SHOW);
        Note("shown");
        return box;
    }
    // Has the parameters of the ShowBox hook but uses only the owner, and answers IDOK as a closed
    // box with an OK button would.
    static int HiddenThenDestroyed(HWND owner, const wchar_t*, const wchar_t*, UINT) {
        HWND box = Show(owner);
        // As a dialog ends: hidden first, destroyed afterwards.
        SetWindowPos(box, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
        DestroyWindow(box);
        return IDOK;
    }
    // No explicit hiding here: DestroyWindow hides a visible window on its way, so a "hidden"
    // event still comes before "destroyed" and the expected list equals that of the other
    // function.
    static int Destroyed(HWND owner, const wchar_t*, const wchar_t*, UINT) {
        DestroyWindow(Show(owner));
        return IDOK;
    }
    static inline WNDPROC dialogProcedure = nullptr;
};

TEST_F(ErrorBoxTest, TheWindowsAreEnabledAgainBeforeTheBoxGoes) {
    // Re-enabled only after the box was gone, the windows would let the box
    // hand the activation to another program's window (so Windows does).
    struct Row {
        const char* name;
        vcl::ShowBoxFunc box;
        std::vector<std::string> events;
    } rows[] = {
        {"hidden, then destroyed",
         BoxEnd::HiddenThenDestroyed,
         {"shown: main window disabled", "hidden: main window enabled", "destroyed: main window enabled"}},
        {"destroyed while shown",
         BoxEnd::Destroyed,
         {"shown: main window disabled", "hidden: main window enabled", "destroyed: main window enabled"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        BoxEnd::Events().clear();
        SetActiveWindow(form->Handle());
        // The hook is global. It is changed for this one call and set back to the recorder before
        // the checks, so a failing check does not leave the test's own box in place.
        vcl::ShowBox = r.box;
        app->ShowException(Exception("Propiedad TProgressBar fuera de rango"));
        vcl::ShowBox = uitest::RecordBox;
        // Compares the order as well as the states: the main window has to be enabled between
        // "shown" and "hidden", not merely by the time ShowException returns.
        EXPECT_EQ(BoxEnd::Events(), r.events);
        EXPECT_TRUE(IsWindowEnabled(form->Handle()));
        EXPECT_TRUE(IsWindowEnabled(app->Handle()));
        EXPECT_EQ(GetActiveWindow(), form->Handle());
    }
}

// The box has to put back the state it found rather than enable the windows blindly; here the main
// window was already disabled, so it must come out disabled.
TEST_F(ErrorBoxTest, AWindowDisabledBeforeStaysDisabled) {
    EnableWindow(form->Handle(), FALSE);
    app->ShowException(Exception("x"));
    EXPECT_FALSE(IsWindowEnabled(form->Handle()));
    EnableWindow(form->Handle(), TRUE);
}

TEST_F(ErrorBoxTest, ErrorsEscapingAHandlerAreReportedAndTheLoopGoesOn) {
    struct Row {
        const char* name;
        // Throws the row's exception from inside the click handler. The text of the second row is
        // given as the byte 0xF3 and expected as U+00F3, which ties it to an ANSI code page such
        // as 1252.
        std::function<void()> fail;
        std::size_t boxes;
        std::wstring text;
    } rows[] = {
        {"EAbort shows nothing", [] { throw EAbort("silencio"); }, 0, L""},
        {"Exception", [] { throw Exception("Algo fall\xF3"); }, 1, L"Algo fall\u00F3."},
        {"EInvalidOperation", [] { throw EInvalidOperation("Propiedad TProgressBar fuera de rango"); }, 1,
         L"Propiedad TProgressBar fuera de rango."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Boxes().clear();
        bool after = false;
        // Captures the row and the flag by reference, so the handler is good for this pass only;
        // the next pass, and the click counter after the loop, replace it. The log line comes
        // before the failure and the flag after it, which shows where the handler was left.
        form->bIniciar.OnClick = [&](vcl::TObject*) {
            form->AddLogLine("antes");
            r.fail();
            after = true;
        };
        SetWindowTextW(Child(IDC_TXTRESULTADO), L"");
        // A click as the button sends it: through the group's and the form's
        // window procedures.
        SendMessageW(Child(IDC_BINICIAR), BM_CLICK, 0, 0);
        ASSERT_TRUE(uitest::HandlePostedMessages(form->Handle()));
        EXPECT_FALSE(after);
        ASSERT_EQ(Boxes().size(), r.boxes);
        // The EAbort row expects no box, so there is none to read.
        if (r.boxes) {
            EXPECT_EQ(Boxes()[0].text, r.text);
        }
        // The button takes the mouse capture during the simulated press. An exception on that path
        // must not leave it holding the mouse, or later mouse input would go to the wrong window.
        EXPECT_EQ(GetCapture(), nullptr);
        // What the handler did before the failure stays.
        EXPECT_EQ(form->txtResultado.Text(), "antes\r\n");
    }
    // The window still works.
    Boxes().clear();
    int clicks = 0;
    // Takes the place of the last row's handler, whose captured variables no longer exist here.
    form->bIniciar.OnClick = [&](vcl::TObject*) { ++clicks; };
    SendMessageW(Child(IDC_BINICIAR), BM_CLICK, 0, 0);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(Boxes().empty());
}

// A drag is left half done when the error comes: pressed at y 1, moved to y 60, button still down.
// Reporting the error has to end the drag without applying it.
TEST_F(ErrorBoxTest, AnErrorDuringADragCancelsTheCapture) {
    HWND splitter = Child(IDC_SPLITTER1);
    const vcl::Rect before = uitest::ChildRect(Child(IDC_GROUPBOX1));
    SendMessageW(splitter, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 1));
    SendMessageW(splitter, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10, 60));
    ASSERT_EQ(GetCapture(), splitter);
    // HandleException takes no argument, so it is called inside the catch block, while the
    // exception is still the current one.
    try {
        throw Exception("fallo");
    } catch (...) {
        app->HandleException();
    }
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(vcl::TSplitter::Active(), nullptr);
    // The button comes up after the drag was cancelled. This late message must not complete it, so
    // the group box keeps the rectangle taken before the press.
    SendMessageW(splitter, WM_LBUTTONUP, 0, MAKELPARAM(10, 60));
    EXPECT_EQ(uitest::ChildRect(Child(IDC_GROUPBOX1)), before);
    ASSERT_EQ(Boxes().size(), 1u);
}

// ---- start-up

#if defined(_MSC_VER)
#define NOINLINE __declspec(noinline)
#else
// Keeps the throwing functions out of line. Merged into a caller, the throw would lie in the
// caller's code and the address check against the function's extent would fail.
#define NOINLINE __attribute__((noinline))
#endif

// Code of known extent that raises the error of a failed start-up.
NOINLINE void FailToCreateTheWindow() { throw EInvalidOperation("No se pudo crear la ventana principal"); }
// Same message, but a class outside the program's own exceptions; the box is expected to name it
// "Exception".
NOINLINE void FailInTheStandardLibrary() { throw std::runtime_error("No se pudo crear la ventana principal"); }

struct Extent {
    std::uintptr_t begin;
    std::uintptr_t end;
};

// Finds a function's code range in the unwind tables. The entry holds offsets from the module's
// base, so base 0x140000000 with begin 0x1200 gives 0x140001200. Without an entry the result is
// {0, 0}, which the caller checks before it uses the range.
Extent FunctionExtent(void (*function)()) {
    DWORD64 base = 0;
    const RUNTIME_FUNCTION* entry = RtlLookupFunctionEntry(reinterpret_cast<DWORD64>(function), &base, nullptr);
    if (!entry) return {0, 0};
    return {static_cast<std::uintptr_t>(base + entry->BeginAddress),
            static_cast<std::uintptr_t>(base + entry->EndAddress)};
}

// The base class is fully constructed when the body throws, so its destructor runs during
// unwinding. The throw itself lies in the called function, and that is the extent the row names.
struct FailingForm : TformMenuPrincipal {
    FailingForm() { FailToCreateTheWindow(); }
};

TEST(StartupFailure, ShowsTheRunTimeBoxAndEndsWithOne) {
    struct Row {
        const char* name;
        void (*createForms)(vcl::TApplication&);
        const char* className;
        void (*raiser)();
    } rows[] = {
        {"thrown by a function", [](vcl::TApplication&) { FailToCreateTheWindow(); }, "EInvalidOperation",
         FailToCreateTheWindow},
        {"thrown by the form's constructor",
         [](vcl::TApplication& a) {
             static FailingForm* ref = nullptr;
             a.CreateForm(ref);
         },
         "EInvalidOperation", FailToCreateTheWindow},
        {"after an error caught on the way",
         [](vcl::TApplication&) {
             // An exception already dealt with must leave no trace: the box has to give the class,
             // address and message of the later one.
             try {
                 throw Exception("pasajero");
             } catch (const Exception&) {
             }
             FailToCreateTheWindow();
         },
         "EInvalidOperation", FailToCreateTheWindow},
        {"thrown again by a catch block",
         [](vcl::TApplication&) {
             try {
                 FailToCreateTheWindow();
             } catch (...) {
                 // Throwing again must keep the place of the first throw. The reported address is
                 // expected in FailToCreateTheWindow, not in this catch block.
                 throw;
             }
         },
         "EInvalidOperation", FailToCreateTheWindow},
        {"a standard exception", [](vcl::TApplication&) { FailInTheStandardLibrary(); }, "Exception",
         FailInTheStandardLibrary},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // There is no fixture here, so each row clears the recorder, installs it and makes its own
        // application object, which is gone before the next row.
        uitest::Boxes().clear();
        vcl::ShowBox = uitest::RecordBox;
        vcl::TApplication app;
        const int code = vcl::StartProgram(app, "Quorvane", r.createForms);
        EXPECT_EQ(code, 1);
        ASSERT_EQ(uitest::Boxes().size(), 1u);
        const uitest::ShownBox& box = uitest::Boxes()[0];
        EXPECT_EQ(box.caption, vcl::FromUtf8("Error de la aplicación"));
        // Masks out all but the button type and the error icon, so other flags, such as a
        // modality, may be present without failing the row.
        EXPECT_EQ(box.flags & (MB_ICONERROR | MB_OK | MB_TYPEMASK), static_cast<UINT>(MB_OK | MB_ICONERROR));
        const std::wstring prefix = vcl::FromUtf8("Excepción ") + rtl::WideFromAnsi(r.className) +
                                    vcl::FromUtf8(" en el módulo ui_window_tests.exe en ");
        EXPECT_EQ(box.text.substr(0, prefix.size()), prefix) << std::string(box.text.begin(), box.text.end());
        const std::wstring suffix = L". \nNo se pudo crear la ventana principal.";
        // Guards the subtraction below: the sizes are unsigned, and a text shorter than prefix and
        // suffix together would wrap to a huge length.
        ASSERT_GE(box.text.size(), prefix.size() + suffix.size());
        EXPECT_EQ(box.text.substr(box.text.size() - suffix.size()), suffix);
        // Between them, the address in hexadecimal digits; it lies in the
        // code that raised the error, not in the run-time library.
        const std::wstring address = box.text.substr(prefix.size(), box.text.size() - prefix.size() - suffix.size());
        // Checked apart from the digits, because find_first_not_of also gives npos for an empty
        // string.
        ASSERT_FALSE(address.empty());
        ASSERT_EQ(address.find_first_not_of(L"0123456789ABCDEFabcdef"), std::wstring::npos)
            << std::string(address.begin(), address.end());
        const std::uintptr_t at = static_cast<std::uintptr_t>(std::wcstoull(address.c_str(), nullptr, 16));
        const Extent raiser = FunctionExtent(r.raiser);
        // Tells a failed lookup of the function from an address that is really out of range.
        ASSERT_NE(raiser.begin, 0u);
        // Both bounds are exclusive: the first byte of the function cannot be the place of the
        // throw, and the end address is already past its code.
        EXPECT_GT(at, raiser.begin) << std::hex << at << " not in " << raiser.begin << "-" << raiser.end;
        EXPECT_LT(at, raiser.end) << std::hex << at << " not in " << raiser.begin << "-" << raiser.end;
        EXPECT_EQ(app.MainForm(), nullptr);
    }
}

TEST(StartupFailure, TheFormReferenceStaysEmpty) {
    struct Failing : TformMenuPrincipal {
        Failing() { throw Exception("sin memoria"); }
    };
    uitest::Boxes().clear();
    vcl::ShowBox = uitest::RecordBox;
    vcl::TApplication app;
    // Static so that the lambda can use it without a capture and still convert to a plain function
    // pointer.
    static Failing* ref = reinterpret_cast<Failing*>(&app);  // anything but empty before
    const int code = vcl::StartProgram(app, "Quorvane", [](vcl::TApplication& a) { a.CreateForm(ref); });
    EXPECT_EQ(code, 1);
    EXPECT_EQ(ref, nullptr);
    ASSERT_EQ(uitest::Boxes().size(), 1u);
    // The message has no period of its own, so the final one comes from the closing period rule.
    // The class and address before the tail are left to the test above.
    const std::wstring tail = L". \nsin memoria.";
    EXPECT_EQ(uitest::Boxes()[0].text.substr(uitest::Boxes()[0].text.size() - tail.size()), tail);
    // The window that the failed constructor had made is gone.
    EXPECT_EQ(FindWindowW(L"TForm", L"Quorvane"), nullptr);
}

}  // namespace

namespace {

TEST(MessageLoop, ReportsAFailedHandlerGoesOnAndEndsWithZeroOnQuit) {
    uitest::Boxes().clear();
    vcl::ShowBox = uitest::RecordBox;
    vcl::TApplication app;
    static int clicks = 0;
    // The initializer runs once per process; this assignment makes the test start from zero when
    // it is repeated in the same run.
    clicks = 0;
    const int code = vcl::StartProgram(app, "Quorvane", [](vcl::TApplication& a) {
        a.CreateForm(formMenuPrincipal);
        formMenuPrincipal->bIniciar.OnClick = [](vcl::TObject*) {
            // Counts before it throws, so the failing click is included and the total comes to 2.
            if (++clicks == 1) throw Exception("Primera vez");
        };
        // Handled by the loop in this order: a failing click, a good one, quit.
        PostMessageW(formMenuPrincipal->bIniciar.Handle(), BM_CLICK, 0, 0);
        // Posted rather than sent, so these messages wait in the queue until the forms exist and
        // the loop runs. The second click shows that the loop survived the first one's exception.
        PostMessageW(formMenuPrincipal->bIniciar.Handle(), BM_CLICK, 0, 0);
        PostMessageW(formMenuPrincipal->Handle(), WM_CLOSE, 0, 0);
    });
    // The form has been destroyed by now. The global pointer is cleared before the checks, since
    // an ASSERT that fails would leave the test early with the pointer dangling.
    formMenuPrincipal = nullptr;
    EXPECT_EQ(code, 0);
    EXPECT_EQ(clicks, 2);
    ASSERT_EQ(uitest::Boxes().size(), 1u);
    EXPECT_EQ(uitest::Boxes()[0].text, L"Primera vez.");
    EXPECT_EQ(uitest::Boxes()[0].caption, L"Quorvane");
    // The forms are gone once the program has ended.
    EXPECT_EQ(app.MainForm(), nullptr);
}

}  // namespace
