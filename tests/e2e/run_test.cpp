// A copy run of the real program over real folders, started by pressing
// bIniciar from another process: the log lines, the status panels, the
// progress bar and the files on disk.
#include <gtest/gtest.h>

#include "program_test.h"
#include "TempTree.h"
#include "ExpectedTexts.h"

namespace e2e {
namespace {

class CopyRun : public ProgramTest {
protected:
    // Four subfolders, listed 2023, 2024, alfa, Beta (letter case ignored).
    // alfa has no acta.pdf; 2024.pdf exists already and is to be replaced.
    void SetUp() override {
        ProgramTest::SetUp();
        for (const char* name : {"2023", "2024", "Beta", "alfa"}) tree_.Folder(name);
    }

    void MakeTree(const std::string& tag) {
        for (const char* name : {"2023", "2024", "Beta"})
            tree_.File(std::string(name) + "\\acta.pdf", Contents(name, tag));
        tree_.File("alfa\\otro.pdf", "not acta");
        tree_.File("2024.pdf", "old 2024");
    }

    static std::string Contents(const std::string& name, const std::string& tag) {
        return "acta of " + name + ", " + tag;
    }

    std::string ExpectedLog() const {
        const std::string f = tree_.Root();
        return "Copiado: " + f + "\\2023\\acta.pdf -> " + f + "\\2023.pdf\r\n" + "Copiado: " + f +
               "\\2024\\acta.pdf -> " + f + "\\2024.pdf\r\n" + "Error: " + f + "\\alfa\\acta.pdf -> " + f +
               "\\alfa.pdf<--> " + expected::kFileNotFound + "\r\n" + "Copiado: " + f + "\\Beta\\acta.pdf -> " + f +
               "\\Beta.pdf\r\n";
    }

    TempTree tree_;
};

struct FolderCase {
    const char* name;
    const char* suffix;  // appended to the folder's path in txtCarpeta
};

// Typed with and without a trailing backslash, the folder gives the same
// paths. Both runs go to the same program, one after the other.
const FolderCase kFolderCases[] = {
    {"folder without trailing backslash", ""},
    {"folder with trailing backslash", "\\"},
};

TEST_F(CopyRun, CopiesEverySubfolderAndReportsIt) {
    QuorvaneProcess* program = Launch();
    ASSERT_NE(nullptr, program);
    HWND log = program->Control(IDC_TXTRESULTADO);

    // Before the first run.
    EXPECT_EQ("", program->Text(log));
    EXPECT_EQ("", program->PanelText(0));
    EXPECT_EQ("", program->PanelText(1));
    EXPECT_EQ(0, program->ProgressLow());
    EXPECT_EQ(100, program->ProgressHigh());
    EXPECT_EQ(0, program->ProgressPosition());

    for (const FolderCase& row : kFolderCases) {
        SCOPED_TRACE(row.name);
        MakeTree(row.name);
        // What the user typed into the log goes when the run starts.
        program->SetText(log, "typed by the user\r\n");
        program->SetText(program->Control(IDC_TXTCARPETA), tree_.Root() + row.suffix);
        program->SetText(program->Control(IDC_TXTNOMBREFICHERO), "acta.pdf");
        ASSERT_TRUE(program->RunCopy()) << "the run did not end in time";
        EXPECT_EQ(nullptr, program->FindTopLevel("#32770")) << "an error box is up";

        EXPECT_EQ(ExpectedLog(), program->Text(log));
        EXPECT_EQ("OK: 3 | E: 1", program->PanelText(0));
        EXPECT_EQ(expected::kFinished, program->PanelText(1));
        EXPECT_EQ(0, program->ProgressLow());
        EXPECT_EQ(3, program->ProgressHigh());
        EXPECT_EQ(3, program->ProgressPosition());

        for (const char* name : {"2023", "2024", "Beta"}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(Contents(name, row.name), tree_.Read(std::string(name) + ".pdf"));
            EXPECT_EQ(Contents(name, row.name), tree_.Read(std::string(name) + "\\acta.pdf"));
        }
        EXPECT_FALSE(tree_.Read("alfa.pdf").has_value());
        EXPECT_EQ("not acta", tree_.Read("alfa\\otro.pdf"));
    }

    ASSERT_TRUE(PostMessageA(program->MainWindow(), WM_CLOSE, 0, 0));
    DWORD exitCode = 12345;
    ASSERT_TRUE(program->WaitForExit(kStepTimeoutMs, &exitCode));
    EXPECT_EQ(0u, exitCode);
}

}  // namespace
}  // namespace e2e
