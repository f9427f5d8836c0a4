// Names of many scripts through the real window: a folder text holding them
// typed into txtCarpeta, the run, and the log and the counts read back as
// UTF-16, character for character.
#include <gtest/gtest.h>

#include "program_test.h"

#include "ExpectedTexts.h"
#include "TempTree.h"

namespace e2e {
namespace {

std::string ReadFile(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "<missing>";
    char buffer[256];
    DWORD got = 0;
    std::string bytes;
    while (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

class UnicodeNames : public ProgramTest {
protected:
    TempTree tree_;
};

TEST_F(UnicodeNames, ATypedFolderOfOtherScriptsIsListedCopiedAndLoggedExactly) {
    // The folder itself is named in Greek and Japanese with an emoji; its
    // subfolders hold a fullwidth reverse solidus beside the real folder a.
    const std::wstring folder = L"\x394"
                                L"elta\x65E5\x672C\xD83D\xDCC1";  // Δelta日本📁
    const std::wstring subfolders[] = {L"a\xFF3C"
                                       L"b",
                                       L"\x3A9mega", L"z"};  // a＼b, Ωmega, z
    tree_.Folder(folder);
    tree_.Folder(folder + L"\\a");
    tree_.Folder(folder + L"\\a\\b");
    tree_.File(folder + L"\\a\\b\\acta.pdf", "inner b");
    tree_.File(folder + L"\\a\\b.pdf", "beside b");
    for (const std::wstring& name : subfolders) {
        tree_.Folder(folder + L"\\" + name);
        tree_.File(folder + L"\\" + name + L"\\acta.pdf", "own");
    }
    QuorvaneProcess* program = Launch();
    ASSERT_NE(nullptr, program);

    // The temp root is plain ASCII.
    const std::string root = tree_.Root();
    const std::wstring f = std::wstring(root.begin(), root.end()) + L"\\" + folder;
    program->SetWideText(program->Control(IDC_TXTCARPETA), f);
    program->SetWideText(program->Control(IDC_TXTNOMBREFICHERO), L"acta.pdf");
    ASSERT_TRUE(program->RunCopy()) << "the run did not end in time";
    EXPECT_EQ(nullptr, program->FindTopLevel("#32770")) << "an error box is up";

    // The locale's order: a (no acta.pdf of its own), a＼b, z, Ωmega.
    const auto copied = [&](const std::wstring& name) {
        return L"Copiado: " + f + L"\\" + name + L"\\acta.pdf -> " + f + L"\\" + name + L".pdf\r\n";
    };
    const std::wstring lines = L"Error: " + f + L"\\a\\acta.pdf -> " + f + L"\\a.pdf<--> File not found\r\n" +
                               copied(subfolders[0]) + copied(subfolders[2]) + copied(subfolders[1]);
    EXPECT_TRUE(program->WideText(program->Control(IDC_TXTRESULTADO)) == lines)
        << "the log differs from the expected lines";
    EXPECT_TRUE(program->WidePanelText(0) == L"OK: 3 | E: 1");
    EXPECT_EQ(program->PanelText(1), expected::kFinished);
    EXPECT_TRUE(program->WideText(program->Control(IDC_TXTCARPETA)) == f) << "the field keeps the typed text";
    // Each copy in its own folder; the file a best-fit a\\b would reach stays.
    for (const std::wstring& name : subfolders) EXPECT_EQ("own", ReadFile(f + L"\\" + name + L".pdf"));
    EXPECT_EQ("beside b", ReadFile(f + L"\\a\\b.pdf"));
}

}  // namespace
}  // namespace e2e
