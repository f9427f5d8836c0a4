// Names of many scripts through the real window: a folder text holding them
// typed into txtCarpeta, the run, and the log and the counts read back as
// UTF-16, character for character.
#include <gtest/gtest.h>

#include "program_test.h"

#include <commctrl.h>

#include "TempTree.h"

namespace e2e {
namespace {

std::wstring WideText(HWND window) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, kStepTimeoutMs, &length)) return L"<none>";
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_NORMAL,
                             kStepTimeoutMs, &copied))
        return L"<none>";
    text.resize(copied);
    return text;
}

void SetWideText(HWND window, const std::wstring& text) {
    DWORD_PTR result = 0;
    EXPECT_TRUE(SendMessageTimeoutW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_NORMAL,
                                    kStepTimeoutMs, &result));
}

// SB_GETTEXTW through a buffer in the program's memory.
std::wstring WidePanel(const QuorvaneProcess& program, int panel) {
    HWND bar = program.Control(IDC_BE);
    const SIZE_T size = 2048 * sizeof(wchar_t);
    void* remote = VirtualAllocEx(program.Process(), nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!remote) return L"<none>";
    std::wstring text(2048, L'\0');
    DWORD_PTR result = 0;
    SIZE_T read = 0;
    const bool ok = SendMessageTimeoutW(bar, SB_GETTEXTW, panel, reinterpret_cast<LPARAM>(remote), SMTO_NORMAL,
                                        kStepTimeoutMs, &result) &&
                    ReadProcessMemory(program.Process(), remote, text.data(), size, &read);
    VirtualFreeEx(program.Process(), remote, 0, MEM_RELEASE);
    if (!ok) return L"<none>";
    text.resize(text.find(L'\0'));
    return text;
}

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
    const std::wstring folder = L"\x394" L"elta\x65E5\x672C\xD83D\xDCC1";  // Δelta日本📁
    const std::wstring subfolders[] = {L"a\xFF3C" L"b", L"\x3A9mega", L"z"};  // a＼b, Ωmega, z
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
    SetWideText(program->Control(IDC_TXTCARPETA), f);
    SetWideText(program->Control(IDC_TXTNOMBREFICHERO), L"acta.pdf");
    ASSERT_TRUE(program->RunCopy()) << "the run did not end in time";
    EXPECT_EQ(nullptr, program->FindTopLevel("#32770")) << "an error box is up";

    // The locale's order: a (no acta.pdf of its own), a＼b, z, Ωmega.
    const auto copied = [&](const std::wstring& name) {
        return L"Copiado: " + f + L"\\" + name + L"\\acta.pdf -> " + f + L"\\" + name + L".pdf\r\n";
    };
    const std::wstring expected = L"Error: " + f + L"\\a\\acta.pdf -> " + f + L"\\a.pdf<--> File not found\r\n" +
                                  copied(subfolders[0]) + copied(subfolders[2]) + copied(subfolders[1]);
    EXPECT_TRUE(WideText(program->Control(IDC_TXTRESULTADO)) == expected)
        << "the log differs from the expected lines";
    EXPECT_TRUE(WidePanel(*program, 0) == L"OK: 3 | E: 1");
    EXPECT_TRUE(WidePanel(*program, 1) == L"Copia finalizada");
    EXPECT_TRUE(WideText(program->Control(IDC_TXTCARPETA)) == f) << "the field keeps the typed text";
    // Each copy in its own folder; the file a best-fit a\\b would reach stays.
    for (const std::wstring& name : subfolders) EXPECT_EQ("own", ReadFile(f + L"\\" + name + L".pdf"));
    EXPECT_EQ("beside b", ReadFile(f + L"\\a\\b.pdf"));
}

}  // namespace
}  // namespace e2e
