// Awkward names and faults on real files: each subfolder gives its one line
// and its count, every source stays as it was, and nothing but the expected
// targets is written.
//
// The run hands the system exact, extended-length paths: a listed name is
// used as it was enumerated, so a subfolder with a trailing dot or blank
// (made here with \\?\ paths) is copied from as itself. Only the texts the
// user typed are read with the ordinary path rules, as the system reads
// them: trailing dots and blanks of the file name and of its extension are
// dropped. The rows below show both.
#include <gtest/gtest.h>

#include <windows.h>

#include "RunHelpers.h"
#include "TestEnvironment.h"
#include "Exceptions.h"

namespace {

using Lines = std::vector<std::string>;

class HostileInputTest : public CopyRunFilesTest {};

TEST_F(HostileInputTest, AwkwardNames) {
    const std::string name240 = std::string(236, 'l') + "\xF1"
                                                        "abc";
    const std::string file240 = std::string(236, 'f') + ".pdf";

    const NameCase rows[] = {
        {"blanks inside, leading and trailing",
         "carpeta con espacios",
         {"mi sub", " inicio", "fin "},
         "mi acta.pdf",
         {"mi sub\\mi acta.pdf", " inicio\\mi acta.pdf", "fin \\mi acta.pdf"},
         {{" inicio", " inicio.pdf", nullptr, "", ""},
          {"fin ", "fin .pdf", nullptr, "", ""},
          {"mi sub", "mi sub.pdf", nullptr, "", ""}}},
        // Windows hides no name for its leading dot: such subfolders are
        // copied like any other, a dot sorting before letters.
        {"leading dots: such a subfolder is listed like any other, such a file name is fine",
         "puntos",
         {".venv", "..doble", "v1.2"},
         "..acta.pdf",
         {".venv\\..acta.pdf", "..doble\\..acta.pdf", "v1.2\\..acta.pdf"},
         {{"..doble", "..doble.pdf", nullptr, "", ""},
          {".venv", ".venv.pdf", nullptr, "", ""},
          {"v1.2", "v1.2.pdf", nullptr, "", ""}}},
        // The copies are handed exact paths: a listed name keeps its trailing dot.
        {"a subfolder with a trailing dot is copied from as itself",
         "punto final",
         {"x.", "z"},
         "acta.pdf",
         {"x.\\acta.pdf", "z\\acta.pdf"},
         {{"x.", "x..pdf", nullptr, "", ""}, {"z", "z.pdf", nullptr, "", ""}}},
        // Exact paths: "y." is no longer read as "y".
        {"a subfolder with a trailing dot beside one without: each target holds its own folder's file",
         "gemelas",
         {"y", "y."},
         "acta.pdf",
         {"y\\acta.pdf", "y.\\acta.pdf"},
         {{"y", "y.pdf", nullptr, "", ""}, {"y.", "y..pdf", nullptr, "", ""}}},
        {"a file name with a trailing dot: the target is the subfolder itself",
         "nombre punto",
         {"s"},
         "acta.pdf.",
         {"s\\acta.pdf"},
         {{"s", "s.", "Access denied", "", ""}}},
        {"a file name with a trailing blank: the target is written without it",
         "nombre blanco",
         {"s"},
         "acta.pdf ",
         {"s\\acta.pdf"},
         {{"s", "s.pdf ", nullptr, "s.pdf", "s\\acta.pdf"}}},
        {"accents of code page 1252, sorted as the locale sorts them",
         "Espa\xF1"
         "a",
         {"caf\xE9", "anp", "\xC1rbol", "a\xF1o", "ano"},
         "informaci\xF3n.pdf",
         {"caf\xE9\\informaci\xF3n.pdf", "anp\\informaci\xF3n.pdf", "\xC1rbol\\informaci\xF3n.pdf",
          "a\xF1o\\informaci\xF3n.pdf", "ano\\informaci\xF3n.pdf"},
         {{"ano", "ano.pdf", nullptr, "", ""},
          {"a\xF1o", "a\xF1o.pdf", nullptr, "", ""},
          {"anp", "anp.pdf", nullptr, "", ""},
          {"\xC1rbol", "\xC1rbol.pdf", nullptr, "", ""},
          {"caf\xE9", "caf\xE9.pdf", nullptr, "", ""}}},
        {"a subfolder name of 240 characters",
         "largo",
         {name240, "z"},
         "acta.pdf",
         {name240 + "\\acta.pdf", "z\\acta.pdf"},
         // Extended-length paths have no 260-character limit.
         {{name240, name240 + ".pdf", nullptr, "", ""}, {"z", "z.pdf", nullptr, "", ""}}},
        {"a file name of 240 characters",
         "fichero largo",
         {"a", "b"},
         file240,
         {"a\\" + file240, "b\\" + file240},
         // Extended-length paths have no 260-character limit.
         {{"a", "a.pdf", nullptr, "", ""}, {"b", "b.pdf", nullptr, "", ""}}},
    };
    for (const NameCase& row : rows) {
        if (HasFatalFailure()) break;
        CheckNameCase(tree, fs, row);
    }
}

TEST_F(HostileInputTest, NamesTheCodePageCannotHold) {
    // Such names are listed with '?' for what the code page lacks, never
    // with the system's closest fit: Łódź as ?ód?, not Lódz, 日本 as ??.
    // Neither is a valid name, so nothing is read or written for them.
    ASSERT_EQ(GetACP(), 1252u) << WrongCodePage(1252, kCodePage1252SetUp);
    tree.Folder("d");
    const std::wstring polish = L"d\\\x141\xF3"
                                L"d\x17A";
    const std::wstring japanese = L"d\\\x65E5\x672C";
    for (const std::wstring& folder : {polish, japanese}) {
        tree.Folder(folder);
        tree.File(folder + L"\\acta.pdf", "no se copia");
    }
    tree.Folder("d\\z");
    tree.File("d\\z\\acta.pdf", Contents("z"));
    const Snapshot before = tree.Take();

    const std::string l = tree.Path("d");
    RecordingWindow window(l, "acta.pdf");
    Run(window);

    const Lines expected = {expected::ErrorLine(l + "\\??\\acta.pdf", l + "\\??.pdf", "Invalid name"),
                            expected::ErrorLine(l + "\\?\xF3"
                                                    "d?\\acta.pdf",
                                                l + "\\?\xF3"
                                                    "d?.pdf",
                                                "Invalid name"),
                            expected::CopiedLine(l + "\\z\\acta.pdf", l + "\\z.pdf")};
    EXPECT_EQ(window.log, expected);
    EXPECT_EQ(window.panels[0], expected::Counts(1, 2));
    ExpectOnlyWritten(before, tree.Take(), {{"d\\z.pdf", Contents("z")}});
}

TEST_F(HostileInputTest, ASubfolderThatCannotBeRead) {
    tree.Folder("d");
    for (const char* name : {"a", "b", "c"}) {
        tree.Folder(std::string("d\\") + name);
        tree.File(std::string("d\\") + name + "\\acta.pdf", Contents(name));
    }
    const Snapshot before = tree.Take();
    if (!tree.Lock("d\\b")) {
        if (!UnderWine()) GTEST_SKIP() << "this system cannot make a folder unreadable for the test's user";
        FAIL() << kPlainUser;
    }

    const std::string l = tree.Path("d");
    RecordingWindow window(l, "acta.pdf");
    Run(window);
    tree.Unlock("d\\b");

    const Lines expected = {expected::CopiedLine(l + "\\a\\acta.pdf", l + "\\a.pdf"),
                            expected::ErrorLine(l + "\\b\\acta.pdf", l + "\\b.pdf", "Access denied"),
                            expected::CopiedLine(l + "\\c\\acta.pdf", l + "\\c.pdf")};
    EXPECT_EQ(window.log, expected);
    EXPECT_EQ(window.panels[0], expected::Counts(2, 1));
    ExpectOnlyWritten(before, tree.Take(), {{"d\\a.pdf", Contents("a")}, {"d\\c.pdf", Contents("c")}});
}

TEST_F(HostileInputTest, AListedFolderThatCannotBeReadGivesNoSubfolder) {
    tree.Folder("d");
    tree.Folder("d\\a");
    tree.File("d\\a\\acta.pdf", "a");
    const Snapshot before = tree.Take();
    if (!tree.Lock("d")) {
        if (!UnderWine()) GTEST_SKIP() << "this system cannot make a folder unreadable for the test's user";
        FAIL() << kPlainUser;
    }
    ASSERT_TRUE(fs.EnterFolder(tree.Root()));

    RecordingWindow window(tree.Path("d"), "acta.pdf");
    EXPECT_THROW(Run(window), EInvalidOperation);
    tree.Unlock("d");

    EXPECT_TRUE(window.log.empty());
    EXPECT_EQ(window.panels[1], expected::kStarting);
    EXPECT_EQ(fs.CurrentFolder(), tree.Root());
    ExpectOnlyWritten(before, tree.Take(), {});
}

TEST_F(HostileInputTest, ASubfolderThatVanishesAfterTheListing) {
    tree.Folder("d");
    for (const char* name : {"a", "b", "c"}) {
        tree.Folder(std::string("d\\") + name);
        tree.File(std::string("d\\") + name + "\\acta.pdf", Contents(name));
    }
    const Snapshot before = tree.Take();

    const std::string l = tree.Path("d");
    RecordingWindow window(l, "acta.pdf");
    // While the first copy is under way, another program removes b.
    window.onPanelText = [&](int panel, const std::string& text) {
        if (panel == 1 && text == expected::CopyingTo(l + "\\a.pdf")) tree.Remove("d\\b");
    };
    Run(window);

    const Lines expected = {expected::CopiedLine(l + "\\a\\acta.pdf", l + "\\a.pdf"),
                            expected::ErrorLine(l + "\\b\\acta.pdf", l + "\\b.pdf", "Path not found"),
                            expected::CopiedLine(l + "\\c\\acta.pdf", l + "\\c.pdf")};
    EXPECT_EQ(window.log, expected);
    EXPECT_EQ(window.panels[0], expected::Counts(2, 1));
    EXPECT_EQ(window.max, 2);
    ExpectOnlyWritten(before, tree.Take(), {{"d\\a.pdf", Contents("a")}, {"d\\c.pdf", Contents("c")}}, {"d\\b"});
}

}  // namespace
