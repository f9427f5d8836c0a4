// Folder names of every script on real files, in the UTF-8 code page that
// Quorvane.exe runs in (this program's manifest sets it, as the program's
// does): every name is listed under its true name, sorted as the locale
// sorts, copied, and logged exactly; and paths beyond 260 characters.
#include <gtest/gtest.h>

#include <windows.h>

#include "RunHelpers.h"
#include "TestEnvironment.h"
#include "UnicodeTree.h"

namespace {

class Utf8Names : public CopyRunFilesTest {
protected:
    void SetUp() override {
        CopyRunFilesTest::SetUp();
        ASSERT_EQ(GetACP(), static_cast<UINT>(CP_UTF8)) << WrongCodePage(CP_UTF8, kCodePageUtf8SetUp);
    }
};

TEST_F(Utf8Names, EveryNameIsListedSortedAndCopiedUnderItsTrueName) {
    const std::vector<std::string> log = CheckUnicodeTree(tree, fs);
    // The locale reads the names in UTF-8: ABC before été, Omega and Ωmega
    // both there, the fullwidth backslash copied in its own folder.
    const auto at = [&](const std::string& name) {
        for (std::size_t i = 0; i < log.size(); ++i)
            if (log[i].find("\\" + name + "\\acta.pdf") != std::string::npos) return i;
        return log.size();
    };
    EXPECT_LT(at("ABC"), at("\xC3\xA9t\xC3\xA9"));
    EXPECT_LT(at("Omega"), log.size());
    EXPECT_LT(at("\xCE\xA9mega"), log.size());
    EXPECT_EQ(log.at(at("a\xEF\xBC\xBC"
                        "b"))
                  .rfind("Copiado: ", 0),
              0u);
}

TEST_F(Utf8Names, PathsBeyond260CharactersAreCopiedLikeAnyOther) {
    // Characters count, not bytes: in a folder named in Greek letters a
    // source path of 259 characters takes far more than 260 bytes. Both it
    // and one of 262 characters are copied, as the copies are handed
    // extended-length paths, which have no 260-character limit.
    std::string limit;
    for (int i = 0; i < 60; ++i) limit += "\xCE\xBB";  // λ
    const std::size_t folderChars = tree.Root().size() + 1 + 60;
    const std::size_t fits = 259 - (folderChars + 1) - 1 - std::string("acta.pdf").size();
    const std::string justFits = std::string(fits, 'm');
    const std::string tooLong = std::string(fits + 3, 'n');
    const std::string fitting = tree.Path(limit + "\\" + justFits + "\\acta.pdf");
    ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, fitting.data(), static_cast<int>(fitting.size()), nullptr, 0), 259);
    ASSERT_GT(fitting.size(), 300u);
    const NameCase row = {"source paths just within and beyond 260 characters",
                          limit,
                          {justFits, tooLong, "z"},
                          "acta.pdf",
                          {justFits + "\\acta.pdf", tooLong + "\\acta.pdf", "z\\acta.pdf"},
                          {{justFits, justFits + ".pdf", nullptr, "", ""},
                           {tooLong, tooLong + ".pdf", nullptr, "", ""},
                           {"z", "z.pdf", nullptr, "", ""}}};
    CheckNameCase(tree, fs, row);
}

}  // namespace
