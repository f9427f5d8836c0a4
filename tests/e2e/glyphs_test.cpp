// Folder names of every script a user may meet, as the screen shows them: a
// log line and the status panel draw Chinese, Japanese, Korean, Greek and
// Cyrillic characters with glyphs of their own, never the box of a
// character that no font has, at 96 and at 144 pixels per inch. Two
// characters drawn as that box give the same pixels, so each character's
// pixels are held against the box and against every other character's.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "TempTree.h"
#include "program_test.h"
#include "screen_pixels.h"

namespace e2e {
namespace {

using Pixels = std::vector<std::uint32_t>;

struct Character {
    const char* name;
    const wchar_t* text;
};

// More than one character of Chinese and of Japanese, so that each is told
// from another of its own script as well as from the box. Emoji are left
// out: Wine draws them as boxes whatever fonts the prefix has (one in the
// log, one per UTF-16 half in the status bar).
const Character kCharacters[] = {
    {"Chinese U+4E2D", L"\x4E2D"},
    {"Chinese U+6587", L"\x6587"},
    {"Japanese hiragana U+3042", L"\x3042"},
    {"Japanese katakana U+30AB", L"\x30AB"},
    {"Japanese kanji U+8A9E", L"\x8A9E"},
    {"Korean U+D55C", L"\xD55C"},
    {"Greek U+03A9", L"\x3A9"},
    {"Cyrillic U+0416", L"\x416"},
};
// An unassigned code point: no font has a glyph for it, so it is drawn as
// the box of a missing character.
const Character kBox = {"the unassigned U+0378 (the box)", L"\x378"};

struct Glyph {
    int w = 0, h = 0;
    Pixels pixels;
};

// How many pixels two readings of the same size differ in; every pixel when
// their sizes differ.
std::size_t Difference(const Glyph& a, const Glyph& b) {
    if (a.w != b.w || a.h != b.h) return a.pixels.size() + b.pixels.size();
    std::size_t n = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) n += NearColour(a.pixels[i], b.pixels[i]) ? 0 : 1;
    return n;
}

// The pixels that differ from the reading's most frequent colour.
std::size_t Ink(const Glyph& g) {
    const std::uint32_t background = MostFrequentColour(g.pixels);
    std::size_t ink = 0;
    for (std::uint32_t p : g.pixels) ink += NearColour(p, background) ? 0 : 1;
    return ink;
}

// Fewer differing pixels than this are taken for the same drawing.
constexpr std::size_t kDistinct = 4;

// Every reading in `glyphs` (one per character, the box last) has ink and
// differs from the box and from every other reading.
void ExpectAllDistinct(const std::vector<Glyph>& glyphs, const char* where) {
    SCOPED_TRACE(where);
    ASSERT_EQ(std::size(kCharacters) + 1, glyphs.size());
    const auto name = [](std::size_t i) { return i < std::size(kCharacters) ? kCharacters[i].name : kBox.name; };
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        SCOPED_TRACE(name(i));
        EXPECT_GE(Ink(glyphs[i]), kDistinct) << "nothing is drawn";
        std::string same;
        for (std::size_t j = 0; j < glyphs.size(); ++j)
            if (j != i && Difference(glyphs[i], glyphs[j]) < kDistinct)
                same += std::string(same.empty() ? "" : ", ") + name(j);
        EXPECT_EQ("", same) << "drawn with the same pixels as these";
    }
}

RECT ToScreen(HWND window, RECT r) {
    MapWindowPoints(window, HWND_DESKTOP, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

Glyph Read(const QuorvaneProcess& program, HWND window, const RECT& inClient) {
    Glyph g;
    g.w = inClient.right - inClient.left;
    g.h = inClient.bottom - inClient.top;
    g.pixels = SettledScreen(program, ToScreen(window, inClient));
    return g;
}

// Sets a status panel's text as the program does, through a buffer in the
// program's memory, and waits until the panel has handled it.
void SetPanelText(const QuorvaneProcess& program, int panel, const std::wstring& text) {
    const SIZE_T size = (text.size() + 1) * sizeof(wchar_t);
    void* remote = VirtualAllocEx(program.Process(), nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    ASSERT_NE(nullptr, remote) << "VirtualAllocEx failed with " << GetLastError();
    SIZE_T written = 0;
    DWORD_PTR result = 0;
    EXPECT_TRUE(WriteProcessMemory(program.Process(), remote, text.c_str(), size, &written));
    EXPECT_TRUE(SendMessageTimeoutW(program.Control(IDC_BE), SB_SETTEXTW, static_cast<WPARAM>(panel),
                                    reinterpret_cast<LPARAM>(remote), SMTO_NORMAL, kStepTimeoutMs, &result));
    VirtualFreeEx(program.Process(), remote, 0, MEM_RELEASE);
    EXPECT_TRUE(program.WaitIdle(kStepTimeoutMs));
}

class Glyphs : public ProgramTest {
protected:
    void SetUp() override {
        for (const Character& c : kCharacters) MakeSubfolder(c.text);
        MakeSubfolder(kBox.text);
    }

    // A run over one subfolder per character, in a program started at
    // `dpi` with its window maximised; null, with a failure, when that fails.
    QuorvaneProcess* AfterARunAt(DWORD dpi) {
        QuorvaneProcess* program = LaunchAndRun(tree_.Root(), "acta.pdf", SW_SHOWMAXIMIZED, dpi);
        if (!program) return nullptr;
        EXPECT_EQ("OK: " + std::to_string(std::size(kCharacters) + 1) + " | E: 0", program->PanelText(0));
        // The first line at the top.
        SendMessageTimeoutW(program->Control(IDC_TXTRESULTADO), WM_VSCROLL, SB_TOP, 0, SMTO_NORMAL, kStepTimeoutMs,
                            nullptr);
        return program;
    }

    void MakeSubfolder(const std::wstring& name) {
        tree_.Folder(name);
        tree_.File(name + L"\\acta.pdf", "acta");
    }

    // The subfolder's name where the log shows it in its line "Copiado:
    // ...\NAME\acta.pdf -> ...": from the name's first character to the one
    // after it, one line high. *lineHeight is the log's line height.
    static Glyph InTheLog(const QuorvaneProcess& program, const std::wstring& log, const Character& c,
                          int* lineHeight) {
        HWND edit = program.Control(IDC_TXTRESULTADO);
        const std::size_t at = log.find(L"\\" + std::wstring(c.text) + L"\\acta.pdf");
        if (at == std::wstring::npos) {
            ADD_FAILURE() << "the log has no line of the subfolder " << c.name;
            return {};
        }
        const auto send = [&](UINT message, WPARAM wParam) {
            DWORD_PTR result = 0;
            SendMessageTimeoutW(edit, message, wParam, 0, SMTO_NORMAL, kStepTimeoutMs, &result);
            return result;
        };
        const WPARAM first = at + 1, after = first + wcslen(c.text);
        const DWORD_PTR begin = send(EM_POSFROMCHAR, first), end = send(EM_POSFROMCHAR, after);
        // The last line has no line of text below it: the step from the
        // first line to the second.
        const int top = static_cast<short>(HIWORD(begin));
        *lineHeight = static_cast<short>(HIWORD(send(EM_POSFROMCHAR, send(EM_LINEINDEX, 1)))) -
                      static_cast<short>(HIWORD(send(EM_POSFROMCHAR, 0)));
        const RECT cell{static_cast<short>(LOWORD(begin)), top, static_cast<short>(LOWORD(end)), top + *lineHeight};
        RECT client{};
        GetClientRect(edit, &client);
        RECT inside{};
        if (!IntersectRect(&inside, &cell, &client) || !EqualRect(&inside, &cell) || cell.right <= cell.left ||
            *lineHeight <= 0) {
            ADD_FAILURE() << c.name << ": its place in the log (" << cell.left << ", " << cell.top << ") to ("
                          << cell.right << ", " << cell.bottom << ") is not inside the log's client area";
            return {};
        }
        return Read(program, edit, cell);
    }

    // What status panel 1 shows with "Copiando a " and the character.
    static Glyph InThePanel(const QuorvaneProcess& program, const Character& c) {
        SetPanelText(program, 1, L"Copiando a " + std::wstring(c.text));
        RECT panel = program.PanelRect(1);
        // Inside the bevel, short of the size grip.
        InflateRect(&panel, -2, -2);
        panel.right = panel.left + (panel.right - panel.left) / 2;
        return Read(program, program.Control(IDC_BE), panel);
    }

    // Both places at `dpi`; the log's line height for the scale check.
    int ExpectEveryCharacterDrawnAt(DWORD dpi) {
        QuorvaneProcess* program = AfterARunAt(dpi);
        if (!program) return 0;
        const std::wstring log = program->WideText(program->Control(IDC_TXTRESULTADO));
        std::vector<Glyph> inLog, inPanel;
        int lineHeight = 0;
        for (const Character& c : kCharacters) inLog.push_back(InTheLog(*program, log, c, &lineHeight));
        inLog.push_back(InTheLog(*program, log, kBox, &lineHeight));
        for (const Character& c : kCharacters) inPanel.push_back(InThePanel(*program, c));
        inPanel.push_back(InThePanel(*program, kBox));
        ExpectAllDistinct(inLog, "in a line of the log txtResultado");
        ExpectAllDistinct(inPanel, "in status panel 1");
        return lineHeight;
    }

    TempTree tree_;
};

TEST_F(Glyphs, EveryScriptIsDrawnAt96And144Dpi) {
    int lineAt96 = 0, lineAt144 = 0;
    {
        SCOPED_TRACE("at 96 DPI");
        lineAt96 = ExpectEveryCharacterDrawnAt(96);
    }
    {
        SCOPED_TRACE("at 144 DPI");
        lineAt144 = ExpectEveryCharacterDrawnAt(144);
    }
    // The premise: the second program did draw at 144 DPI.
    EXPECT_NEAR(lineAt96 * 144 / 96, lineAt144, 2) << "log line height " << lineAt96 << " at 96 DPI";
}

}  // namespace
}  // namespace e2e
