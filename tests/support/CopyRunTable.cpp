// Each row is one run: the tree it starts from, the two texts, and every call
// the run makes on the window, with the copies among them, in order. "@"
// stands for the root folder of the tree. Rows that need a failure only the
// in-memory file system can inject run there alone, and are named in the
// output where they are skipped.
#include "CopyRunTable.h"

#include <functional>
#include <string>
#include <vector>

#include "MemContractTree.h"
#include "RecordingWindow.h"
#include "TableRows.h"
#include "CopyRun.h"
#include "Exceptions.h"
#include "WorkFolder.h"

namespace {

using Lines = std::vector<std::string>;
using Files = std::map<std::string, std::string>;

using ::Expand;

Lines Expand(const Lines& lines, const std::string& root) {
    Lines expanded;
    for (const std::string& line : lines) expanded.push_back(Expand(line, root));
    return expanded;
}

struct WholeRun {
    const char* what;
    // Builds the tree; false when this backend cannot show the row.
    std::function<bool(ContractTree&)> build;
    std::string folder;
    std::string fileName;
    Lines calls;
    Files written;      // below the root: the files the run writes
    std::string after;  // the current directory after the run
};

// One subfolder of a run: its target, the copy of it as the system was
// handed it with its result (empty when the run made none), and the line it
// logged.
struct Subfolder {
    std::string target;
    std::string copy;
    std::string line;
};

// The calls of a run over these subfolders, in the order listed: the bar's
// range, each subfolder's panel text, copy and line, the bar moved on after
// each but the last, and the counts.
Lines Subfolders(const std::vector<Subfolder>& subfolders) {
    const int last = static_cast<int>(subfolders.size()) - 1;
    Lines calls = {"panel 1: Iniciando copia",    "repaint status", "clear log",  "min 0",
                   "max " + std::to_string(last), "position 0",     "position 0", "repaint progress"};
    int copied = 0;
    for (int i = 0; i <= last; ++i) {
        const Subfolder& subfolder = subfolders[static_cast<std::size_t>(i)];
        if (i > 0) {
            calls.push_back("position " + std::to_string(i));
            calls.push_back("repaint progress");
        }
        calls.push_back("panel 1: Copiando a " + subfolder.target);
        calls.push_back("repaint status");
        if (!subfolder.copy.empty()) calls.push_back("copy " + subfolder.copy);
        calls.push_back("log: " + subfolder.line);
        if (subfolder.line.compare(0, 9, "Copiado: ") == 0) ++copied;
    }
    calls.push_back("panel 0: OK: " + std::to_string(copied) + " | E: " + std::to_string(last + 1 - copied));
    calls.push_back("panel 1: Copia finalizada");
    calls.push_back("repaint status");
    return calls;
}

Lines OneSubfolder(const std::string& target, const std::string& copy, const std::string& line) {
    return Subfolders({{target, copy, line}});
}

const Lines kStopped = {"panel 1: Iniciando copia", "repaint status", "clear log", "min 0", "max -1 refused"};

// A user's folder of the name the run gives its own, below "datos".
const std::string kUserRun = std::string(kWorkFolderName) + "1";

const WholeRun kRuns[] = {
    // Its name alone makes no folder the program's: a user's folder of that
    // name is a subfolder like any other, copied from and kept whole, also
    // when the file name names a file like a temporary.
    {"a user's folder named like the run's own is a subfolder, and keeps what it holds",
     [](ContractTree& t) {
         t.File("datos\\" + kUserRun + "\\1.tmp", "mio 1");
         t.File("datos\\" + kUserRun + "\\" + kHoldName, "mio en uso");
         t.File("datos\\2023\\1.tmp", "pdf 2023");
         return true;
     },
     "@\\datos",
     "1.tmp",
     Subfolders({{"@\\datos\\2023.tmp", "@\\datos\\2023\\1.tmp -> @\\datos\\2023.tmp = 0",
                  "Copiado: @\\datos\\2023\\1.tmp -> @\\datos\\2023.tmp"},
                 {"@\\datos\\" + kUserRun + ".tmp",
                  "@\\datos\\" + kUserRun + "\\1.tmp -> @\\datos\\" + kUserRun + ".tmp = 0",
                  "Copiado: @\\datos\\" + kUserRun + "\\1.tmp -> @\\datos\\" + kUserRun + ".tmp"}}),
     {{"datos\\2023.tmp", "pdf 2023"}, {"datos\\" + kUserRun + ".tmp", "mio 1"}},
     "@\\datos"},
    {"copied, replaced and a missing file",
     [](ContractTree& t) {
         t.File("datos\\2023\\acta.pdf", Big("2023"));
         t.File("datos\\2024\\acta.pdf", "pdf 2024");
         t.File("datos\\2024.pdf", "el de antes");
         t.File("datos\\2025\\otra.pdf", "otra");
         t.File("datos\\leeme.txt", "no es carpeta");
         return true;
     },
     "@\\datos",
     "acta.pdf",
     Subfolders({{"@\\datos\\2023.pdf", "@\\datos\\2023\\acta.pdf -> @\\datos\\2023.pdf = 0",
                  "Copiado: @\\datos\\2023\\acta.pdf -> @\\datos\\2023.pdf"},
                 {"@\\datos\\2024.pdf", "@\\datos\\2024\\acta.pdf -> @\\datos\\2024.pdf = 0",
                  "Copiado: @\\datos\\2024\\acta.pdf -> @\\datos\\2024.pdf"},
                 {"@\\datos\\2025.pdf", "@\\datos\\2025\\acta.pdf -> @\\datos\\2025.pdf = 2",
                  "Error: @\\datos\\2025\\acta.pdf -> @\\datos\\2025.pdf<--> File not found"}}),
     {{"datos\\2023.pdf", Big("2023")}, {"datos\\2024.pdf", "pdf 2024"}},
     "@\\datos"},
    {"a locked target, a missing file and a code without text",
     [](ContractTree& t) {
         MemFileSystem* mem = MemOf(t);
         if (mem == nullptr) return false;  // no code without text on real files
         t.File("datos\\2023\\acta.pdf", "pdf 2023");
         t.File("datos\\2024\\acta.pdf", "pdf 2024");
         t.File("datos\\2025\\acta.pdf", "pdf 2025");
         t.Folder("datos\\2026");  // holds no acta.pdf
         t.File("datos\\2027\\acta.pdf", "pdf 2027");
         t.File("datos\\2025.pdf", "old 2025");
         t.HoldOpen("datos\\2025.pdf");
         mem->FailCopiesTo(t.Path("datos\\2027.pdf"), 1224);
         return true;
     },
     "@\\datos",
     "acta.pdf",
     Subfolders({{"@\\datos\\2023.pdf", "@\\datos\\2023\\acta.pdf -> @\\datos\\2023.pdf = 0",
                  "Copiado: @\\datos\\2023\\acta.pdf -> @\\datos\\2023.pdf"},
                 {"@\\datos\\2024.pdf", "@\\datos\\2024\\acta.pdf -> @\\datos\\2024.pdf = 0",
                  "Copiado: @\\datos\\2024\\acta.pdf -> @\\datos\\2024.pdf"},
                 {"@\\datos\\2025.pdf", "@\\datos\\2025\\acta.pdf -> @\\datos\\2025.pdf = 32",
                  "Error: @\\datos\\2025\\acta.pdf -> @\\datos\\2025.pdf<--> Sharing violation"},
                 {"@\\datos\\2026.pdf", "@\\datos\\2026\\acta.pdf -> @\\datos\\2026.pdf = 2",
                  "Error: @\\datos\\2026\\acta.pdf -> @\\datos\\2026.pdf<--> File not found"},
                 {"@\\datos\\2027.pdf", "@\\datos\\2027\\acta.pdf -> @\\datos\\2027.pdf = 1224",
                  "Error: @\\datos\\2027\\acta.pdf -> @\\datos\\2027.pdf<--> "}}),
     {{"datos\\2023.pdf", "pdf 2023"}, {"datos\\2024.pdf", "pdf 2024"}},
     "@\\datos"},
    {"one subfolder: the range 0 to 0, the copy succeeds",
     [](ContractTree& t) {
         t.File("uno\\2023\\acta.pdf", "uno");
         return true;
     },
     "@\\uno",
     "acta.pdf",
     OneSubfolder("@\\uno\\2023.pdf", "@\\uno\\2023\\acta.pdf -> @\\uno\\2023.pdf = 0",
                  "Copiado: @\\uno\\2023\\acta.pdf -> @\\uno\\2023.pdf"),
     {{"uno\\2023.pdf", "uno"}},
     "@\\uno"},
    {"one subfolder: the range 0 to 0, the copy fails",
     [](ContractTree& t) {
         t.File("uno\\2023\\acta.pdf", "uno");
         t.File("uno\\2023.pdf", "abierto");
         t.HoldOpen("uno\\2023.pdf");
         return true;
     },
     "@\\uno",
     "acta.pdf",
     OneSubfolder("@\\uno\\2023.pdf", "@\\uno\\2023\\acta.pdf -> @\\uno\\2023.pdf = 32",
                  "Error: @\\uno\\2023\\acta.pdf -> @\\uno\\2023.pdf<--> Sharing violation"),
     {},
     "@\\uno"},
    // File-name texts read by the system's ordinary rules: each keeps the
    // result it always had, and none reaches a file inside a subfolder.
    {"a slash after the last dot: no extension, so the target is the subfolder itself and a\\x stays",
     [](ContractTree& t) {
         t.File("textos\\a\\x", "dentro de a");
         t.File("textos\\a\\acta\\x", "la fuente");
         return true;
     },
     "@\\textos",
     "acta./x",
     OneSubfolder("@\\textos\\a", "@\\textos\\a\\acta\\x -> @\\textos\\a = 5",
                  "Error: @\\textos\\a\\acta./x -> @\\textos\\a<--> Access denied"),
     {},
     "@\\textos"},
    {"..\\x reaches the listed folder; the target is the subfolder itself",
     [](ContractTree& t) {
         t.File("arriba\\x", "del listado");
         t.File("arriba\\s\\x", "de s");
         return true;
     },
     "@\\arriba",
     "..\\x",
     OneSubfolder("@\\arriba\\s", "@\\arriba\\x -> @\\arriba\\s = 5",
                  "Error: @\\arriba\\s\\..\\x -> @\\arriba\\s<--> Access denied"),
     {},
     "@\\arriba"},
    {"a forward slash separates folders in the source",
     [](ContractTree& t) {
         t.File("barra\\s\\docs\\acta.pdf", "de docs");
         t.File("barra\\s\\acta.pdf", "de s");
         return true;
     },
     "@\\barra",
     "docs/acta.pdf",
     OneSubfolder("@\\barra\\s.pdf", "@\\barra\\s\\docs\\acta.pdf -> @\\barra\\s.pdf = 0",
                  "Copiado: @\\barra\\s\\docs/acta.pdf -> @\\barra\\s.pdf"),
     {{"barra\\s.pdf", "de docs"}},
     "@\\barra"},
    {"a trailing dot after the extension: the target is the subfolder itself",
     [](ContractTree& t) {
         t.File("punto\\s\\acta.pdf", "de s");
         return true;
     },
     "@\\punto",
     "acta.pdf.",
     OneSubfolder("@\\punto\\s.", "@\\punto\\s\\acta.pdf -> @\\punto\\s = 5",
                  "Error: @\\punto\\s\\acta.pdf. -> @\\punto\\s.<--> Access denied"),
     {},
     "@\\punto"},
    {"a name ending in its only dot: the source is acta, the target the subfolder itself",
     [](ContractTree& t) {
         t.File("solo\\s\\acta", "sin extension");
         return true;
     },
     "@\\solo",
     "acta.",
     OneSubfolder("@\\solo\\s.", "@\\solo\\s\\acta -> @\\solo\\s = 5",
                  "Error: @\\solo\\s\\acta. -> @\\solo\\s.<--> Access denied"),
     {},
     "@\\solo"},
    {"a trailing blank: source and target are read without it",
     [](ContractTree& t) {
         t.File("blanco\\s\\acta.pdf", "de s");
         return true;
     },
     "@\\blanco",
     "acta.pdf ",
     OneSubfolder("@\\blanco\\s.pdf ", "@\\blanco\\s\\acta.pdf -> @\\blanco\\s.pdf = 0",
                  "Copiado: @\\blanco\\s\\acta.pdf  -> @\\blanco\\s.pdf "),
     {{"blanco\\s.pdf", "de s"}},
     "@\\blanco"},
};

// The runs that find no subfolder: each stops at the progress range.
struct Stop {
    const char* what;
    std::function<bool(ContractTree&)> build;
    std::string folder;
};

bool Everything(ContractTree& t) {
    t.File("datos\\2023\\acta.pdf", "pdf 2023");
    t.File("vacia\\acta.pdf", "suelto");
    t.Folder("ocultas\\o1", attr::kHidden);
    t.Folder("ocultas\\s1", attr::kSystem);
    t.File("ocultas\\o1\\acta.pdf", "o");
    return true;
}

const Stop kStops[] = {
    {"empty folder text", Everything, ""},
    {"a folder without subfolders", Everything, "@\\vacia"},
    {"only hidden and system subfolders", Everything, "@\\ocultas"},
    {"a missing folder", Everything, "@\\NoExiste"},
    {"the path of a file", Everything, "@\\vacia\\acta.pdf"},
    {"a wildcard", Everything, "@\\datos\\*"},
    {"a missing relative folder", Everything, "NoExiste"},
    {"a folder that can neither be entered nor listed",
     [](ContractTree& t) {
         t.File("cerrada\\c1\\acta.pdf", "c");
         return t.Lock("cerrada");
     },
     "@\\cerrada"},
    {"a folder that can be entered but not listed",
     [](ContractTree& t) {
         MemFileSystem* mem = MemOf(t);
         if (mem == nullptr) return false;
         t.File("muda\\m1\\acta.pdf", "m");
         mem->DenyList(t.Path("muda"));
         return true;
     },
     "@\\muda"},
    {"a server without share", [](ContractTree& t) { return MemOf(t) != nullptr; }, "\\\\srv"},
};

TEST_P(CopyRunTable, EachRunCallsTheWindowAndCopiesInThisExactOrder) {
    for (const WholeRun& run : kRuns) {
        SCOPED_TRACE(run.what);
        const std::unique_ptr<ContractTree> tree = GetParam()();
        if (!run.build(*tree)) {
            SayRowSkipped(run.what);
            continue;
        }
        const std::string root = tree->Root();
        ASSERT_TRUE(tree->Fs().EnterFolder(tree->Path("")));
        const Files before = tree->Files();

        RecordingWindow window(Expand(run.folder, root), run.fileName, &tree->Copies());
        RunCopy(window, tree->Fs(), &tree->Recorder());

        const Lines calls = Expand(run.calls, root);
        EXPECT_EQ(window.calls, calls);
        // The window shows what the last calls told it.
        Lines log;
        for (const std::string& call : calls) {
            if (call.compare(0, 5, "log: ") == 0) log.push_back(call.substr(5));
        }
        EXPECT_EQ(window.log, log);
        const int max = static_cast<int>(log.size()) - 1;
        EXPECT_EQ(window.min, 0);
        EXPECT_EQ(window.max, max);
        EXPECT_EQ(window.position, max) << "the bar stays full after the run";
        EXPECT_EQ("panel 0: " + window.panels[0], calls[calls.size() - 3]);
        EXPECT_EQ(window.panels[1], "Copia finalizada");
        EXPECT_EQ(tree->Fs().CurrentFolder(), Expand(run.after, root))
            << "the listing leaves the current directory at the listed folder";
        Files expected = before;
        for (const auto& [path, contents] : run.written) expected[path] = contents;
        EXPECT_EQ(tree->Files(), expected);
    }
}

TEST_P(CopyRunTable, WithoutSubfoldersEachPressStopsAtTheRangeAndTouchesNothing) {
    for (const Stop& stop : kStops) {
        SCOPED_TRACE(stop.what);
        const std::unique_ptr<ContractTree> tree = GetParam()();
        if (!stop.build(*tree)) {
            SayRowSkipped(stop.what);
            continue;
        }
        const std::string root = tree->Root();
        ASSERT_TRUE(tree->Fs().EnterFolder(tree->Path("")));
        const Files before = tree->Files();
        RecordingWindow window(Expand(stop.folder, root), "acta.pdf", &tree->Copies());
        // What the run before left on the window.
        window.log = {"Copiado: C:\\x\\1\\acta.pdf -> C:\\x\\1.pdf"};
        window.panels[0] = "OK: 7 | E: 1";
        window.panels[1] = "Copia finalizada";
        window.max = 6;
        window.position = 6;

        for (int press = 1; press <= 2; ++press) {
            SCOPED_TRACE("press " + std::to_string(press));
            window.calls.clear();
            try {
                RunCopy(window, tree->Fs(), &tree->Recorder());
                ADD_FAILURE() << "the run went on without a subfolder";
            } catch (const EInvalidOperation& e) {
                EXPECT_EQ(e.Message(), "Propiedad TProgressBar fuera de rango");
            }
            EXPECT_EQ(window.calls, kStopped);
            EXPECT_TRUE(window.log.empty());
            EXPECT_EQ(window.panels[0], "OK: 7 | E: 1");
            EXPECT_EQ(window.panels[1], "Iniciando copia");
            EXPECT_EQ(window.min, 0);
            EXPECT_EQ(window.max, 6);
            EXPECT_EQ(window.position, 6);
        }
        EXPECT_TRUE(tree->Copies().empty());
        EXPECT_EQ(tree->Files(), before);
    }
}

}  // namespace
