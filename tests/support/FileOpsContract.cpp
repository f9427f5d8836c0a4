// The table of FileOps cases that every backend must pass: entering folders
// and the current directory, full paths, listing entries with their
// attributes, IsFile, the codes of copies and renames, folders made and
// removed, held files, what Identify tells of links, final paths and
// rights, error texts, the comparison and the sort keys, names equal but for
// letter case, and the lead bytes.
#include "FileOpsContract.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "Paths.h"
#include "RunTexts.h"
#include "SystemPaths.h"

void ExpectOrder(FileOps& fs, const OrderRow& row) {
    SCOPED_TRACE(row.Name());
    if (row.equal) {
        EXPECT_EQ(fs.CompareNoCase(row.a, row.b), 0);
        EXPECT_EQ(fs.CompareNoCase(row.b, row.a), 0);
    } else {
        EXPECT_LT(fs.CompareNoCase(row.a, row.b), 0);
        EXPECT_GT(fs.CompareNoCase(row.b, row.a), 0);
    }
}

namespace {

// Bytes of every value, so that a copy is seen to be whole.
std::string Bytes(const std::string& seed, std::size_t size) {
    std::string bytes;
    bytes.reserve(size);
    for (std::size_t i = 0; bytes.size() < size; ++i) {
        bytes += seed;
        bytes += static_cast<char>(i % 256);
        if (i % 61 == 0) bytes += "\r\n";
    }
    bytes.resize(size);
    return bytes;
}

std::string Drive(ContractTree& tree) { return tree.Root().substr(0, 2); }

TEST_P(FileOpsContract, EntersFoldersAndReportsTheCurrentOne) {
    tree->Folder("uno");
    tree->Folder("uno\\Dos");
    tree->File("fichero.txt", "x");
    const std::string root = tree->Root();
    ASSERT_TRUE(Fs().EnterFolder(root));
    EXPECT_EQ(Fs().CurrentFolder(), root);

    // Walked in order: each row starts where the one before left off.
    const struct {
        std::string text;
        bool enters;
        std::string current;
    } rows[] = {
        {"uno", true, tree->Path("uno")},
        {"Dos\\", true, tree->Path("uno\\Dos")},  // no trailing backslash reported
        {"..\\..", true, root},
        {"falta", false, root},        // missing: stays
        {"fichero.txt", false, root},  // a file is no folder
        {"", false, root},
        {"UNO\\dos", true, root + "\\UNO\\dos"},  // in the letter case in which it was entered
        {tree->Path("falta"), false, root + "\\UNO\\dos"},
        {"\\", true, Drive(*tree) + "\\"},  // a root keeps its backslash
        {root.substr(2), true, root},       // rooted on the current drive
        {"uno\\Dos\\..\\.", true, tree->Path("uno")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(Fs().EnterFolder(row.text), row.enters);
        EXPECT_EQ(Fs().CurrentFolder(), row.current);
    }
}

TEST_P(FileOpsContract, FullPathResolvesAgainstTheCurrentDirectory) {
    tree->Folder("uno");
    ASSERT_TRUE(Fs().EnterFolder(tree->Path("uno")));
    const std::string drive = Drive(*tree);
    const std::string deep = "..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\..";
    const struct {
        std::string text;
        std::string full;  // empty: fails
    } rows[] = {
        {"dos", tree->Path("uno\\dos")},  // need not exist
        {"dos\\", tree->Path("uno\\dos\\")},
        {".", tree->Path("uno")},
        {"..\\x", tree->Path("x")},
        {".\\a\\..\\b", tree->Path("uno\\b")},
        {"a/b", tree->Path("uno\\a\\b")},
        {deep, drive + "\\"},
        {tree->Root().substr(2) + "\\a", tree->Path("a")},  // rooted
        {"\\x", drive + "\\x"},
        {drive + "dos", tree->Path("uno\\dos")},  // drive-relative, the current drive
        {drive + "\\abs\\..\\b", drive + "\\b"},
        {drive + "\\a\\.\\b\\..\\c", drive + "\\a\\c"},
        {drive + "\\a\\\\b", drive + "\\a\\b"},
        {tree->Path("a\\b"), tree->Path("a\\b")},
        {"..\\..\\x", tree->Root().substr(0, tree->Root().rfind('\\')) + "\\x"},
        {drive + "\\..\\x", drive + "\\x"},  // ".." past the root stays at it
        {drive + "\\..", drive + "\\"},
        {"dos\\\\", tree->Path("uno\\dos\\")},  // doubled separators count as one
        {"a//b\\/c", tree->Path("uno\\a\\b\\c")},
        {"dos\\..\\..", tree->Root()},
        {"dos. .", tree->Path("uno\\dos")},  // trailing dots and blanks
        {"dos.\\", tree->Path("uno\\dos\\")},
        {"dos \\x", tree->Path("uno\\dos \\x")},  // a blank before a separator stays
        {". ", tree->Path("uno\\")},
        {"\\\\srv\\share\\a\\..\\b", "\\\\srv\\share\\b"},
        {"\\\\srv\\share\\..\\x", "\\\\srv\\share\\x"},  // ".." past a share's root
        {"\\\\srv\\share", "\\\\srv\\share"},
        {"\\\\srv\\share\\", "\\\\srv\\share\\"},
        {"//srv/share/a. ", "\\\\srv\\share\\a"},
        {"", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        std::string full = "stale";
        EXPECT_EQ(Fs().FullPath(row.text, full), !row.full.empty());
        EXPECT_EQ(full, row.full);
    }
    // The bare current drive names its current directory; Wine writes it
    // with a trailing backslash, which the listing takes as the same folder.
    std::string full;
    ASSERT_TRUE(Fs().FullPath(drive, full));
    if (full.size() > 3 && full.back() == '\\') full.pop_back();
    EXPECT_EQ(full, tree->Path("uno"));
    EXPECT_EQ(Fs().CurrentFolder(), tree->Path("uno")) << "resolving moves nothing";
}

TEST_P(FileOpsContract, ListsEveryEntryWithItsAttributes) {
    tree->Folder("sub");
    tree->Folder("oculta", attr::kHidden);
    tree->Folder("sistema", attr::kSystem);
    tree->Folder(".git");
    tree->Folder(".oculta", attr::kHidden);
    tree->File("sin-punto", "a");
    tree->File("f.txt", "b");
    tree->File("ro.txt", "c", attr::kReadOnly);

    std::vector<DirEntry> entries;
    ASSERT_TRUE(Fs().ListEntries(tree->Path("*.*"), entries));

    constexpr std::uint32_t kShown = attr::kDirectory | attr::kHidden | attr::kSystem | attr::kReadOnly;
    std::map<std::string, std::uint32_t> found;
    for (const DirEntry& entry : entries) {
        EXPECT_EQ(found.count(entry.name), 0u) << "listed twice: " << entry.name;
        found[entry.name] = entry.attributes & kShown;
    }
    const std::map<std::string, std::uint32_t> expected = {
        {".", attr::kDirectory},
        {"..", attr::kDirectory},
        {"sub", attr::kDirectory},
        {"oculta", attr::kDirectory | attr::kHidden},
        {"sistema", attr::kDirectory | attr::kSystem},
        {".git", attr::kDirectory},  // Windows hides no name for its leading dot
        {".oculta", attr::kDirectory | attr::kHidden},
        {"sin-punto", 0},  // "*.*" matches it too
        {"f.txt", 0},
        {"ro.txt", attr::kReadOnly},
    };
    EXPECT_EQ(found, expected);
}

TEST_P(FileOpsContract, ListingAMissingOrUnreadableFolderDoesNotStart) {
    tree->Folder("cerrada");
    tree->File("cerrada\\dentro.txt", "x");
    std::vector<DirEntry> entries{{"previa", 0}};
    EXPECT_FALSE(Fs().ListEntries(tree->Path("falta\\*.*"), entries));
    EXPECT_FALSE(Fs().ListEntries(tree->Path("cerrada\\*.nada"), entries));  // nothing matches
    EXPECT_EQ(entries.size(), 1u) << "nothing added";
    if (!tree->Lock("cerrada")) GTEST_SKIP() << "this system cannot make a folder unreadable for the test's user";
    EXPECT_FALSE(Fs().ListEntries(tree->Path("cerrada\\*.*"), entries));
    EXPECT_EQ(entries.size(), 1u) << "nothing added";
    EXPECT_FALSE(Fs().EnterFolder(tree->Path("cerrada")));
}

TEST_P(FileOpsContract, IsFileOnlyForAnExistingFile) {
    tree->Folder("sub");
    tree->File("sub\\f.txt", "x");
    const struct {
        std::string path;
        bool file;
    } rows[] = {
        {tree->Path("sub\\f.txt"), true},    {tree->Path("sub\\F.TXT"), true},  // case ignored
        {tree->Path("sub\\f.*"), true},      {tree->Path("su?"), false},        // the first match decides
        {tree->Path("sub"), false},          {tree->Path("sub\\"), false},        {tree->Path("sub\\g.txt"), false},
        {tree->Path("falta\\f.txt"), false}, {tree->Path("sub\\f.txt\\"), false}, {"", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(Fs().IsFile(row.path), row.file);
    }
}

TEST_P(FileOpsContract, CopyReplacingGivesTheSystemsCodes) {
    tree->Folder("sub");
    tree->Folder("sub\\carpeta");
    tree->Folder("otra");
    const std::string source = Bytes("fuente", 100000);
    tree->File("sub\\acta.pdf", source);
    tree->File("viejo.pdf", "viejo");
    tree->File("abierto.pdf", "abierto");
    tree->HoldOpen("abierto.pdf");
    ASSERT_TRUE(Fs().EnterFolder(tree->Root()));

    const struct {
        const char* what;
        std::string source;
        std::string target;
        std::uint32_t code;
    } rows[] = {
        {"new target", tree->Path("sub\\acta.pdf"), tree->Path("nuevo.pdf"), 0},
        {"existing target", tree->Path("sub\\acta.pdf"), tree->Path("viejo.pdf"), 0},
        {"relative paths", "sub\\acta.pdf", "otra\\acta.pdf", 0},
        {"missing source", tree->Path("sub\\falta.pdf"), tree->Path("x.pdf"), 2},
        {"missing folder", tree->Path("falta\\acta.pdf"), tree->Path("x.pdf"), 3},
        {"missing target folder", tree->Path("sub\\acta.pdf"), tree->Path("falta\\x.pdf"), 3},
        {"source is a folder", tree->Path("sub\\"), tree->Path("x.pdf"), 5},
        {"source is a folder, no backslash", tree->Path("sub"), tree->Path("x.pdf"), 5},
        {"target is a folder", tree->Path("sub\\acta.pdf"), tree->Path("sub\\carpeta"), 5},
        {"target held open", tree->Path("sub\\acta.pdf"), tree->Path("abierto.pdf"), 32},
        {"onto itself", tree->Path("sub\\acta.pdf"), tree->Path("sub\\acta.pdf"), 32},
        {"onto itself in another letter case", tree->Path("sub\\acta.pdf"), tree->Path("SUB\\ACTA.PDF"), 32},
    };
    const std::map<std::string, std::string> before = tree->Files();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(Fs().CopyReplacing(row.source, row.target), row.code);
    }
    std::map<std::string, std::string> expected = before;
    expected["nuevo.pdf"] = source;
    expected["viejo.pdf"] = source;
    expected["otra\\acta.pdf"] = source;
    EXPECT_EQ(tree->Files(), expected);
}

// The extended-length form of a path of the tree: every name as it stands.
std::string Exact(ContractTree& tree, const std::string& relative) { return ExtendedLength(tree.Path(relative)); }

TEST_P(FileOpsContract, FullPathDropsTrailingDotsAndBlanksEvenInTheExtendedForm) {
    const std::string d = Drive(*tree) + "\\d";
    const struct {
        std::string text;
        std::string full;
    } rows[] = {
        {d + "\\x.\\y", d + "\\x\\y"},     // one dot of a name inside the path
        {d + "\\x..\\y", d + "\\x.\\y"},   // only one
        {d + "\\x. \\y", d + "\\x. \\y"},  // a blank after it keeps both
        {d + "\\x. ", d + "\\x"},          // all of them at the end
        {d + "\\y...", d + "\\y"},
        {d + "\\2024. .pdf", d + "\\2024. .pdf"},
        {d + "\\x.\\", d + "\\x\\"},
        {d + "\\x. \\y. ", d + "\\x. \\y"},
        {d + "\\x . \\y", d + "\\x . \\y"},
        {d + "\\x.\\.\\y", d + "\\x\\y"},
        {d + "\\x..\\..\\y", d + "\\y"},
        {d + "\\x\\..", d},
        // The system reads an extended-length path by the same rules here,
        // although it opens one as it stands.
        {ExtendedLength(d + "\\x.\\y. "), ExtendedLength(d + "\\x\\y")},
        {ExtendedLength(d + "\\y..."), ExtendedLength(d + "\\y")},
        {ExtendedLength(d + "\\a\\..\\nul.pdf"), ExtendedLength(d + "\\nul.pdf")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        std::string full;
        EXPECT_TRUE(Fs().FullPath(row.text, full));
        EXPECT_EQ(full, row.full);
    }
}

TEST_P(FileOpsContract, IsDeviceAsTheSystemReadsThePath) {
    const std::string d = Drive(*tree) + "\\d\\";
    const struct {
        std::string path;
        bool device;
    } rows[] = {
        {d + "nul", true},
        {d + "nul.pdf", true},  // with an extension too
        {d + "NUL.PDF", true},
        {d + "COM1.txt", true},
        {d + "com9.pdf", true},
        {d + "lpt1.pdf", true},
        {d + "lpt9", true},
        {d + "aux.pdf", true},
        {d + "con.x", true},
        {d + "prn.pdf", true},
        {d + "conin$", true},
        {d + "CONIN$.pdf", true},
        {d + "conout$.pdf", true},
        {d + "nul .pdf", true},  // blanks before the extension
        {d + "nul. ", true},
        {"nul", true},  // relative
        {d + "com0.pdf", false},
        {d + "com10.pdf", false},
        {d + "nulo.pdf", false},
        {d + "acta.pdf", false},
        {d + "nul\\acta.pdf", false},  // a folder of that name is a folder
        {d + "nul\\", false},
        {ExtendedLength(d + "nul.pdf"), false},  // the extended form names a file
        {ExtendedLength(d + "nul"), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(Fs().IsDevice(row.path), row.device);
    }
}

TEST_P(FileOpsContract, AttributesOfFilesAndFoldersByEitherForm) {
    tree->Folder("sub");
    tree->Folder("oculta", attr::kHidden);
    tree->Folder("punto.");
    tree->File("f.txt", "f");
    tree->File("ro.txt", "r", attr::kReadOnly);
    tree->File("blanco ", "b");
    constexpr std::uint32_t kShown = attr::kDirectory | attr::kHidden | attr::kSystem | attr::kReadOnly;
    const struct {
        std::string path;
        bool found;
        std::uint32_t attributes;
    } rows[] = {
        {tree->Path("sub"), true, attr::kDirectory},
        {tree->Path("sub\\"), true, attr::kDirectory},
        {tree->Path("oculta"), true, attr::kDirectory | attr::kHidden},
        {tree->Path("f.txt"), true, 0},
        {tree->Path("F.TXT"), true, 0},
        {tree->Path("ro.txt"), true, attr::kReadOnly},
        {Exact(*tree, "punto."), true, attr::kDirectory},
        {Exact(*tree, "blanco "), true, 0},
        {tree->Path("blanco "), false, 0},  // read as "blanco"
        {tree->Path("punto"), false, 0},
        {Exact(*tree, "punto"), false, 0},
        {Exact(*tree, "f.txt."), false, 0},
        {tree->Path("falta"), false, 0},
        {tree->Path("falta\\f.txt"), false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        std::uint32_t attributes = 0xDEAD;
        EXPECT_EQ(Fs().Attributes(row.path, attributes), row.found);
        if (row.found) {
            EXPECT_EQ(attributes & kShown, row.attributes);
        }
    }
}

TEST_P(FileOpsContract, ThePrimitivesReachEveryNameInTheExtendedForm) {
    // Names that the ordinary form cannot reach: a folder "s." beside "s",
    // files with a trailing blank or dot, and paths beyond 260 characters.
    // No row renames onto a read-only file: Windows refuses (5) where Wine
    // replaces it, and the copy never does (such a target gets the
    // system's own copy).
    const std::string longName(250, 'l');
    tree->File("s\\acta.pdf", "de s");
    tree->File("s.\\acta.pdf", "de s.");
    tree->File("s.\\acta.pdf ", "con blanco");
    tree->File(longName + "\\acta.pdf", "larga");
    tree->File("viejo.", "viejo");
    tree->File("ro. ", "solo lectura", attr::kReadOnly);
    tree->File("nuevo.tmp", "temporal");
    tree->File("otro.tmp", "otro");
    tree->Folder("carpeta.");
    const std::map<std::string, std::string> before = tree->Files();
    ASSERT_GT(Exact(*tree, longName + "\\acta.pdf").size(), 260u);

    const struct {
        const char* what;
        std::function<std::uint32_t(FileOps&)> call;
        std::uint32_t code;
    } rows[] = {
        {"copy from a folder with a trailing dot, to a new name with two dots",
         [&](FileOps& fs) { return fs.CopyReplacing(Exact(*tree, "s.\\acta.pdf"), Exact(*tree, "s..pdf")); }, 0},
        {"copy from a file with a trailing blank onto one with a trailing dot",
         [&](FileOps& fs) { return fs.CopyReplacing(Exact(*tree, "s.\\acta.pdf "), Exact(*tree, "viejo.")); }, 0},
        {"copy from beyond 260 characters to beyond them",
         [&](FileOps& fs) {
             return fs.CopyReplacing(Exact(*tree, longName + "\\acta.pdf"), Exact(*tree, longName + ".pdf"));
         },
         0},
        {"copy onto a folder with a trailing dot",
         [&](FileOps& fs) { return fs.CopyReplacing(Exact(*tree, "s\\acta.pdf"), Exact(*tree, "carpeta.")); }, 5},
        {"copy from a name the ordinary form would reach without its dot",
         [&](FileOps& fs) { return fs.CopyReplacing(Exact(*tree, "s\\acta.pdf."), Exact(*tree, "x.pdf")); }, 2},
        {"a new file where one stands already",
         [&](FileOps& fs) { return fs.CopyToNewFile(Exact(*tree, "s\\acta.pdf"), Exact(*tree, "viejo.")); },
         code::kFileExists},
        {"a new file with a trailing blank",
         [&](FileOps& fs) { return fs.CopyToNewFile(Exact(*tree, "s\\acta.pdf"), Exact(*tree, "s.pdf ")); }, 0},
        {"a rename onto a name with a trailing dot, replacing it",
         [&](FileOps& fs) { return fs.MoveReplacing(Exact(*tree, "nuevo.tmp"), Exact(*tree, "s..pdf"), 0); }, 0},
        {"a rename onto a folder",
         [&](FileOps& fs) { return fs.MoveReplacing(Exact(*tree, "otro.tmp"), Exact(*tree, "carpeta."), 0); }, 5},
        {"a rename of a missing file",
         [&](FileOps& fs) { return fs.MoveReplacing(Exact(*tree, "nuevo.tmp"), Exact(*tree, "s..pdf"), 0); }, 2},
        {"a read-only file is removed", [&](FileOps& fs) { return fs.RemoveFile(Exact(*tree, "ro. ")) == 0 ? 0u : 1u; },
         0},
        {"a missing file is not", [&](FileOps& fs) { return fs.RemoveFile(Exact(*tree, "ro.")) == 0 ? 0u : 1u; }, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.call(Fs()), row.code);
    }
    std::map<std::string, std::string> expected = before;
    expected["s..pdf"] = "temporal";
    expected["viejo."] = "con blanco";
    expected[longName + ".pdf"] = "larga";
    expected["s.pdf "] = "de s";
    expected.erase("nuevo.tmp");
    expected.erase("ro. ");
    EXPECT_EQ(tree->Files(), expected);
}

TEST_P(FileOpsContract, HardLinkedNamesAreOneFileUntilARenameSplitsOneOff) {
    tree->File("sub\\acta.pdf", "nueva");
    tree->File("uno.pdf", "vieja");
    tree->HardLink("dos.pdf", "uno.pdf");
    tree->File("otro.tmp", "otra");
    const std::map<std::string, std::string> before = tree->Files();
    const auto links = [&](const std::string& relative) {
        FileIdentity identity;
        EXPECT_TRUE(Fs().Identify(Exact(*tree, relative), identity)) << relative;
        return identity.links;
    };
    EXPECT_EQ(links("uno.pdf"), 2u);
    EXPECT_EQ(links("dos.pdf"), 2u);
    EXPECT_EQ(links("sub\\acta.pdf"), 1u);
    // A copy from one name onto the other is a copy onto itself.
    EXPECT_EQ(Fs().CopyReplacing(Exact(*tree, "uno.pdf"), Exact(*tree, "dos.pdf")), code::kSharingViolation);
    // The system's copy onto one name writes the file both names show.
    EXPECT_EQ(Fs().CopyReplacing(Exact(*tree, "sub\\acta.pdf"), Exact(*tree, "dos.pdf")), 0u);
    std::map<std::string, std::string> expected = before;
    expected["uno.pdf"] = "nueva";
    expected["dos.pdf"] = "nueva";
    EXPECT_EQ(tree->Files(), expected);
    EXPECT_EQ(links("dos.pdf"), 2u);
    // A rename onto one name replaces that name alone.
    EXPECT_EQ(Fs().MoveReplacing(Exact(*tree, "otro.tmp"), Exact(*tree, "uno.pdf"), 0), 0u);
    expected["uno.pdf"] = "otra";
    expected.erase("otro.tmp");
    EXPECT_EQ(tree->Files(), expected);
    EXPECT_EQ(links("uno.pdf"), 1u);
    EXPECT_EQ(links("dos.pdf"), 1u);
}

TEST_P(FileOpsContract, ARenameOntoAnotherLetterCaseAndTheSystemsCopyOntoIt) {
    tree->File("ACTA2023.PDF", "vieja");
    tree->File("BORRADOR.PDF", "vieja b");
    tree->File("nuevo.tmp", "nueva");
    tree->File("fuente.pdf", "fuente");
    const std::map<std::string, std::string> before = tree->Files();
    EXPECT_EQ(Fs().CopyToNewFile(Exact(*tree, "fuente.pdf"), Exact(*tree, "acta2023.pdf")), code::kFileExists);
    EXPECT_EQ(Fs().MoveToNewName(Exact(*tree, "nuevo.tmp"), Exact(*tree, "Acta2023.pdf")), code::kAlreadyExists);
    EXPECT_EQ(tree->Files(), before) << "nothing replaced";
    // The system's copy writes into the entry, which keeps its stored name.
    EXPECT_EQ(Fs().CopyReplacing(Exact(*tree, "fuente.pdf"), Exact(*tree, "Borrador.pdf")), 0u);
    // A rename replaces the entry: Windows gives it the name given, Wine
    // keeps the stored one.
    EXPECT_EQ(Fs().MoveReplacing(Exact(*tree, "nuevo.tmp"), Exact(*tree, "Acta2023.pdf"), 0), 0u);
    const std::string renamed = tree->RenameKeepsStoredCase() ? "ACTA2023.PDF" : "Acta2023.pdf";
    std::map<std::string, std::string> expected = before;
    expected.erase("ACTA2023.PDF");
    expected.erase("nuevo.tmp");
    expected[renamed] = "nueva";
    expected["BORRADOR.PDF"] = "fuente";
    EXPECT_EQ(tree->Files(), expected);
}

TEST_P(FileOpsContract, MoveToNewNameReplacesNothing) {
    tree->File("a.tmp", "a");
    tree->File("b.tmp", "b");
    tree->File("tomado.pdf", "t");
    tree->File("ro.pdf", "r", attr::kReadOnly);
    tree->Folder("carpeta");
    const struct {
        const char* what;
        std::string from;
        std::string to;
        std::uint32_t code;
    } rows[] = {
        {"onto a file", "a.tmp", "tomado.pdf", code::kAlreadyExists},
        {"onto it in another letter case", "a.tmp", "TOMADO.PDF", code::kAlreadyExists},
        {"onto a read-only file", "a.tmp", "ro.pdf", code::kAlreadyExists},
        {"onto a folder", "a.tmp", "carpeta", code::kAlreadyExists},
        {"of a missing file", "falta.tmp", "nuevo.pdf", code::kFileNotFound},
        {"into a missing folder", "b.tmp", "falta\\b.pdf", code::kPathNotFound},
        {"to a free name", "a.tmp", "nuevo.pdf", 0},
    };
    std::map<std::string, std::string> expected = tree->Files();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(Fs().MoveToNewName(Exact(*tree, row.from), Exact(*tree, row.to)), row.code);
    }
    expected.erase("a.tmp");
    expected["nuevo.pdf"] = "a";
    EXPECT_EQ(tree->Files(), expected);
}

TEST_P(FileOpsContract, MakeFolderAndRemoveFolderGiveTheSystemsCodes) {
    tree->File("llena\\x", "x");
    tree->File("f.txt", "f");
    tree->Folder("vacia");
    std::map<std::string, std::string> expected = tree->Files();
    const struct {
        const char* what;
        std::function<std::uint32_t(FileOps&)> call;
        std::uint32_t code;
    } rows[] = {
        {"a new hidden folder", [&](FileOps& fs) { return fs.MakeFolder(Exact(*tree, "nueva"), attr::kHidden); }, 0},
        {"the same name again", [&](FileOps& fs) { return fs.MakeFolder(Exact(*tree, "nueva"), 0); }, 183},
        {"in another letter case", [&](FileOps& fs) { return fs.MakeFolder(Exact(*tree, "NUEVA"), 0); }, 183},
        {"the name of a file", [&](FileOps& fs) { return fs.MakeFolder(Exact(*tree, "f.txt"), 0); }, 183},
        {"in a missing folder", [&](FileOps& fs) { return fs.MakeFolder(Exact(*tree, "falta\\n"), 0); }, 3},
        {"remove a folder that holds a file", [&](FileOps& fs) { return fs.RemoveFolder(Exact(*tree, "llena")); }, 145},
        {"remove a file", [&](FileOps& fs) { return fs.RemoveFolder(Exact(*tree, "f.txt")); }, 267},
        {"remove a missing folder", [&](FileOps& fs) { return fs.RemoveFolder(Exact(*tree, "falta")); }, 2},
        {"remove an empty folder", [&](FileOps& fs) { return fs.RemoveFolder(Exact(*tree, "vacia")); }, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.call(Fs()), row.code);
    }
    std::uint32_t attributes = 0;
    ASSERT_TRUE(Fs().Attributes(Exact(*tree, "nueva"), attributes));
    EXPECT_EQ(attributes & (attr::kDirectory | attr::kHidden), attr::kDirectory | attr::kHidden);
    expected.erase("vacia");
    expected["nueva"] = kFolderEntry;
    EXPECT_EQ(tree->Files(), expected);
}

TEST_P(FileOpsContract, AHeldFileCanBeNeitherReadNorRemovedNorRenamedAndStaysWhenItsHoldEnds) {
    tree->File("run\\otro.tmp", "otro");
    tree->File("fuente.pdf", "fuente");
    const std::string held = Exact(*tree, "run\\en uso");
    const std::string mark = "marca\r\n";
    std::uint32_t code = 1;
    std::unique_ptr<FileHold> hold = Fs().HoldFile(held, mark, true, code);
    ASSERT_NE(hold, nullptr);
    EXPECT_EQ(code, 0u);
    const struct {
        const char* what;
        std::function<std::uint32_t(FileOps&)> call;
        std::uint32_t code;
    } rows[] = {
        {"held again as a new file",
         [&](FileOps& fs) {
             std::uint32_t again = 0;
             return fs.HoldFile(held, mark, true, again) == nullptr ? again : 0u;
         },
         code::kFileExists},
        {"held again as it is",
         [&](FileOps& fs) {
             std::uint32_t again = 0;
             return fs.HoldFile(held, mark, false, again) == nullptr ? again : 0u;
         },
         code::kSharingViolation},
        {"read sharing no writing",
         [&](FileOps& fs) {
             std::string bytes;
             return fs.ReadMark(held, bytes);
         },
         code::kSharingViolation},
        {"removed", [&](FileOps& fs) { return fs.RemoveFile(held); }, code::kSharingViolation},
        {"renamed", [&](FileOps& fs) { return fs.MoveReplacing(held, Exact(*tree, "run\\x"), 0); },
         code::kSharingViolation},
        {"replaced by a rename", [&](FileOps& fs) { return fs.MoveReplacing(Exact(*tree, "run\\otro.tmp"), held, 0); },
         code::kAccessDenied},
        {"replaced by a copy", [&](FileOps& fs) { return fs.CopyReplacing(Exact(*tree, "fuente.pdf"), held); },
         code::kSharingViolation},
        {"its folder removed", [&](FileOps& fs) { return fs.RemoveFolder(Exact(*tree, "run")); }, 145},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.call(Fs()), row.code);
    }
    std::uint32_t attributes = 0;
    EXPECT_TRUE(Fs().Attributes(held, attributes));
    EXPECT_TRUE(Fs().Attributes(Exact(*tree, "run\\otro.tmp"), attributes));
    hold.reset();
    std::string bytes;
    EXPECT_EQ(Fs().ReadMark(held, bytes), 0u) << "it stays when its hold ends";
    EXPECT_EQ(bytes, mark);
    EXPECT_EQ(Fs().HoldFile(held, "otra marca", false, code), nullptr);
    EXPECT_EQ(code, code::kInvalidData);
    hold = Fs().HoldFile(held, mark, false, code);
    EXPECT_NE(hold, nullptr) << "held again as it is, with its mark";
    EXPECT_EQ(Fs().ReadMark(held, bytes), code::kSharingViolation);
    hold.reset();
    EXPECT_EQ(Fs().RemoveFile(held), 0u);
    EXPECT_EQ(Fs().RemoveFile(Exact(*tree, "run\\otro.tmp")), 0u);
    EXPECT_EQ(Fs().RemoveFolder(Exact(*tree, "run")), 0u);
    EXPECT_EQ(tree->Files().count("run"), 0u);
}

TEST_P(FileOpsContract, IdentifyGivesTheLinksTheFinalPathAndTheRights) {
    tree->Folder("Carpeta");
    tree->File("fuente.pdf", "fuente");
    ASSERT_EQ(Fs().CopyToNewFile(Exact(*tree, "fuente.pdf"), Exact(*tree, "Carpeta\\Uno.pdf")), 0u);
    ASSERT_EQ(Fs().CopyToNewFile(Exact(*tree, "fuente.pdf"), Exact(*tree, "Carpeta\\Dos.pdf")), 0u);
    FileIdentity folder;
    ASSERT_TRUE(Fs().Identify(Exact(*tree, "Carpeta"), folder));
    const struct {
        const char* what;
        std::string path;
    } rows[] = {
        {"extended form", Exact(*tree, "Carpeta\\Uno.pdf")},
        {"other letter case", Exact(*tree, "CARPETA\\uno.PDF")},
        {"ordinary form", tree->Path("Carpeta\\Uno.pdf")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        FileIdentity one;
        ASSERT_TRUE(Fs().Identify(row.path, one));
        EXPECT_EQ(one.links, 1u);
        // The names as stored.
        EXPECT_EQ(one.finalPath, folder.finalPath + "\\Uno.pdf");
    }
    FileIdentity one;
    FileIdentity two;
    ASSERT_TRUE(Fs().Identify(Exact(*tree, "Carpeta\\Uno.pdf"), one));
    ASSERT_TRUE(Fs().Identify(Exact(*tree, "Carpeta\\Dos.pdf"), two));
    EXPECT_EQ(one.security, two.security) << "two new files in one folder get the same rights";
    tree->OtherRights("Carpeta\\Dos.pdf");
    ASSERT_TRUE(Fs().Identify(Exact(*tree, "Carpeta\\Dos.pdf"), two));
    EXPECT_NE(one.security, two.security);
    FileIdentity missing;
    EXPECT_FALSE(Fs().Identify(Exact(*tree, "Carpeta\\falta.pdf"), missing));
    EXPECT_FALSE(Fs().Identify(Exact(*tree, "falta\\Uno.pdf"), missing));
}

TEST_P(FileOpsContract, ASymbolicLinkLeadsToItsFileAndARenameReplacesTheLinkItself) {
    tree->File("sub\\real.pdf", "real");
    tree->File("fuente.pdf", "nueva");
    tree->File("otro.tmp", "otro");
    if (!tree->SymbolicLink("enlace.pdf", "sub\\real.pdf"))
        GTEST_SKIP() << "this system makes no symbolic link here (Wine 8's CreateSymbolicLinkW answers TRUE and "
                        "makes none); the tests on real files make them from Linux";
    FileIdentity real;
    FileIdentity link;
    FileIdentity root;
    ASSERT_TRUE(Fs().Identify(Exact(*tree, "sub\\real.pdf"), real));
    ASSERT_TRUE(Fs().Identify(Exact(*tree, "enlace.pdf"), link));
    ASSERT_TRUE(Fs().Identify(Exact(*tree, ""), root));
    EXPECT_EQ(link.finalPath, real.finalPath);
    // The system's copy writes the file the link leads to; the link stays.
    EXPECT_EQ(Fs().CopyReplacing(Exact(*tree, "fuente.pdf"), Exact(*tree, "enlace.pdf")), 0u);
    ASSERT_TRUE(Fs().Identify(Exact(*tree, "enlace.pdf"), link));
    EXPECT_EQ(link.finalPath, real.finalPath);
    std::map<std::string, std::string> files = tree->Files();
    EXPECT_EQ(files["sub\\real.pdf"], "nueva");
    EXPECT_EQ(files["enlace.pdf"], "nueva");
    // A rename onto it replaces the link, not the file it led to.
    EXPECT_EQ(Fs().MoveReplacing(Exact(*tree, "otro.tmp"), Exact(*tree, "enlace.pdf"), 0), 0u);
    ASSERT_TRUE(Fs().Identify(Exact(*tree, "enlace.pdf"), link));
    EXPECT_NE(link.finalPath, real.finalPath);
    files = tree->Files();
    EXPECT_EQ(files["sub\\real.pdf"], "nueva");
    EXPECT_EQ(files["enlace.pdf"], "otro");
}

TEST_P(FileOpsContract, GivesTheSystemsErrorTextAndNothingForAnUnknownCode) {
    const struct {
        std::uint32_t code;
        const char* text;
    } rows[] = {
        {2, "File not found"},     {3, "Path not found"}, {5, "Access denied"},
        {32, "Sharing violation"}, {123, "Invalid name"}, {206, "File name is too long"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        const std::string raw = Fs().ErrorText(row.code);
        EXPECT_EQ(raw, std::string(row.text) + ".\r\n");
        EXPECT_EQ(runtext::TrimErrorText(raw), row.text);
    }
    EXPECT_EQ(Fs().ErrorText(0x2FFFFFFF), "");
    EXPECT_EQ(runtext::TrimErrorText(Fs().ErrorText(0x2FFFFFFF)), "");
}

TEST_P(FileOpsContract, ComparesIgnoringCaseAndTheSortKeysAgree) {
    const OrderRow rows[] = {
        {"alfa", "Beta", false}, {"Beta", "gamma", false}, {"ALFA", "alfa", true},
        {"10", "9", false},      {"9", "alfa", false},     {" ", "_", false},
        {"abc", "abcd", false},  {"", "a", false},         {"ALFA", "alfa2", false},
    };
    for (const OrderRow& row : rows) {
        ExpectOrder(Fs(), row);
        SCOPED_TRACE(row.Name());
        std::string keyA;
        std::string keyB;
        ASSERT_TRUE(Fs().SortKey(row.a, keyA));
        ASSERT_TRUE(Fs().SortKey(row.b, keyB));
        if (row.equal) {
            EXPECT_EQ(keyA, keyB);
        } else {
            EXPECT_LT(keyA, keyB);
        }
    }
}

TEST_P(FileOpsContract, SameNameIgnoringCaseIsTheFileSystemsOwnRule) {
    const struct {
        const char* a;
        const char* b;
        bool same;
    } rows[] = {
        {"Alfa", "aLFA", true},
        {"alfa", "alfa", true},
        {"", "", true},
        {"alfa", "alfb", false},
        {"alfa", "alfa ", false},
        {"Strasse",
         "Stra\xDF"
         "e",
         false},  // the locale may sort them as equal
        {"ab",
         "a\xAD"
         "b",
         false},  // a soft hyphen
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.a) + " | " + row.b);
        EXPECT_EQ(Fs().SameNameIgnoringCase(row.a, row.b), row.same);
        EXPECT_EQ(Fs().SameNameIgnoringCase(row.b, row.a), row.same);
    }
}

// The programs that hold this contract run in code page 1252, which has no
// lead byte; files_dbcs_tests checks every lead byte of code page 932.
TEST_P(FileOpsContract, TheCodePageValueHoldsTheLeadBytes) {
    ASSERT_TRUE(tree->SingleByteCodePage())
        << "this contract's lead bytes are those of code page 1252: none; its programs run in the C locale, which "
           "Wine takes for en-US and code page 1252";
    const CodePage codePage = Fs().LeadBytes();
    for (int value = 0; value < 256; ++value) {
        SCOPED_TRACE(value);
        EXPECT_FALSE(codePage.IsLeadByte(static_cast<unsigned char>(value)));
    }
}

}  // namespace
