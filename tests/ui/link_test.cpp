// The link line's click through the real window, across its whole strip and
// once for a double click: what it hands the shell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui_support.h"

#include <shellapi.h>

namespace {

struct ShellCall {
    HWND owner;
    bool hasVerb;
    std::string item;
    bool hasParameters;
    std::string folder;
    INT show;
};

std::vector<ShellCall>& Calls() {
    static std::vector<ShellCall> calls;
    return calls;
}

HINSTANCE WINAPI RecordShellCall(HWND owner, LPCSTR verb, LPCSTR item, LPCSTR parameters, LPCSTR folder, INT show) {
    Calls().push_back({owner, verb != nullptr, item ? item : "<null>", parameters != nullptr,
                       folder ? folder : "<null>", show});
    // What ShellExecuteA answers for a text it cannot open: the program
    // ignores the answer.
    return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(SE_ERR_FNF));
}

// The folder of this program, as the A functions name it.
std::string ProgramFolder() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    folder.resize(folder.find_last_of('\\'));
    return folder;
}

class LinkTest : public uitest::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // The current directory elsewhere, as a listing leaves it.
        GetCurrentDirectoryA(MAX_PATH, savedDirectory_);
        char temp[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, temp);
        SetCurrentDirectoryA(temp);
        Calls().clear();
        saved_ = ShellOpen;
        ShellOpen = RecordShellCall;
    }
    void TearDown() override {
        ShellOpen = saved_;
        SetCurrentDirectoryA(savedDirectory_);
        MainWindowTest::TearDown();
    }
    ShellOpenFunc saved_ = nullptr;
    char savedDirectory_[MAX_PATH] = {};
};

TEST_F(LinkTest, AClickHandsTheShellTheAddressOnceWithTheMainWindowAsOwner) {
    HWND link = Child(IDC_LWEB);
    RECT r{};
    GetClientRect(link, &r);
    struct Row {
        const char* name;
        int x;
        int clicks;
    } rows[] = {{"left of the text", 3, 1},
                {"on the text", r.right / 2, 1},
                {"right of the text", r.right - 3, 1},
                {"double click", r.right / 2, 2}};
    char current[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, current);
    ASSERT_NE(ProgramFolder(), current);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Calls().clear();
        uitest::ClickAt(link, {row.x, r.bottom / 2}, row.clicks);
        uitest::Pump(GetDoubleClickTime() + 50);
        ASSERT_EQ(Calls().size(), 1u);
        const ShellCall& call = Calls()[0];
        EXPECT_EQ(call.owner, form->Handle());
        EXPECT_FALSE(call.hasVerb);
        EXPECT_EQ(call.item, "https://quorvane.example/");
        EXPECT_FALSE(call.hasParameters);
        // The program's own folder, not the current one (the folder last listed), which the started
        // browser would otherwise keep locked.
        EXPECT_EQ(call.folder, ProgramFolder());
        EXPECT_EQ(call.show, SW_SHOWNORMAL);
        // Whatever the shell answers, nothing is shown and the window stays.
        EXPECT_TRUE(uitest::Boxes().empty());
        EXPECT_TRUE(IsWindowVisible(form->Handle()));
    }
}

}  // namespace
