// The whole copy run with the real Win32 file operations on real files: the
// shared table of whole runs (CopyRunTable.cpp), and what it writes to the
// window, which files it writes and that nothing else changes for the runs
// that only real files show.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include <windows.h>

#include "CopyRunTable.h"
#include "RunHelpers.h"
#include "TestEnvironment.h"
#include "Win32ContractTree.h"
#include "Paths.h"
#include "Exceptions.h"

namespace {

using Lines = std::vector<std::string>;

class CopyRunTest : public CopyRunFilesTest {};

INSTANTIATE_TEST_SUITE_P(Win32, CopyRunTable, ::testing::Values(&MakeWin32ContractTree));

// A failure in one subfolder ("a") is logged with the system's text and the
// run goes on with the next ("b"); what a failed copy met stays as it was.
// The targets that the table of the copy's ways holds on real files (hidden,
// system, read-only, held without shared writing, a hidden folder) are
// there, with every check of their own.
struct TargetCase {
    const char* what;
    // Prepares the case in folder `d` (relative to the tree).
    std::function<void(TempTree&, const std::string& d)> prepare;
    // Opens a handle held during the run, or gives null.
    std::function<HANDLE(TempTree&, const std::string& d)> hold;
    const char* error;  // null: "a" is copied
    // The target folder a.pdf is a subfolder too: listed between a and b,
    // with no acta.pdf in it.
    bool targetListed = false;
};

HANDLE HoldOpen(const std::string& path, DWORD access, DWORD share) {
    HANDLE handle = CreateFileA(path.c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + path);
    return handle;
}

void CheckTargetCase(TempTree& tree, Win32FileOps& fs, const TargetCase& row, const std::string& d) {
    SCOPED_TRACE(row.what);
    tree.Folder(d);
    tree.Folder(d + "\\a");
    tree.Folder(d + "\\b");
    const std::string a = Contents(d + "a");
    const std::string b = Contents(d + "b");
    tree.File(d + "\\a\\acta.pdf", a);
    tree.File(d + "\\b\\acta.pdf", b);
    if (row.prepare) row.prepare(tree, d);
    const Snapshot before = tree.Take();
    const std::string at = tree.Path(d + "\\a.pdf");
    const DWORD attributes = GetFileAttributesA(at.c_str());
    HANDLE held = row.hold ? row.hold(tree, d) : nullptr;

    RecordingWindow window(tree.Path(d), "acta.pdf");
    RunCopy(window, fs);
    if (held != nullptr) CloseHandle(held);

    const std::string as = tree.Path(d + "\\a\\acta.pdf");
    Lines lines = {row.error ? expected::ErrorLine(as, at, row.error) : expected::CopiedLine(as, at)};
    if (row.targetListed) lines.push_back(expected::ErrorLine(at + "\\acta.pdf", at + ".pdf", expected::kFileNotFound));
    lines.push_back(expected::CopiedLine(tree.Path(d + "\\b\\acta.pdf"), tree.Path(d + "\\b.pdf")));
    std::map<std::string, std::string> written = {{d + "\\b.pdf", b}};
    if (!row.error) written[d + "\\a.pdf"] = a;
    ExpectFinishedRun(window, lines, before, tree.Take(), written);
    // A target that a failed copy met keeps its attributes too.
    if (row.error) {
        EXPECT_EQ(GetFileAttributesA(at.c_str()), attributes);
    }
}

TEST_F(CopyRunTest, TargetsThatExistAreInUseOrAreFolders) {
    const auto oldTarget = [](const std::string& bytes) {
        return [bytes](TempTree& t, const std::string& d) { t.File(d + "\\a.pdf", bytes); };
    };
    const TargetCase rows[] = {
        {"an existing target is replaced", oldTarget("el de antes, mas largo que el nuevo " + std::string(2000, '#')),
         nullptr, nullptr},
        {"a missing source",
         [](TempTree& t, const std::string& d) {
             t.Remove(d + "\\a\\acta.pdf");
             t.File(d + "\\a\\acta.pdf.bak", "otra");
         },
         nullptr, "File not found"},
        {"a target held open with shared writing is replaced", oldTarget("abierto"),
         [](TempTree& t, const std::string& d) {
             return HoldOpen(t.Path(d + "\\a.pdf"), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
         },
         nullptr},
        {"a source held open for writing without shared reading", nullptr,
         [](TempTree& t, const std::string& d) {
             return HoldOpen(t.Path(d + "\\a\\acta.pdf"), GENERIC_READ | GENERIC_WRITE, 0);
         },
         "Sharing violation"},
        {"a target that is a folder",
         [](TempTree& t, const std::string& d) {
             t.Folder(d + "\\a.pdf");
             t.File(d + "\\a.pdf\\dentro.txt", "dentro");
         },
         nullptr, "Access denied", true},
        {"a missing source beside an old target",
         [](TempTree& t, const std::string& d) {
             t.Remove(d + "\\a\\acta.pdf");
             t.File(d + "\\a.pdf", "el de antes");
         },
         nullptr, "File not found"},
    };
    int n = 0;
    for (const TargetCase& row : rows) CheckTargetCase(tree, fs, row, "caso" + std::to_string(++n));
}

TEST_F(CopyRunTest, FileNameTexts) {
    const struct {
        const char* fileName;
        std::vector<std::string> files;  // made in each subfolder; the first is the source
        const char* extension;           // of the target; null: the copy fails
        const char* error;
    } rows[] = {
        {"acta.pdf", {"acta.pdf"}, ".pdf", nullptr},
        {"docs\\acta.pdf", {"docs\\acta.pdf", "acta.pdf"}, ".pdf", nullptr},
        {"informe.final.pdf", {"informe.final.pdf", "informe.pdf"}, ".pdf", nullptr},
        {".acta", {".acta"}, ".acta", nullptr},
        {"acta.tar.gz", {"acta.tar.gz"}, ".gz", nullptr},
        // The target is the subfolder itself: a folder is never replaced.
        {"", {}, nullptr, "Access denied"},
        {"leeme", {"leeme"}, nullptr, "Access denied"},
        {"docs.old\\leeme", {"docs.old\\leeme"}, nullptr, "Access denied"},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string("file name '") + row.fileName + "'");
        const std::string d = "n" + std::to_string(++n);
        tree.Folder(d);
        std::map<std::string, std::string> written;
        Lines lines;
        for (const char* sub : {"a", "b"}) {
            const std::string s = d + "\\" + sub;
            tree.Folder(s);
            for (const std::string& file : row.files) {
                const std::size_t slash = file.rfind('\\');
                if (slash != std::string::npos) tree.Folder(s + "\\" + file.substr(0, slash));
                tree.File(s + "\\" + file, Contents(s + file));
            }
            const std::string source = tree.Path(s) + "\\" + row.fileName;
            const std::string target = tree.Path(s) + (row.extension ? row.extension : "");
            if (row.error) {
                lines.push_back(expected::ErrorLine(source, target, row.error));
            } else {
                lines.push_back(expected::CopiedLine(source, target));
                written[s + row.extension] = Contents(s + row.files.front());
            }
        }
        const Snapshot before = tree.Take();
        RecordingWindow window(tree.Path(d), row.fileName);
        Run(window);
        ExpectFinishedRun(window, lines, before, tree.Take(), written);
    }
}

TEST_F(CopyRunTest, HiddenSubfoldersAreLeftOutAndTheOrderIgnoresCase) {
    tree.Folder("d");
    for (const char* name : {"gamma", "alfa", "9", "Beta", "10", "oculta", "sistema", ".git", ".oculta", "ambas"}) {
        tree.Folder(std::string("d\\") + name);
        tree.File(std::string("d\\") + name + "\\acta.pdf", Contents(name));
    }
    tree.SetAttributes("d\\oculta", FILE_ATTRIBUTE_HIDDEN);
    tree.SetAttributes("d\\.oculta", FILE_ATTRIBUTE_HIDDEN);
    tree.SetAttributes("d\\sistema", FILE_ATTRIBUTE_SYSTEM);
    tree.SetAttributes("d\\ambas", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    tree.File("d\\fichero", "un fichero no es subcarpeta");
    const Snapshot before = tree.Take();

    std::map<std::string, std::string> written;
    Lines lines;
    // .git is copied, as on Windows, which hides no name for its leading dot.
    for (const char* name : {".git", "10", "9", "alfa", "Beta", "gamma"}) {
        const std::string s = tree.Path(std::string("d\\") + name);
        lines.push_back(expected::CopiedLine(s + "\\acta.pdf", s + ".pdf"));
        written[std::string("d\\") + name + ".pdf"] = Contents(name);
    }
    // The same paths with and without a trailing backslash.
    for (const std::string& text : {tree.Path("d"), tree.Path("d\\")}) {
        SCOPED_TRACE(text);
        RecordingWindow window(text, "acta.pdf");
        Run(window);
        ExpectFinishedRun(window, lines, before, tree.Take(), written);
        EXPECT_EQ(window.max, 5);
    }
}

TEST_F(CopyRunTest, NamesDifferingOnlyInCaseGiveOneName) {
    tree.Folder("d");
    tree.Folder("d\\Alfa");
    tree.Folder("d\\beta");
    if (!tree.LinuxFolder("d\\alfa")) GTEST_SKIP() << "this system cannot hold alfa beside Alfa";
    for (const char* name : {"Alfa", "alfa", "beta"})
        tree.File(std::string("d\\") + name + "\\acta.pdf", Contents(name));
    const Snapshot before = tree.Take();
    ASSERT_EQ(before.count("d\\alfa\\acta.pdf"), 1u);

    // The one the system enumerates first stays.
    std::vector<DirEntry> entries;
    ASSERT_TRUE(fs.ListEntries(tree.Path("d\\*.*"), entries));
    std::string first;
    for (const DirEntry& entry : entries) {
        if (first.empty() && (entry.name == "Alfa" || entry.name == "alfa")) first = entry.name;
    }
    ASSERT_FALSE(first.empty());

    const std::string l = tree.Path("d");
    RecordingWindow window(l, "acta.pdf");
    Run(window);
    const Lines lines = {expected::CopiedLine(l + "\\" + first + "\\acta.pdf", l + "\\" + first + ".pdf"),
                         expected::CopiedLine(l + "\\beta\\acta.pdf", l + "\\beta.pdf")};
    ExpectFinishedRun(window, lines, before, tree.Take(),
                      {{"d\\" + first + ".pdf", Contents(first)}, {"d\\beta.pdf", Contents("beta")}});
    EXPECT_EQ(window.max, 1);
}

TEST_F(CopyRunTest, RelativeFolderTextsCopyInTheListedFolder) {
    // In each row's folder: datos holds 2023 and datos; datos\datos holds
    // 2025. The second run resolves the same text against the current
    // directory that the first run's listing left.
    const struct {
        const char* what;
        const char* start;  // the current directory, below the row's folder
        std::string text;
        const char* first;   // folder listed by the first run, below the row's folder
        const char* second;  // and by the second run
    } rows[] = {
        {"relative", "", "datos", "datos", "datos\\datos"},
        {"relative with a trailing backslash", "", "datos\\", "datos", "datos\\datos"},
        {"dot dot", "otro", "..\\datos", "datos", "datos"},
        {"dot", "datos", ".", "datos", "datos"},
        {"drive-relative", "", tree.Root().substr(0, 2) + "datos", "datos", "datos\\datos"},
        {"rooted on the current drive", "", "", "datos", "datos"},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string r = "r" + std::to_string(++n);
        // The rooted text names this row's own folder.
        const std::string text = row.text.empty() ? tree.Path(r + "\\datos").substr(2) : row.text;
        tree.Folder(r);
        tree.Folder(r + "\\otro");
        tree.Folder(r + "\\datos");
        tree.Folder(r + "\\datos\\2023");
        tree.Folder(r + "\\datos\\datos");
        tree.Folder(r + "\\datos\\datos\\2025");
        tree.File(r + "\\datos\\2023\\acta.pdf", Contents(r + "2023"));
        tree.File(r + "\\datos\\datos\\acta.pdf", Contents(r + "datos"));
        tree.File(r + "\\datos\\datos\\2025\\acta.pdf", Contents(r + "2025"));
        ASSERT_TRUE(fs.EnterFolder(tree.Path(r + "\\" + row.start)));

        std::map<std::string, std::string> written;
        for (const char* listed : {row.first, row.second}) {
            SCOPED_TRACE(listed);
            const std::string l = r + "\\" + listed;
            const bool inner = std::string(listed) == "datos\\datos";
            const std::vector<std::string> names = inner ? std::vector<std::string>{"2025"}
                                                         : std::vector<std::string>{"2023", "datos"};
            Lines lines;
            for (const std::string& name : names) {
                const std::string s = tree.Path(l + "\\" + name);
                lines.push_back(expected::CopiedLine(s + "\\acta.pdf", s + ".pdf"));
                written[l + "\\" + name + ".pdf"] = Contents(r + name);
            }
            const Snapshot before = tree.Take();
            RecordingWindow window(text, "acta.pdf");
            Run(window);
            ExpectFinishedRun(window, lines, before, tree.Take(), written);
            EXPECT_EQ(fs.CurrentFolder(), tree.Path(l));
        }
    }
}

TEST_F(CopyRunTest, NoSubfolderOnRealFilesStopsAtTheRangeAndTouchesNothing) {
    // Hidden by its attribute: as on Windows, a leading dot hides nothing.
    tree.Folder("ocultas");
    tree.Folder("ocultas\\s");
    tree.File("ocultas\\s\\acta.pdf", "s");
    tree.SetAttributes("ocultas\\s", FILE_ATTRIBUTE_HIDDEN);
    tree.File("fichero.pdf", "un fichero");
    // A folder whose text is longer than the system's path limit: it cannot
    // be entered, but it is listed by its exact path and its subfolder is
    // copied (below), so it does not stop the run.
    std::string deep = "hondo";
    tree.Folder(deep);
    while (tree.Path(deep).size() <= 300) {
        deep += "\\" + std::string(40, 'p');
        tree.Folder(deep);
    }
    tree.Folder(deep + "\\sub");
    tree.File(deep + "\\sub\\acta.pdf", "lejos");

    const struct {
        const char* what;
        std::string text;
    } rows[] = {
        {"only a hidden subfolder", tree.Path("ocultas")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(fs.EnterFolder(tree.Root()));
        const Snapshot before = tree.Take();
        RecordingWindow window(row.text, "acta.pdf");
        window.panels[0] = expected::Counts(7, 1);  // left by an earlier run
        window.position = 37;
        try {
            Run(window);
            ADD_FAILURE() << "the run did not stop";
        } catch (const EInvalidOperation& error) {
            EXPECT_EQ(error.Message(), "Propiedad TProgressBar fuera de rango");
        }
        const Lines calls = {"panel 1: " + expected::kStarting, "repaint status", "clear log", "min 0",
                             "max -1 refused"};
        EXPECT_EQ(window.calls, calls);
        EXPECT_EQ(window.panels[0], expected::Counts(7, 1));
        EXPECT_EQ(window.max, 100);
        EXPECT_EQ(window.position, 37);
        ExpectOnlyWritten(before, tree.Take(), {});
    }
    {
        SCOPED_TRACE("a folder text beyond the path limit");
        ASSERT_TRUE(fs.EnterFolder(tree.Root()));
        const Snapshot before = tree.Take();
        RecordingWindow window(tree.Path(deep), "acta.pdf");
        Run(window);
        const std::string s = tree.Path(deep + "\\sub");
        ExpectFinishedRun(window, {expected::CopiedLine(s + "\\acta.pdf", s + ".pdf")}, before, tree.Take(),
                          {{deep + "\\sub.pdf", "lejos"}});
    }
    // A folder that cannot be entered leaves the current directory alone.
    ASSERT_TRUE(fs.EnterFolder(tree.Root()));
    RecordingWindow window(tree.Path("falta"), "acta.pdf");
    EXPECT_THROW(Run(window), EInvalidOperation);
    EXPECT_EQ(fs.CurrentFolder(), tree.Root());
}

}  // namespace
