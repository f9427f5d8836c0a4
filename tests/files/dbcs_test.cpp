// The run on real files in a double-byte code page (932, Japanese), where
// the second byte of a character can equal a backslash: ソ is 0x83 0x5C and
// 表 is 0x95 0x5C. Such a byte is part of its character, never a separator.
// ctest starts this program in a Japanese locale.
#include <gtest/gtest.h>

#include <algorithm>

#include <windows.h>

#include "DoubleByteCase.h"
#include "RunHelpers.h"
#include "TestEnvironment.h"
#include "Listing.h"
#include "Paths.h"

namespace {

#define SO "\x83\x5C"     // ソ
#define HYO "\x95\x5C"    // 表
#define FU "\x83\x74"     // フ
#define TO "\x83\x67"     // ト
#define KETSU "\x8C\x87"  // 欠

class DoubleByteTest : public CopyRunFilesTest {
protected:
    void SetUp() override {
        CopyRunFilesTest::SetUp();
        ASSERT_EQ(GetACP(), 932u) << WrongCodePage(932, kCodePage932SetUp);
    }
};

TEST_F(DoubleByteTest, LeadBytesOfCodePage932) {
    // Every byte: 0x81-0x9F and 0xE0-0xFC lead, no other does (not 0x80,
    // 0xA0, the half-width katakana 0xA1-0xDF, nor 0xFD-0xFF).
    const CodePage codePage = fs.LeadBytes();
    for (int value = 0; value < 256; ++value) {
        SCOPED_TRACE(value);
        const bool lead = (value >= 0x81 && value <= 0x9F) || (value >= 0xE0 && value <= 0xFC);
        EXPECT_EQ(codePage.IsLeadByte(static_cast<unsigned char>(value)), lead);
    }
}

TEST_F(DoubleByteTest, LetterCaseIsNeverFoldedInsideACharacter) {
    for (const DoubleByteCaseRow& row : DoubleByteCaseRows()) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(fs.SameNameIgnoringCase(row.a, row.b), row.same);
        if (row.same) continue;
        // Two folders, listed as two names.
        TempTree folder;
        folder.Folder(row.a);
        folder.Folder(row.b);
        NameList names = ObtenerSubcarpetas(folder.Root(), fs);
        std::sort(names.begin(), names.end());
        std::vector<std::string> expected = {row.a, row.b};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected);
    }
}

TEST_F(DoubleByteTest, TrailBytesAreNeverBackslashes) {
    // The system's own text for a missing file, in Japanese: it ends in the
    // ideographic full stop and a line break, and the log leaves out only
    // the line break.
    const std::string text = fs.ErrorText(ERROR_FILE_NOT_FOUND);
    const std::string closing = "\x81\x42\r\n";
    ASSERT_GT(text.size(), closing.size());
    ASSERT_EQ(text.substr(text.size() - closing.size()), closing) << text;
    const std::string notFound = text.substr(0, text.size() - 2);
    EXPECT_NE(notFound, expected::kFileNotFound);

    const NameCase rows[] = {
        {"a folder text ending in " SO " gets its backslash",
         SO FU TO SO,
         {HYO},
         "acta.pdf",
         {HYO "\\acta.pdf"},
         {{HYO, HYO ".pdf", nullptr, "", ""}}},
        {"the same with a trailing backslash",
         SO,
         {HYO, "2023"},
         "acta.pdf",
         {HYO "\\acta.pdf", "2023\\acta.pdf"},
         {{"2023", "2023.pdf", nullptr, "", ""}, {HYO, HYO ".pdf", nullptr, "", ""}},
         true},
        {"an extension ending in " SO,
         HYO,
         {"a"},
         "informe." SO,
         {"a\\informe." SO},
         {{"a", "a." SO, nullptr, "", ""}}},
        {"a folder part " HYO " before the file name",
         HYO HYO,
         {"a", "a\\" HYO},
         HYO "\\" SO ".pdf",
         {"a\\" HYO "\\" SO ".pdf", "a\\" SO ".pdf"},
         {{"a", "a.pdf", nullptr, "", ""}}},
        {"a missing source gives the system's Japanese text",
         KETSU,
         {"a"},
         "acta.pdf",
         {},
         {{"a", "a.pdf", notFound.c_str(), "", ""}}},
    };
    for (const NameCase& row : rows) {
        CheckNameCase(tree, fs, row);
        EXPECT_EQ(fs.CurrentFolder(), tree.Path(row.folder)) << row.what;
    }
}

}  // namespace
