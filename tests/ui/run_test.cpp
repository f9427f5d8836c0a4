// The Start button's click over real folders in the user's temp folder: the
// log lines, the panels and the progress bar that the run leaves.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "ExpectedTexts.h"
#include "ui_support.h"

namespace {

using uitest::Boxes;
using uitest::MainWindowTest;

class RunTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        char cwd[MAX_PATH];
        GetCurrentDirectoryA(MAX_PATH, cwd);
        savedCwd_ = cwd;
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        root_ = std::string(temp) + "quorvane-ui-" + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(GetTickCount());
        ASSERT_TRUE(CreateDirectoryA(root_.c_str(), nullptr));
        created_.push_back(root_);
    }
    void TearDown() override {
        // The run leaves the current directory in the listed folder.
        SetCurrentDirectoryA(savedCwd_.c_str());
        for (auto it = files_.rbegin(); it != files_.rend(); ++it) DeleteFileA(it->c_str());
        for (auto it = created_.rbegin(); it != created_.rend(); ++it) RemoveDirectoryA(it->c_str());
        MainWindowTest::TearDown();
    }
    void Folder(const std::string& name) {
        const std::string path = root_ + "\\" + name;
        ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr));
        created_.insert(created_.begin() + 1, path);
    }
    void File(const std::string& relative, const std::string& content) {
        const std::string path = root_ + "\\" + relative;
        std::ofstream(path, std::ios::binary) << content;
        files_.push_back(path);
    }
    std::string Read(const std::string& relative) {
        std::ifstream in(root_ + "\\" + relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void Start(const std::string& folder, const std::string& fileName) {
        form->txtCarpeta.SetText(folder);
        form->txtNombreFichero.SetText(fileName);
        SendMessageW(Child(IDC_BINICIAR), BM_CLICK, 0, 0);
        // The log lines the run gathered reach the log.
        ASSERT_TRUE(uitest::HandlePostedMessages(form->Handle()));
    }

    std::string root_;
    std::string savedCwd_;
    std::vector<std::string> created_;
    std::vector<std::string> files_;
};

TEST_F(RunTest, CopiesEachSubfolderFileAndLogsEveryOne) {
    Folder("2023");
    Folder("2024");
    Folder("2025");
    File("2023\\acta.pdf", "acta de 2023");
    File("2025\\acta.pdf", "acta de 2025");
    files_.push_back(root_ + "\\2023.pdf");
    files_.push_back(root_ + "\\2025.pdf");
    form->txtResultado.SetCaption(L"escrito por el usuario");

    Start(root_, "acta.pdf");

    EXPECT_TRUE(Boxes().empty());
    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 3u) << LogText();
    EXPECT_EQ(lines[0], "Copiado: " + root_ + "\\2023\\acta.pdf -> " + root_ + "\\2023.pdf");
    EXPECT_EQ(lines[1],
              "Error: " + root_ + "\\2024\\acta.pdf -> " + root_ + "\\2024.pdf<--> " + expected::kFileNotFound);
    EXPECT_EQ(lines[2], "Copiado: " + root_ + "\\2025\\acta.pdf -> " + root_ + "\\2025.pdf");
    EXPECT_EQ(form->be.PanelText(0), "OK: 2 | E: 1");
    EXPECT_EQ(form->be.PanelText(1), expected::kFinished);
    EXPECT_EQ(Range(), (std::pair<int, int>{0, 2}));
    EXPECT_EQ(form->bp.Position(), 2);
    EXPECT_EQ(Read("2023.pdf"), "acta de 2023");
    EXPECT_EQ(Read("2025.pdf"), "acta de 2025");
    EXPECT_EQ(Read("2023\\acta.pdf"), "acta de 2023");
    EXPECT_EQ(form->LogPending(), 0u);
}

TEST_F(RunTest, NoSubfolderShowsTheRangeErrorAndANewRunWorks) {
    form->txtResultado.SetCaption(L"de la vez anterior");
    Start(root_, "acta.pdf");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, L"Propiedad TProgressBar fuera de rango.");
    EXPECT_EQ(Boxes()[0].caption, L"Quorvane");
    EXPECT_EQ(Boxes()[0].flags, static_cast<UINT>(MB_OK | MB_ICONERROR));
    EXPECT_FALSE(Boxes()[0].mainWindowEnabled);
    // What the run did before the error stays: the cleared log, panel 1.
    EXPECT_EQ(LogText(), "");
    EXPECT_EQ(form->be.PanelText(1), expected::kStarting);
    EXPECT_EQ(form->be.PanelText(0), "");
    EXPECT_EQ(Range(), (std::pair<int, int>{0, 100}));
    EXPECT_TRUE(IsWindowEnabled(form->Handle()));

    Boxes().clear();
    Folder("solo");
    File("solo\\acta.pdf", "x");
    files_.push_back(root_ + "\\solo.pdf");
    Start(root_, "acta.pdf");
    EXPECT_TRUE(Boxes().empty());
    ASSERT_EQ(LogLines().size(), 1u);
    EXPECT_EQ(form->be.PanelText(0), "OK: 1 | E: 0");
    EXPECT_EQ(Range(), (std::pair<int, int>{0, 0}));
}

TEST_F(RunTest, ManySubfoldersKeepEveryLineInOrder) {
    const int count = 1500;
    for (int i = 0; i < count; ++i) {
        char name[16];
        snprintf(name, sizeof(name), "c%05d", i);
        Folder(name);
    }
    Start(root_, "acta.pdf");
    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(count));
    const std::string missing = expected::kFileNotFound;
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        char name[16];
        snprintf(name, sizeof(name), "c%05d", i);
        const std::string folder = root_ + "\\" + name;
        ASSERT_EQ(lines[static_cast<std::size_t>(i)],
                  "Error: " + folder + "\\acta.pdf -> " + folder + ".pdf<--> " + missing);
    }
    EXPECT_EQ(form->be.PanelText(0), "OK: 0 | E: " + std::to_string(count));
    // The last line is in view when the run ends.
    HWND log = Child(IDC_TXTRESULTADO);
    EXPECT_GT(SendMessageW(log, EM_GETFIRSTVISIBLELINE, 0, 0), count - 40);
}

}  // namespace
