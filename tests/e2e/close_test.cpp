// Closing the main window ends the program with exit code 0 and asks no
// question, whatever the log holds.
#include <gtest/gtest.h>

#include "program_test.h"
#include "ExpectedTexts.h"
#include "TempTree.h"

namespace e2e {
namespace {

enum class Closing { WmClose, SysCommandToMain, SysCommandToTaskbarEntry };
enum class LogHolds { Nothing, RunLines, TypedText };

struct CloseCase {
    const char* name;
    Closing closing;
    LogHolds log;
};

const CloseCase kCloseCases[] = {
    {"WM_CLOSE, empty log", Closing::WmClose, LogHolds::Nothing},
    {"WM_CLOSE after a run", Closing::WmClose, LogHolds::RunLines},
    {"SC_CLOSE to the main window, typed log", Closing::SysCommandToMain, LogHolds::TypedText},
    {"SC_CLOSE to the main window after a run", Closing::SysCommandToMain, LogHolds::RunLines},
    {"SC_CLOSE from the taskbar entry, typed log", Closing::SysCommandToTaskbarEntry, LogHolds::TypedText},
    {"SC_CLOSE from the taskbar entry, empty log", Closing::SysCommandToTaskbarEntry, LogHolds::Nothing},
};

class Close : public ProgramTest {
protected:
    void CheckClose(const CloseCase& row) {
        QuorvaneProcess* program = Launch();
        ASSERT_NE(nullptr, program);
        HWND main = program->MainWindow();
        HWND log = program->Control(IDC_TXTRESULTADO);

        switch (row.log) {
        case LogHolds::Nothing: break;
        case LogHolds::RunLines:
            program->SetText(program->Control(IDC_TXTCARPETA), tree_.Root());
            program->SetText(program->Control(IDC_TXTNOMBREFICHERO), "acta.pdf");
            ASSERT_TRUE(program->RunCopy());
            ASSERT_EQ(expected::kFinished, program->PanelText(1));
            break;
        case LogHolds::TypedText: program->SetText(log, "notas sin guardar\r\nsegunda l\xEDnea"); break;
        }
        const std::string logBefore = program->Text(log);
        if (row.log != LogHolds::Nothing) {
            ASSERT_NE("", logBefore);
        }

        HWND target = main;
        if (row.closing == Closing::SysCommandToTaskbarEntry) {
            const std::vector<HWND> entries = program->TaskbarWindows();
            ASSERT_EQ(1u, entries.size());
            target = entries[0];
        }
        if (row.closing == Closing::WmClose)
            ASSERT_TRUE(PostMessageA(target, WM_CLOSE, 0, 0));
        else
            ASSERT_TRUE(PostMessageA(target, WM_SYSCOMMAND, SC_CLOSE, 0));

        // No question: the program ends by itself, and no box comes up on
        // the way.
        DWORD exitCode = 12345;
        HWND box = nullptr;
        const bool ended = WaitUntil(kStepTimeoutMs, [&] {
            if (!box) box = program->FindTopLevel("#32770");
            return box != nullptr || WaitForSingleObject(program->Process(), 0) == WAIT_OBJECT_0;
        });
        ASSERT_TRUE(ended) << "still running, log was \"" << logBefore << "\"";
        ASSERT_EQ(nullptr, box) << "a box came up: \"" << CaptionOf(box) << "\"";
        ASSERT_TRUE(program->WaitForExit(0, &exitCode));
        EXPECT_EQ(0u, exitCode);
    }

    void SetUp() override {
        tree_.Folder("2023");
        tree_.File("2023\\acta.pdf", "2023");
    }

    TempTree tree_;
};

TEST_F(Close, EndsWithExitCodeZeroAndNoQuestion) {
    for (const CloseCase& row : kCloseCases) {
        SCOPED_TRACE(row.name);
        CheckClose(row);
    }
}

// The system asks every top-level window whether the log-on may end; the
// program agrees at once, with text in the log too, and asks nothing.
TEST_F(Close, AgreesWhenTheLogOnIsToEnd) {
    QuorvaneProcess* program = Launch();
    ASSERT_NE(nullptr, program);
    program->SetText(program->Control(IDC_TXTRESULTADO), "notas sin guardar");
    for (HWND window : program->TopLevelWindows()) {
        SCOPED_TRACE(ClassOf(window) + " \"" + CaptionOf(window) + "\"");
        DWORD_PTR agreed = 0;
        ASSERT_TRUE(SendMessageTimeoutA(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, kStepTimeoutMs,
                                        &agreed))
            << "no answer (a question may be waiting)";
        EXPECT_NE(0u, agreed);
    }
    EXPECT_EQ(nullptr, program->FindTopLevel("#32770"));
}

// When the log-on does end, the program ends too, with exit code 0, whichever
// of its top-level windows the system tells first.
TEST_F(Close, EndsWithZeroWhenTheLogOnEnds) {
    struct Row {
        const char* name;
        bool mainWindow;
    } rows[] = {{"told through the main window", true}, {"told through the taskbar entry", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QuorvaneProcess* program = Launch();
        ASSERT_NE(nullptr, program);
        HWND told = program->MainWindow();
        if (!row.mainWindow) {
            const std::vector<HWND> entries = program->TaskbarWindows();
            ASSERT_EQ(entries.size(), 1u);
            told = entries[0];
            ASSERT_NE(told, program->MainWindow());
        }
        DWORD_PTR result = 0;
        ASSERT_TRUE(SendMessageTimeoutA(told, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, kStepTimeoutMs,
                                        &result));
        ASSERT_TRUE(SendMessageTimeoutA(told, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL, kStepTimeoutMs,
                                        &result));
        DWORD code = 12345;
        ASSERT_TRUE(program->WaitForExit(kStepTimeoutMs, &code)) << "still running";
        EXPECT_EQ(code, 0u);
    }
}

}  // namespace
}  // namespace e2e
