// Each row is one run: the tree it starts from, the two texts, and every call
// the run makes on the window, with the copies among them, in order. "@"
// stands for the root folder of the tree. Rows that need a failure only the
// in-memory file system can inject run there alone, and are named in the
// output where they are skipped.
#include "CopyRunTable.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ExpectedTexts.h"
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
    // Below the root: the entries the run removes.
    std::vector<std::string> gone = {};
    // In memory: every file outside the tree after the run, by its whole
    // path (a share's, another drive's).
    Files outside = {};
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
    Lines calls = {"panel 1: " + expected::kStarting, "repaint status", "clear log",  "min 0",
                   "max " + std::to_string(last),     "position 0",     "position 0", "repaint progress"};
    int copied = 0;
    for (int i = 0; i <= last; ++i) {
        const Subfolder& subfolder = subfolders[static_cast<std::size_t>(i)];
        if (i > 0) {
            calls.push_back("position " + std::to_string(i));
            calls.push_back("repaint progress");
        }
        calls.push_back("panel 1: " + expected::CopyingTo(subfolder.target));
        calls.push_back("repaint status");
        if (!subfolder.copy.empty()) calls.push_back("copy " + subfolder.copy);
        calls.push_back("log: " + subfolder.line);
        if (subfolder.line.rfind(expected::kCopiedPrefix, 0) == 0) ++copied;
    }
    calls.push_back("panel 0: " + expected::Counts(copied, last + 1 - copied));
    calls.push_back("panel 1: " + expected::kFinished);
    calls.push_back("repaint status");
    return calls;
}

Lines OneSubfolder(const std::string& target, const std::string& copy, const std::string& line) {
    return Subfolders({{target, copy, line}});
}

// A subfolder whose copy goes through, from `source` onto `target` as the
// texts name them and as the system is handed them.
Subfolder Copied(const std::string& source, const std::string& target) {
    return {target, source + " -> " + target + " = 0", expected::CopiedLine(source, target)};
}

// A subfolder whose copy fails with `code`, whose text for the log is `text`.
Subfolder Failed(const std::string& source, const std::string& target, std::uint32_t code, const std::string& text) {
    return {target, source + " -> " + target + " = " + std::to_string(code), expected::ErrorLine(source, target, text)};
}

// The copies of 2023 and 2024 of the tree Datos makes.
const Subfolder kCopied2023 = Copied("@\\datos\\2023\\acta.pdf", "@\\datos\\2023.pdf");
const Subfolder kCopied2024 = Copied("@\\datos\\2024\\acta.pdf", "@\\datos\\2024.pdf");
const Files kWritten2023And2024 = {{"datos\\2023.pdf", "pdf 2023"}, {"datos\\2024.pdf", "pdf 2024"}};

// datos\2023 and datos\2024, each holding acta.pdf.
void Datos(ContractTree& t) {
    t.File("datos\\2023\\acta.pdf", "pdf 2023");
    t.File("datos\\2024\\acta.pdf", "pdf 2024");
}

// A run's folder in datos, hidden as the run makes it, with its files: the
// hold file with the run's mark.
std::string RunFolder(int number) { return "datos\\" + std::string(kWorkFolderName) + std::to_string(number); }
void RunFolderWith(ContractTree& t, int number, const Files& files) {
    t.Folder(RunFolder(number), attr::kHidden);
    t.File(RunFolder(number) + "\\" + kHoldName, kHoldMark);
    for (const auto& [name, bytes] : files) t.File(RunFolder(number) + "\\" + name, bytes);
}

const Lines kStopped = {"panel 1: " + expected::kStarting, "repaint status", "clear log", "min 0", "max -1 refused"};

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
    {"every subfolder holds the file",
     [](ContractTree& t) {
         Datos(t);
         return true;
     },
     "@\\datos",
     "acta.pdf",
     Subfolders({kCopied2023, kCopied2024}),
     kWritten2023And2024,
     "@\\datos"},
    {"a folder text with its closing backslash: the same paths",
     [](ContractTree& t) {
         Datos(t);
         return true;
     },
     "@\\datos\\",
     "acta.pdf",
     Subfolders({kCopied2023, kCopied2024}),
     kWritten2023And2024,
     "@\\datos"},
    {"files named like temporaries beside a source and in the listed folder are left alone",
     [](ContractTree& t) {
         Datos(t);
         t.File("datos\\2023\\Quorvane copia sin terminar.tmp", "mio");
         t.File("datos\\2023\\1.tmp", "mio");
         t.File("datos\\1.tmp", "mio");
         return true;
     },
     "@\\datos",
     "acta.pdf",
     Subfolders({kCopied2023, kCopied2024}),
     kWritten2023And2024,
     "@\\datos"},
    // A stopped run's temporaries are no one's: the next run removes them.
    {"a stopped run's folder is removed before the copies, a user's file in another keeps that one",
     [](ContractTree& t) {
         Datos(t);
         RunFolderWith(t, 1, {{"1.tmp", "fragmento"}});
         RunFolderWith(t, 2, {{"3.tmp", "fragmento"}, {"mio.txt", "mio"}});
         return true;
     },
     "@\\datos",
     "acta.pdf",
     Subfolders({kCopied2023, kCopied2024}),
     kWritten2023And2024,
     "@\\datos",
     {RunFolder(1), RunFolder(1) + "\\1.tmp", RunFolder(1) + "\\" + kHoldName, RunFolder(2) + "\\3.tmp",
      RunFolder(2) + "\\" + kHoldName}},
    {"a live run's folder is left alone",
     [](ContractTree& t) {
         Datos(t);
         RunFolderWith(t, 1, {{"4.tmp", "de la otra"}});
         t.HoldOpen(RunFolder(1) + "\\" + kHoldName);
         return true;
     },
     "@\\datos",
     "acta.pdf",
     Subfolders({kCopied2023, kCopied2024}),
     kWritten2023And2024,
     "@\\datos"},
    // The texts of the file name, read by the rules of the program's paths.
    {"empty file name: the subfolder itself is source and target",
     [](ContractTree& t) {
         Datos(t);
         return true;
     },
     "@\\datos",
     "",
     Subfolders({{"@\\datos\\2023", "@\\datos\\2023 -> @\\datos\\2023 = 5",
                  expected::ErrorLine("@\\datos\\2023\\", "@\\datos\\2023", "Access denied")},
                 {"@\\datos\\2024", "@\\datos\\2024 -> @\\datos\\2024 = 5",
                  expected::ErrorLine("@\\datos\\2024\\", "@\\datos\\2024", "Access denied")}}),
     {},
     "@\\datos"},
    {"no dot: the target is the subfolder, never replaced",
     [](ContractTree& t) {
         Datos(t);
         t.File("datos\\2023\\leeme", "l");
         return true;
     },
     "@\\datos",
     "leeme",
     Subfolders({Failed("@\\datos\\2023\\leeme", "@\\datos\\2023", 5, "Access denied"),
                 Failed("@\\datos\\2024\\leeme", "@\\datos\\2024", 2, "File not found")}),
     {},
     "@\\datos"},
    {"dots only in a folder part",
     [](ContractTree& t) {
         Datos(t);
         t.File("datos\\2023\\docs.old\\leeme", "l");
         return true;
     },
     "@\\datos",
     "docs.old\\leeme",
     Subfolders({Failed("@\\datos\\2023\\docs.old\\leeme", "@\\datos\\2023", 5, "Access denied"),
                 Failed("@\\datos\\2024\\docs.old\\leeme", "@\\datos\\2024", 3, "Path not found")}),
     {},
     "@\\datos"},
    {"several dots: only the last counts",
     [](ContractTree& t) {
         Datos(t);
         t.File("datos\\2024\\informe.final.pdf", "inf");
         return true;
     },
     "@\\datos",
     "informe.final.pdf",
     Subfolders({Failed("@\\datos\\2023\\informe.final.pdf", "@\\datos\\2023.pdf", 2, "File not found"),
                 Copied("@\\datos\\2024\\informe.final.pdf", "@\\datos\\2024.pdf")}),
     {{"datos\\2024.pdf", "inf"}},
     "@\\datos"},
    {"a folder part: the target still lies beside the subfolder",
     [](ContractTree& t) {
         Datos(t);
         t.File("datos\\2023\\docs\\acta.pdf", "docs");
         return true;
     },
     "@\\datos",
     "docs\\acta.pdf",
     Subfolders({Copied("@\\datos\\2023\\docs\\acta.pdf", "@\\datos\\2023.pdf"),
                 Failed("@\\datos\\2024\\docs\\acta.pdf", "@\\datos\\2024.pdf", 3, "Path not found")}),
     {{"datos\\2023.pdf", "docs"}},
     "@\\datos"},
    {"a name with only a leading dot is its own extension",
     [](ContractTree& t) {
         Datos(t);
         t.File("datos\\2023\\.config", "cfg");
         return true;
     },
     "@\\datos",
     ".config",
     Subfolders({Copied("@\\datos\\2023\\.config", "@\\datos\\2023.config"),
                 Failed("@\\datos\\2024\\.config", "@\\datos\\2024.config", 2, "File not found")}),
     {{"datos\\2023.config", "cfg"}},
     "@\\datos"},
    {"a source that is a folder",
     [](ContractTree& t) {
         Datos(t);
         t.Folder("datos\\2023\\sub.pdf");
         return true;
     },
     "@\\datos",
     "sub.pdf",
     Subfolders({Failed("@\\datos\\2023\\sub.pdf", "@\\datos\\2023.pdf", 5, "Access denied"),
                 Failed("@\\datos\\2024\\sub.pdf", "@\\datos\\2024.pdf", 2, "File not found")}),
     {},
     "@\\datos"},
    // The system's texts as the log shows them.
    {"an error text trimmed of its closing stops, blanks and controls",
     [](ContractTree& t) {
         MemFileSystem* mem = MemOf(t);
         if (mem == nullptr) return false;  // the system's own texts on real files
         Datos(t);
         t.Folder("datos\\2022");
         mem->SetErrorText(2, "No. 2: no existe . . .\r\n\t ");
         return true;
     },
     "@\\datos",
     "acta.pdf",
     Subfolders({Failed("@\\datos\\2022\\acta.pdf", "@\\datos\\2022.pdf", 2, "No. 2: no existe"), kCopied2023,
                 kCopied2024}),
     kWritten2023And2024,
     "@\\datos"},
    {"an error text of stops and line breaks only",
     [](ContractTree& t) {
         MemFileSystem* mem = MemOf(t);
         if (mem == nullptr) return false;
         Datos(t);
         t.Folder("datos\\2022");
         mem->SetErrorText(2, ".\r\n");
         return true;
     },
     "@\\datos",
     "acta.pdf",
     Subfolders({Failed("@\\datos\\2022\\acta.pdf", "@\\datos\\2022.pdf", 2, ""), kCopied2023, kCopied2024}),
     kWritten2023And2024,
     "@\\datos"},
    // The subfolders the listing gives, in its order.
    {"case-only duplicate subfolders: one copy, from the one enumerated first",
     [](ContractTree& t) {
         // Made by the plain paths, which the model stores as given; Wine
         // makes no second name of another letter case.
         MemFileSystem* mem = MemOf(t);
         if (mem == nullptr) return false;
         Datos(t);
         mem->AddFile(t.Path("datos\\Alfa\\acta.pdf"), "Alfa");
         mem->AddFolder(t.Path("datos\\alfa"));
         mem->AddFile(t.Path("datos\\alfa\\acta.pdf"), "alfa");
         return true;
     },
     "@\\datos",
     "acta.pdf",
     Subfolders({kCopied2023, kCopied2024, Copied("@\\datos\\Alfa\\acta.pdf", "@\\datos\\Alfa.pdf")}),
     {{"datos\\2023.pdf", "pdf 2023"}, {"datos\\2024.pdf", "pdf 2024"}, {"datos\\Alfa.pdf", "Alfa"}},
     "@\\datos"},
    {"hidden and system subfolders are left out",
     [](ContractTree& t) {
         Datos(t);
         t.Folder("datos\\oculta", attr::kHidden);
         t.File("datos\\oculta\\acta.pdf", "h");
         t.Folder("datos\\sistema", attr::kSystem);
         t.File("datos\\sistema\\acta.pdf", "s");
         return true;
     },
     "@\\datos",
     "acta.pdf",
     Subfolders({kCopied2023, kCopied2024}),
     kWritten2023And2024,
     "@\\datos"},
    {"the order: 10 before 9, digits before letters, letter case ignored",
     [](ContractTree& t) {
         for (const char* name : {"gamma", "9", "Beta", "10", "alfa"}) t.File(std::string("d\\") + name + "\\a.txt", name);
         return true;
     },
     "@\\d",
     "a.txt",
     Subfolders({Copied("@\\d\\10\\a.txt", "@\\d\\10.txt"), Copied("@\\d\\9\\a.txt", "@\\d\\9.txt"),
                 Copied("@\\d\\alfa\\a.txt", "@\\d\\alfa.txt"), Copied("@\\d\\Beta\\a.txt", "@\\d\\Beta.txt"),
                 Copied("@\\d\\gamma\\a.txt", "@\\d\\gamma.txt")}),
     {{"d\\10.txt", "10"}, {"d\\9.txt", "9"}, {"d\\alfa.txt", "alfa"}, {"d\\Beta.txt", "Beta"}, {"d\\gamma.txt", "gamma"}},
     "@\\d"},
    // Folders that lie outside the tree: only the in-memory file system
    // serves them.
    {"a folder on a share",
     [](ContractTree& t) {
         MemFileSystem* mem = MemOf(t);
         if (mem == nullptr) return false;
         mem->AddFile("\\\\srv\\share\\casos\\c1\\acta.pdf", "c1");
         mem->AddFolder("\\\\srv\\share\\casos\\c2");
         return true;
     },
     "\\\\srv\\share\\casos",
     "acta.pdf",
     Subfolders({Copied("\\\\srv\\share\\casos\\c1\\acta.pdf", "\\\\srv\\share\\casos\\c1.pdf"),
                 Failed("\\\\srv\\share\\casos\\c2\\acta.pdf", "\\\\srv\\share\\casos\\c2.pdf", 2, "File not found")}),
     {},
     "\\\\srv\\share\\casos",
     {},
     {{"\\\\srv\\share\\casos\\c1\\acta.pdf", "c1"}, {"\\\\srv\\share\\casos\\c1.pdf", "c1"}}},
    {"a share's root",
     [](ContractTree& t) {
         MemFileSystem* mem = MemOf(t);
         if (mem == nullptr) return false;
         mem->AddFile("\\\\srv\\share\\c1\\acta.pdf", "c1");
         return true;
     },
     "\\\\srv\\share",
     "acta.pdf",
     Subfolders({Copied("\\\\srv\\share\\c1\\acta.pdf", "\\\\srv\\share\\c1.pdf")}),
     {},
     "\\\\srv\\share\\",
     {},
     {{"\\\\srv\\share\\c1\\acta.pdf", "c1"}, {"\\\\srv\\share\\c1.pdf", "c1"}}},
    {"a drive's root",
     [](ContractTree& t) {
         MemFileSystem* mem = MemOf(t);
         if (mem == nullptr) return false;
         mem->AddFile("D:\\c1\\acta.pdf", "c1");
         return true;
     },
     "D:\\",
     "acta.pdf",
     Subfolders({Copied("D:\\c1\\acta.pdf", "D:\\c1.pdf")}),
     {},
     "D:\\",
     {},
     {{"D:\\c1\\acta.pdf", "c1"}, {"D:\\c1.pdf", "c1"}}},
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

// The attributes of each entry of `files` (below the tree's root).
std::map<std::string, std::uint32_t> AttributesOf(ContractTree& tree, const Files& files) {
    std::map<std::string, std::uint32_t> attributes;
    for (const auto& [path, contents] : files) {
        std::uint32_t bits = 0;
        if (tree.Fs().Attributes(ExtendedLength(tree.Path(path)), bits)) attributes[path] = bits;
    }
    return attributes;
}

// The files of the in-memory file system that lie outside the tree's root.
Files FilesOutside(MemFileSystem& mem, const std::string& root) {
    Files outside;
    for (const auto& [path, contents] : mem.Files()) {
        if (path.rfind(root + "\\", 0) != 0) outside[path] = contents;
    }
    return outside;
}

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
        const std::map<std::string, std::uint32_t> attributes = AttributesOf(*tree, before);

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
        EXPECT_EQ(window.panels[1], expected::kFinished);
        EXPECT_EQ(tree->Fs().CurrentFolder(), Expand(run.after, root))
            << "the listing leaves the current directory at the listed folder";
        Files after = before;
        for (const std::string& path : run.gone) {
            EXPECT_EQ(after.erase(path), 1u) << "set up: " << path;
        }
        for (const auto& [path, contents] : run.written) after[path] = contents;
        EXPECT_EQ(tree->Files(), after);
        if (MemFileSystem* mem = MemOf(*tree)) {
            EXPECT_EQ(FilesOutside(*mem, root), run.outside);
        }
        // What no copy wrote keeps its attributes; a replaced hidden or
        // system file keeps that bit.
        for (const auto& [path, now] : AttributesOf(*tree, after)) {
            const auto was = attributes.find(path);
            if (was == attributes.end()) continue;
            const std::uint32_t kept = run.written.count(path) == 0 ? ~0u : attr::kHidden | attr::kSystem;
            EXPECT_EQ(now & kept, was->second & kept) << path;
        }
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
        window.panels[0] = expected::Counts(7, 1);
        window.panels[1] = expected::kFinished;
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
            EXPECT_EQ(window.panels[0], expected::Counts(7, 1));
            EXPECT_EQ(window.panels[1], expected::kStarting);
            EXPECT_EQ(window.min, 0);
            EXPECT_EQ(window.max, 6);
            EXPECT_EQ(window.position, 6);
        }
        EXPECT_TRUE(tree->Copies().empty());
        EXPECT_EQ(tree->Files(), before);
    }
}

}  // namespace
