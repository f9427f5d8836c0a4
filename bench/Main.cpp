// Benchmark of the copy run beside its peers, on trees that scripts/bench.sh
// generates: the whole run through the real main window of Quorvane.exe, the
// same through a minimal window program that copies in place with CopyFileA
// (quorvane_peer.exe), the run with a window that does nothing, a bare
// CopyFileA loop over the same names, a bare loop of what the run does to the
// files (a copy to a temporary in a folder of its own, then a rename onto the
// target), a cmd "for /d" loop, the listing beside a bare enumeration, and each step of a replace on
// its own. Prints one table of medians and ratios.
//
//   quorvane_bench --exe Z:\...\Quorvane.exe --root Z:\tmp\quorvane-bench
//                  [--peer Z:\...\quorvane_peer.exe] [--reps 5]
//                  [--linux Z:\...\linux.txt]
//                  [--cases present,list,absent,long,big,probe,parts,huge,growth]
//   quorvane_bench --trees [--reps 5] [--cases ...]
//   quorvane_bench --root Z:\tmp\quorvane-bench --first-run a3000 [--ordinary]
//   quorvane_bench --exe A.exe --versus B.exe --root Z:\tmp\quorvane-bench --cases versus [--reps 5]
//                  (both builds over 1,000 and 10,000 subfolders, targets present and absent)
//
// With --trees it lists the trees that the chosen cases run on instead, one
// line per case: KEY FOLDER SUBFOLDERS TARGETS FILE_BYTES CP_REPS. From that
// list scripts/bench.sh makes the trees and times its Linux cp loop over a
// tree CP_REPS times, as sample "cp/KEY".
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Peers.h"
#include "Probe.h"
#include "Samples.h"
#include "WindowRun.h"

using namespace bench;

namespace {

// A folder tree under --root: `subfolders` subfolders with kFileName in each,
// of `fileBytes` random bytes or (0) a 4 KiB text, and, when `targets`, the
// target beside each, so that every copy replaces.
struct Tree {
    const char* folder;
    // Part of the sample keys, as in "present/1000", and the number of names that the listing of
    // the tree has to give.
    int subfolders;
    bool targets;
    long long fileBytes;
};

// Several cases share these trees: the one of 100,000 serves list, parts, huge and long. A case
// that uses one must leave its targets in place for the next.
const Tree kPresent1000{"p1000", 1000, true, 0};
const Tree kPresent10000{"p10000", 10000, true, 0};
const Tree kPresent100000{"p100000", 100000, true, 0};
// The absent trees are apart from the others because AbsentCase deletes the targets in them.
const Tree kAbsent1000{"a1000", 1000, false, 0};
const Tree kAbsent3000{"a3000", 3000, false, 0};
// Four files of 104,857,600 bytes, so a pass over the tree copies 400 MiB.
const Tree kBig{"big", 4, true, 100LL * 1024 * 1024};

struct Options {
    bool listTrees = false;
    std::string exe;
    // --versus: another build of the program, whose whole run through the
    // window the "versus" case times beside --exe's.
    std::string versus;
    std::string peer;
    std::string root;
    std::string linuxResults;
    std::string cases = "present,list,absent,long,big,probe,parts,huge,growth,reads";
    // --first-run KEY: one first run over the tree of that key (a3000), with
    // the Linux form unless --ordinary.
    std::string firstRun;
    bool ordinary = false;
    int reps = 5;
    // The commas put around both strings make whole names match: "present,list" becomes
    // ",present,list,", which holds ",list," but not ",lis,". Nothing is trimmed, so the names
    // must be joined by commas without spaces.
    bool Has(const std::string& c) const { return ("," + cases + ",").find("," + c + ",") != std::string::npos; }
    // Usable only once root is set, so the cases call it after Listed has returned false.
    std::string Folder(const Tree& tree) const { return root + "\\" + tree.folder; }
};

// With --trees a case prints its line of the list and does not run.
bool Listed(const Options& o, const std::string& key, const Tree& tree, int cpReps) {
    // A false return sends the caller on to the real run; on true it must return before it touches
    // the tree, which may not exist yet.
    if (!o.listTrees) return false;
    // With 5 repetitions the first present tree gives "present/1000 p1000 1000 1 0 5". The key
    // comes back from the script as "cp/present/1000", the name under which PrintRunTable looks
    // for it. A last field of 0 asks for no cp loop.
    std::printf("%s %s %d %d %lld %d\n", key.c_str(), tree.folder, tree.subfolders, tree.targets ? 1 : 0,
                tree.fileBytes, cpReps);
    return true;
}

// Without --exe the runs through the window are left out.
void WindowCase(const Options& o, const std::string& key, const std::string& folder, std::size_t n) {
    if (o.exe.empty()) return;
    // The run is checked against the n names expected in the folder before its samples are
    // recorded under the key.
    const WindowRun run = TimeWindowRun(o.exe, folder);
    CheckWindowRun(run, n, folder);
    RecordWindowRun(key, run);
    // rfind from position 0 can match only at the start, so this is a prefix test. The line count
    // is kept for the long run alone, the one for which PrintRunTable prints it.
    if (key.rfind("long/", 0) == 0) Record(key + "/lines", static_cast<double>(run.lines));
}

// The same run through the minimal window program, timed and checked the
// same way; left out without --peer.
void PeerCase(const Options& o, const std::string& key, const std::string& folder, std::size_t n) {
    if (o.peer.empty()) return;
    const WindowRun run = TimeWindowRun(o.peer, folder);
    CheckWindowRun(run, n, folder + " (peer)");
    Record(key + "/peer", run.seconds);
    // Against the real window's run just before it, in the same round.
    if (Has(key + "/window")) Record(key + "/window-per-peer", Last(key + "/window") / run.seconds);
}

void PresentCase(const Options& o, const Tree& tree) {
    const int n = tree.subfolders;
    const std::string key = "present/" + std::to_string(n);
    if (Listed(o, key, tree, o.reps)) return;
    const std::string folder = o.Folder(tree);
    const NameList names = Names(folder);
    if (names.size() != static_cast<std::size_t>(n)) Fail(folder + " lists " + std::to_string(names.size()));
    TimeBareLoop(folder, names);  // every target exists and the cache is warm
    for (int r = 0; r < o.reps; ++r) {
        WindowCase(o, key, folder, names.size());
        PeerCase(o, key, folder, names.size());
        Record(key + "/null", TimeNullRun(folder));
        Record(key + "/bare", TimeBareLoop(folder, names));
        Record(key + "/temporary", TimeTemporaryLoop(folder, names, true));
        Record(key + "/exact", TimeExactTemporaryLoop(folder, names, false));
        Record(key + "/identified", TimeExactTemporaryLoop(folder, names, true));
        Record(key + "/cmd", TimeCmdLoop(o.root + "\\loop.bat", folder));
        std::fprintf(stderr,
                     "bench: %s rep %d: window %.2f s peer %.2f s null %.2f s bare %.2f s temporary %.2f s (exact "
                     "paths %.2f s, with the look at the target %.2f s) cmd %.2f s\n",
                     key.c_str(), r + 1, Last(key + "/window"), Last(key + "/peer"), Last(key + "/null"),
                     Last(key + "/bare"), Last(key + "/temporary"), Last(key + "/exact"), Last(key + "/identified"),
                     Last(key + "/cmd"));
    }
}

// Times copies that create their target. Each timed run leaves the targets behind, so they are
// deleted again before the next one; without that the later runs would measure replacing.
void AbsentCase(const Options& o, const Tree& tree, int reps) {
    const int n = tree.subfolders;
    const std::string key = "absent/" + std::to_string(n);
    if (Listed(o, key, tree, reps)) return;
    const std::string folder = o.Folder(tree);
    const NameList names = Names(folder);
    if (names.size() != static_cast<std::size_t>(n)) Fail(folder + " lists " + std::to_string(names.size()));
    for (int r = 0; r < reps; ++r) {
        // Deleting stands outside the timed calls, so its cost enters no sample.
        DeleteTargets(folder, names);
        WindowCase(o, key, folder, names.size());
        DeleteTargets(folder, names);
        Record(key + "/null", TimeNullRun(folder));
        DeleteTargets(folder, names);
        Record(key + "/bare", TimeBareLoop(folder, names));
        DeleteTargets(folder, names);
        // With false the rename may not replace, so a target that was left over would show up as a
        // failed copy instead of passing unnoticed.
        Record(key + "/temporary", TimeTemporaryLoop(folder, names, false));
        std::fprintf(stderr, "bench: %s rep %d: window %.2f s null %.2f s bare %.2f s temporary %.2f s\n", key.c_str(),
                     r + 1, Last(key + "/window"), Last(key + "/null"), Last(key + "/bare"), Last(key + "/temporary"));
    }
    // Gives the tree back without targets, the state in which it is declared above.
    DeleteTargets(folder, names);
}

// Sets the run's own listing of subfolders against a plain FindFirstFileA loop over the same
// folder. Neither copies anything, so the tree stays as it was.
void ListCase(const Options& o, const Tree& tree, int reps) {
    const int n = tree.subfolders;
    const std::string key = "list/" + std::to_string(n);
    if (Listed(o, key, tree, 0)) return;
    const std::string folder = o.Folder(tree);
    for (int r = 0; r < reps; ++r) {
        // Filled in by the two timing calls; started anew in each repetition.
        std::size_t listed = 0;
        std::size_t enumerated = 0;
        Record(key + "/listing", TimeListing(folder, listed));
        Record(key + "/enum", TimeEnumeration(folder, enumerated));
        // Both ways must find the n subfolders, or the two times would stand for different amounts
        // of work.
        if (listed != static_cast<std::size_t>(n) || enumerated != listed) Fail(folder + ": the counts differ");
    }
}

// Two builds of the program (--exe, --versus), each run through the window
// over the tree with every target present (a repeated run) and with every
// target removed before each run (a first run, which makes them again),
// alternating run by run (ABAB) so that the machine's drift falls on both
// alike.
const char* const kVersusRuns[] = {"repeated", "first"};

void VersusCase(const Options& o, const Tree& tree) {
    const std::string key = "versus/" + std::to_string(tree.subfolders);
    if (Listed(o, key, tree, 0)) return;
    if (o.exe.empty() || o.versus.empty()) Fail("the versus case needs --exe and --versus");
    const std::string folder = o.Folder(tree);
    const std::size_t n = static_cast<std::size_t>(tree.subfolders);
    const NameList names = Names(folder);
    if (names.size() != n) Fail(folder + " lists " + std::to_string(names.size()));
    TimeBareLoop(folder, names);  // every target exists and the cache is warm
    for (int r = 0; r < o.reps; ++r) {
        for (const std::string run : kVersusRuns) {
            const std::string runKey = key + "/" + run;
            for (const auto& [variant, exe] : {std::pair{"exe", &o.exe}, std::pair{"versus", &o.versus}}) {
                if (run == "first") DeleteTargets(folder, names);
                const WindowRun timed = TimeWindowRun(*exe, folder);
                CheckWindowRun(timed, n, folder);
                Record(runKey + "/" + variant, timed.seconds);
            }
            Record(runKey + "/ratio", Last(runKey + "/exe") / Last(runKey + "/versus"));
            std::fprintf(stderr, "bench: %s round %d: exe %.2f s versus %.2f s, ratio %.3f\n", runKey.c_str(), r + 1,
                         Last(runKey + "/exe"), Last(runKey + "/versus"), Last(runKey + "/ratio"));
        }
    }
}

void PrintVersusTable(const Options& o) {
    std::printf("\nWhole run through the window, --exe against --versus, %d rounds ABAB, medians in seconds\n\n",
                o.reps);
    const std::vector<int> w = {22, 9, 9, 12, 16};
    PrintRow({"run", "--exe", "--versus", "exe/versus", "rounds' ratios"}, w);
    PrintRow({"---------------------:", "--------:", "--------:", "-----------:", "---------------:"}, w);
    for (const Tree* tree : {&kPresent1000, &kPresent10000}) {
        for (const std::string run : kVersusRuns) {
            const std::string key = "versus/" + std::to_string(tree->subfolders) + "/" + run;
            if (!Has(key + "/exe")) continue;
            char ratios[32];
            std::snprintf(ratios, sizeof ratios, "%.3f", Median(key + "/ratio"));
            PrintRow({std::to_string(tree->subfolders) + (run == "first" ? " first run" : " repeated run"),
                      Seconds(Median(key + "/exe")), Seconds(Median(key + "/versus")),
                      Ratio(Median(key + "/exe"), Median(key + "/versus")), ratios},
                     w);
        }
    }
}

// The runs without a window at 100,000 subfolders, interleaved, fewer times
// (each takes a minute or more).
void HugeCase(const Options& o, const Tree& tree, int reps) {
    const std::string key = "huge/" + std::to_string(tree.subfolders);
    // No cp loop is asked for here, so the row of this case has no Linux time.
    if (Listed(o, key, tree, 0)) return;
    const std::string folder = o.Folder(tree);
    const NameList names = Names(folder);
    if (names.size() != static_cast<std::size_t>(tree.subfolders))
        Fail(folder + " lists " + std::to_string(names.size()));
    // An unrecorded pass, as in PresentCase, so that the first recorded run does not pay for a
    // cold cache alone.
    TimeBareLoop(folder, names);
    for (int r = 0; r < reps; ++r) {
        Record(key + "/null", TimeNullRun(folder));
        Record(key + "/bare", TimeBareLoop(folder, names));
        Record(key + "/temporary", TimeTemporaryLoop(folder, names, true));
        // The loop with exact paths and the look at each target. Its time goes to the progress
        // line and not to the tables.
        Record(key + "/identified", TimeExactTemporaryLoop(folder, names, true));
        std::fprintf(stderr,
                     "bench: %s rep %d: null %.2f s bare %.2f s temporary %.2f s, with the look at the target %.2f s\n",
                     key.c_str(), r + 1, Last(key + "/null"), Last(key + "/bare"), Last(key + "/temporary"),
                     Last(key + "/identified"));
    }
}

// How the cost of a run per subfolder grows with the folder: a first run
// (every target absent) at 10,000 and 100,000 subfolders and a repeated one
// at 10,000, each with Wine's Linux form of paths and without it, beside the
// bare CopyFileA loop and Wine's cmd loop on a first run, all interleaved
// round by round. The trees are the present ones, whose targets are removed
// before each first run and stand again after it.
constexpr double kLongestCase = 600;  // seconds: a case estimated longer is skipped
constexpr double kOnceOnly = 100;     // seconds: a case that took longer is measured once

struct GrowthVariant {
    const char* key;  // growth/RUN/SUBFOLDERS/VARIANT
    bool first;       // the targets are removed before it
    const Tree* tree;
    // For a variant too slow to run: the variant at 10,000 subfolders whose
    // time, a hundred times, estimates this one's at 100,000.
    const char* estimatedFrom;
    double (*run)(const std::string& folder, const NameList& names);
};

const GrowthVariant kGrowth[] = {
    {"growth/first/10000/form", true, &kPresent10000, nullptr,
     [](const std::string& f, const NameList&) { return TimeNullRun(f, true); }},
    {"growth/first/10000/ordinary", true, &kPresent10000, nullptr,
     [](const std::string& f, const NameList&) { return TimeNullRun(f, false); }},
    {"growth/repeated/10000/form", false, &kPresent10000, nullptr,
     [](const std::string& f, const NameList&) { return TimeNullRun(f, true); }},
    {"growth/repeated/10000/ordinary", false, &kPresent10000, nullptr,
     [](const std::string& f, const NameList&) { return TimeNullRun(f, false); }},
    {"growth/first/10000/bare", true, &kPresent10000, nullptr,
     [](const std::string& f, const NameList& n) { return TimeBareLoop(f, n); }},
    {"growth/first/10000/cmd", true, &kPresent10000, nullptr,
     [](const std::string& f, const NameList&) { return TimeCmdLoop(f.substr(0, f.rfind('\\')) + "\\loop.bat", f); }},
    {"growth/first/100000/form", true, &kPresent100000, nullptr,
     [](const std::string& f, const NameList&) { return TimeNullRun(f, true); }},
    {"growth/first/100000/ordinary", true, &kPresent100000, "growth/first/10000/ordinary", nullptr},
    {"growth/first/100000/bare", true, &kPresent100000, "growth/first/10000/bare", nullptr},
    {"growth/first/100000/cmd", true, &kPresent100000, "growth/first/10000/cmd", nullptr},
};

void GrowthCase(const Options& o, int reps) {
    const bool listed = Listed(o, "growth/10000", kPresent10000, 0);
    if (Listed(o, "growth/100000", kPresent100000, 0) || listed) return;
    std::map<const Tree*, NameList> names;
    for (const Tree* tree : {&kPresent10000, &kPresent100000}) {
        names[tree] = Names(o.Folder(*tree));
        if (names[tree].size() != static_cast<std::size_t>(tree->subfolders))
            Fail(o.Folder(*tree) + " lists " + std::to_string(names[tree].size()));
    }
    for (int r = 0; r < reps; ++r) {
        for (const GrowthVariant& v : kGrowth) {
            if (v.estimatedFrom != nullptr) {
                // Every name made there costs a read of the whole folder:
                // ten times the names, each ten times as dear.
                const double estimate = 100 * Median(v.estimatedFrom);
                if (r == 0)
                    std::fprintf(stderr, "bench: %s skipped: estimated %.0f s (100 times %s), over %.0f s\n", v.key,
                                 estimate, v.estimatedFrom, kLongestCase);
                Record(std::string(v.key) + "/estimate", estimate);
                continue;
            }
            if (r > 0 && Median(v.key) > kOnceOnly) continue;
            const std::string folder = o.Folder(*v.tree);
            if (v.first) DeleteTargets(folder, names[v.tree]);
            const double seconds = v.run(folder, names[v.tree]);
            Record(v.key, seconds);
            std::fprintf(stderr, "bench: %s round %d: %.2f s, %.3f ms per subfolder\n", v.key, r + 1, seconds,
                         seconds * 1000 / v.tree->subfolders);
        }
    }
}

// One first run with or without the Linux form, for a count of the system
// calls it makes (scripts/bench.sh --cases reads runs it under strace, once
// it has removed the targets from Linux: a removal of a name that is not
// there would read the folder too).
void FirstRunOnce(const Options& o, const Tree& tree, bool winePaths) {
    const std::string folder = o.Folder(tree);
    const NameList names = Names(folder);
    std::printf("first run over %zu subfolders %s the Linux form: %.2f s\n", names.size(),
                winePaths ? "with" : "without", TimeNullRun(folder, winePaths));
}

// Each step of a replace on its own, per copy, at the tree's size.
void PartsCase(const Options& o, const Tree& tree, int reps) {
    const std::string key = "parts/" + std::to_string(tree.subfolders);
    if (Listed(o, key, tree, 0)) return;
    const std::string folder = o.Folder(tree);
    const NameList names = Names(folder);
    for (int r = 0; r < reps; ++r) {
        TimeRunCalls(key + "/calls", folder);
        TimeParts(key, folder, names);
        // And a first run, which makes the targets again.
        DeleteTargets(folder, names);
        TimeRunCalls(key + "/first-calls", folder);
        std::fprintf(stderr,
                     "bench: %s rep %d: identify %.1f us, temporary %.1f us, rename %.1f us, in place %.1f us; "
                     "open %.1f, standard information %.1f, final path %.1f, security %.1f, times %.1f, close %.1f "
                     "us; rename: open %.1f, time %.1f, rename %.1f, close %.1f us\n",
                     key.c_str(), r + 1, Last(key + "/identify"), Last(key + "/temporary"), Last(key + "/rename"),
                     Last(key + "/inplace"), Last(key + "/open"), Last(key + "/standard"), Last(key + "/finalpath"),
                     Last(key + "/security"), Last(key + "/times"), Last(key + "/close"), Last(key + "/rename-open"),
                     Last(key + "/rename-time"), Last(key + "/rename-call"), Last(key + "/rename-close"));
    }
}

// One window run and one bare loop, whatever --reps says. No pass goes before them to warm the
// cache.
void LongCase(const Options& o, const Tree& tree) {
    const std::string key = "long/" + std::to_string(tree.subfolders);
    if (Listed(o, key, tree, 0)) return;
    const std::string folder = o.Folder(tree);
    const NameList names = Names(folder);
    WindowCase(o, key, folder, names.size());
    Record(key + "/bare", TimeBareLoop(folder, names));
    // Samples are stored as doubles, so the line count prints with %.0f. The peak is in bytes, and
    // 1,048,576 of them make a MiB.
    std::fprintf(stderr, "bench: %s: window %.1f s, %.0f lines, peak +%.1f MiB\n", key.c_str(), Last(key + "/window"),
                 Last(key + "/lines"), Last(key + "/peakws") / 1048576.0);
}

// Probe records its own samples. PrintBigAndProbe reads them under "probe/10000/", so the tree
// given here has to be the one of 10,000.
void ProbeCase(const Options& o, const Tree& tree) {
    if (Listed(o, "probe/" + std::to_string(tree.subfolders), tree, 0)) return;
    Probe(o.Folder(tree), tree.subfolders);
}

void BigCase(const Options& o, const Tree& tree) {
    // The cap of 3 applies to the cp loop as well as to the loop below, so both sides get the same
    // number of repetitions. The key is plain "big", without a count.
    if (Listed(o, "big", tree, std::min(o.reps, 3))) return;
    const std::string folder = o.Folder(tree);
    const NameList names = Names(folder);
    if (names.empty()) Fail(folder + " has no subfolder");
    // The sizes are read from the sources instead of taken from the Tree, so the rates printed
    // later rest on what is really on disk. The high half counts units of 2^32 bytes; summing in a
    // double leaves room for totals beyond 32 bits.
    double bytes = 0;
    for (const std::string& name : names) {
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (GetFileAttributesExA((folder + "\\" + name + "\\" + kFileName).c_str(), GetFileExInfoStandard, &data))
            bytes += static_cast<double>(data.nFileSizeHigh) * 4294967296.0 + data.nFileSizeLow;
    }
    Record("big/bytes", bytes);
    // An unrecorded pass, so that the recorded ones start with the sources read and the targets
    // present.
    TimeBareLoop(folder, names);
    for (int r = 0; r < std::min(o.reps, 3); ++r) {
        WindowCase(o, "big", folder, names.size());
        Record("big/bare", TimeBareLoop(folder, names));
    }
}

// Takes pairs of key and number, such as "cp/present/1000 1.25", separated by any white space, and
// stops at the first pair that does not parse. A key may occur several times, once per repetition.
void ReadLinuxResults(const Options& o) {
    if (o.linuxResults.empty()) return;
    std::ifstream in(o.linuxResults);
    std::string key;
    double value;
    while (in >> key >> value) Record(key, value);
}

void PrintRunTable(const Options& o) {
    std::printf("\nQuorvane benchmark, medians of %d repetitions (1 for the long run), seconds\n\n", o.reps);
    const std::vector<std::string> head = {"case",  "1 window",   "1p peer", "2 null",  "3 CopyFileA", "3t tmp+ren",
                                           "4 cmd", "cp (Linux)", "1/1p",    "1/3",     "2/3",         "2/3t",
                                           "3t/3",  "4/1",        "4/3",     "peak MiB"};
    const std::vector<int> w = {18, 9, 8, 8, 11, 10, 8, 10, 5, 5, 5, 5, 5, 5, 5, 8};
    PrintRow(head, w);
    std::vector<std::string> rule;
    for (int width : w) rule.push_back(std::string(static_cast<std::size_t>(width - 1), '-') + ":");
    PrintRow(rule, w);
    auto runRow = [&](const std::string& label, const std::string& key) {
        if (!Has(key + "/window") && !Has(key + "/bare")) return;
        const double win = Median(key + "/window"), peer = Median(key + "/peer"), nul = Median(key + "/null"),
                     bare = Median(key + "/bare"), temporary = Median(key + "/temporary"), cmd = Median(key + "/cmd"),
                     cp = Median("cp/" + key);
        const double peak = std::max(Median(key + "/peakws"), Median(key + "/peakpf"));
        PrintRow({label, Seconds(win), Seconds(peer), Seconds(nul), Seconds(bare), Seconds(temporary), Seconds(cmd),
                  Seconds(cp), Ratio(win, peer), Ratio(win, bare), Ratio(nul, bare), Ratio(nul, temporary),
                  Ratio(temporary, bare), Ratio(cmd, win), Ratio(cmd, bare), Mib(peak)},
                 w);
    };
    for (int n : {1000, 10000}) runRow(std::to_string(n) + " present", "present/" + std::to_string(n));
    for (int n : {1000, 3000}) runRow(std::to_string(n) + " absent", "absent/" + std::to_string(n));
    runRow("100000 present", "huge/100000");
    runRow("100000 long run", "long/100000");

    for (int n : {1000, 10000}) {
        const std::string key = "present/" + std::to_string(n);
        if (!Has(key + "/window-per-peer")) continue;
        std::printf("\nwindow / peer at %d present: %s (ratio of the medians), %.2f (median of the rounds' ratios)", n,
                    Ratio(Median(key + "/window"), Median(key + "/peer")).c_str(), Median(key + "/window-per-peer"));
    }
    if (Has("present/1000/window-per-peer") || Has("present/10000/window-per-peer")) std::printf("\n");
    const double w1 = Median("present/1000/window"), w10 = Median("present/10000/window");
    const double n1 = Median("present/1000/null"), n10 = Median("present/10000/null");
    if (w1 > 0 && w10 > 0)
        std::printf("\nGrowth 1,000 -> 10,000 subfolders: window run %sx, null-window run %sx\n",
                    Ratio(w10, w1).c_str(), Ratio(n10, n1).c_str());
    if (Has("long/100000/lines"))
        std::printf(
            "Long run: %.0f log lines; peak working set +%s MiB, peak private bytes +%s MiB beyond the idle %s MiB\n",
            Median("long/100000/lines"), Mib(Median("long/100000/peakws")).c_str(),
            Mib(Median("long/100000/peakpf")).c_str(), Mib(Median("long/100000/idle")).c_str());
}

void PrintGrowthTable() {
    if (!Has("growth/first/10000/form")) return;
    std::printf("\nGrowth: seconds (ms per subfolder), medians; runs without a window\n\n");
    const std::vector<int> w = {20, 18, 18, 18, 18};
    PrintRow({"run", "Linux form", "without it", "CopyFileA loop", "cmd loop"}, w);
    PrintRow({"-------------------:", "-----------------:", "-----------------:", "-----------------:",
              "-----------------:"},
             w);
    const auto cell = [](const std::string& key, int n) {
        char text[64];
        if (Has(key)) {
            std::snprintf(text, sizeof text, "%s (%.2f)", Seconds(Median(key)).c_str(), Median(key) * 1000 / n);
        } else if (Has(key + "/estimate")) {
            std::snprintf(text, sizeof text, "skipped, ~%.0f", Median(key + "/estimate"));
        } else {
            return std::string();
        }
        return std::string(text);
    };
    for (const auto& [run, n] : {std::pair{"first", 10000}, std::pair{"repeated", 10000}, std::pair{"first", 100000}}) {
        const std::string key = std::string("growth/") + run + "/" + std::to_string(n) + "/";
        PrintRow({std::string(run) + " " + std::to_string(n), cell(key + "form", n), cell(key + "ordinary", n),
                  cell(key + "bare", n), cell(key + "cmd", n)},
                 w);
    }
    const double first100k = Median("growth/first/100000/form") / 100000;
    const double repeated10k = Median("growth/repeated/10000/form") / 10000;
    const double first10k = Median("growth/first/10000/form");
    std::printf("\nPer subfolder, a first run at 100,000 with the form / a repeated run at 10,000 with it: %s\n",
                Ratio(first100k, repeated10k).c_str());
    std::printf("A first run at 10,000 with the form / without it %s, / CopyFileA loop %s, / cmd loop %s\n",
                Ratio(first10k, Median("growth/first/10000/ordinary")).c_str(),
                Ratio(first10k, Median("growth/first/10000/bare")).c_str(),
                Ratio(first10k, Median("growth/first/10000/cmd")).c_str());
}

void PrintListingTable() {
    // Looks for samples first, so that no heading is printed without rows beneath it.
    bool any = false;
    for (int n : {1000, 10000, 100000}) any = any || Has("list/" + std::to_string(n) + "/listing");
    if (!any) return;
    std::printf("\n");
    const std::vector<int> lw = {18, 12, 12, 8, 8};
    PrintRow({"listing", "5 Obtener", "FindFirst", "5/enum", "growth"}, lw);
    PrintRow({"-----------------:", "-----------:", "-----------:", "-------:", "-------:"}, lw);
    // Stands for "no row above". Growth compares with the last row printed, so if a size has no
    // samples the next ratio spans the gap.
    double previous = -1;
    for (int n : {1000, 10000, 100000}) {
        const std::string key = "list/" + std::to_string(n);
        if (!Has(key + "/listing")) continue;
        const double l = Median(key + "/listing"), e = Median(key + "/enum");
        PrintRow({std::to_string(n) + " subfolders", Seconds(l), Seconds(e), Ratio(l, e), Ratio(l, previous)}, lw);
        previous = l;
    }
}

// Where one null-window run timed by TimeRunCalls under `key` spent its
// time, file operation by file operation.
void PrintRunCalls(const std::string& key, const char* run) {
    const double seconds = Median(key + "run");
    std::printf("  %s null-window run of %.2f s: where it goes, seconds (calls):", run, seconds);
    double inCalls = 0;
    for (const char* call : kRunCalls) {
        const std::string k = key + call;
        if (!Has(k)) continue;
        inCalls += Median(k);
        std::printf(" %s %.2f (%.0f)", call, Median(k), Median(k + "/calls"));
    }
    std::printf("; the rest %.2f\n", seconds - inCalls);
}

void PrintBigAndProbe() {
    if (Has("big/window")) {
        const double bytes = Median("big/bytes");
        const double win = Median("big/window"), bare = Median("big/bare"), cp = Median("cp/big");
        auto rate = [&](double s) { return s > 0 ? Mib(bytes / s) : std::string("-"); };
        std::printf("\n%s MiB in 100 MiB files: window %s s (%s MiB/s), CopyFileA %s s (%s MiB/s), cp %s s (%s MiB/s), "
                    "window/cp %s\n",
                    Mib(bytes).c_str(), Seconds(win).c_str(), rate(win).c_str(), Seconds(bare).c_str(),
                    rate(bare).c_str(), Seconds(cp).c_str(), rate(cp).c_str(), Ratio(win, cp).c_str());
    }
    for (int n : {10000, 100000}) {
        const std::string parts = "parts/" + std::to_string(n) + "/";
        if (!Has(parts + "identify")) continue;
        std::printf("\nOne replace at %d subfolders, per copy, microseconds: identify the target %.1f, copy to the "
                    "temporary %.1f, rename onto the target %.1f (together %.1f); the system's copy in place %.1f\n",
                    n, Median(parts + "identify"), Median(parts + "temporary"), Median(parts + "rename"),
                    Median(parts + "identify") + Median(parts + "temporary") + Median(parts + "rename"),
                    Median(parts + "inplace"));
        std::printf("  the look at the target, call by call: CreateFileW %.1f, GetFileInformationByHandleEx "
                    "(FileStandardInfo) %.1f, GetFinalPathNameByHandleW (as opened) %.1f, GetKernelObjectSecurity "
                    "%.1f, GetFileTime %.1f, CloseHandle %.1f; the calls it avoids: GetFileInformationByHandle %.1f, "
                    "GetSecurityInfo %.1f, the normalized final path %.1f\n",
                    Median(parts + "open"), Median(parts + "standard"), Median(parts + "finalpath"),
                    Median(parts + "security"), Median(parts + "times"), Median(parts + "close"),
                    Median(parts + "information"), Median(parts + "securityinfo"), Median(parts + "normalized"));
        std::printf("  the rename, call by call: CreateFileW %.1f, SetFileTime %.1f, SetFileInformationByHandle "
                    "(FileRenameInfo) %.1f, CloseHandle %.1f; paths %s\n",
                    Median(parts + "rename-open"), Median(parts + "rename-time"), Median(parts + "rename-call"),
                    Median(parts + "rename-close"),
                    Median(parts + "linuxform") > 0 ? "in Wine's Linux form" : "in the drive's form");
        PrintRunCalls(parts + "calls/", "a repeated");
        PrintRunCalls(parts + "first-calls/", "a first");
    }
    const std::string probe = "probe/10000/";
    if (Has(probe + "status")) {
        std::printf("\nOne call on the real main window in this process (10,000 calls), microseconds:\n");
        for (const char* what : kProbeRows) std::printf("  %-18s %8.1f\n", what, Median(probe + what));
    }
    const double w10 = Median("present/10000/window"), n10 = Median("present/10000/null");
    if (w10 > 0 && n10 > 0) {
        std::printf("\nPer subfolder at 10,000: window run %.3f ms, null run %.3f ms, difference %.3f ms\n",
                    w10 * 1000 / 10000, n10 * 1000 / 10000, (w10 - n10) * 1000 / 10000);
        const double copy = Median("present/10000/bare") * 1000 / 10000;
        const double listing = Median("list/10000/listing") * 1000 / 10000;
        const double status = Median(probe + "status") / 1000, progress = Median(probe + "progress") / 1000,
                     log = Median(probe + "log") / 1000;
        if (copy > 0 && listing > 0 && status > 0)
            std::printf("  where it goes: copy %.3f, listing %.3f, status text and repaint %.3f, progress position "
                        "and repaint %.3f, log %.3f, rest %.3f ms\n",
                        copy, listing, status, progress, log,
                        w10 * 1000 / 10000 - copy - listing - status - progress - log);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--trees") {
            o.listTrees = true;
            continue;
        }
        if (a == "--ordinary") {
            o.ordinary = true;
            continue;
        }
        if (i + 1 == argc) Fail("option " + a + " needs a value");
        const std::string v = argv[++i];
        if (a == "--exe")
            o.exe = v;
        else if (a == "--versus")
            o.versus = v;
        else if (a == "--peer")
            o.peer = v;
        else if (a == "--root")
            o.root = v;
        else if (a == "--linux")
            o.linuxResults = v;
        else if (a == "--cases")
            o.cases = v;
        else if (a == "--first-run")
            o.firstRun = v;
        else if (a == "--reps")
            o.reps = std::max(1, std::atoi(v.c_str()));
        else
            Fail("unknown option " + a);
    }
    if (o.root.empty() && !o.listTrees)
        Fail("usage: quorvane_bench [--exe PATH] --root DIR [--reps N] [--cases LIST], or --trees [--reps N] [--cases "
             "LIST]");
    ReadLinuxResults(o);
    if (!o.firstRun.empty()) {
        if (o.firstRun != kAbsent3000.folder) Fail("--first-run takes " + std::string(kAbsent3000.folder));
        FirstRunOnce(o, kAbsent3000, !o.ordinary);
        return 0;
    }

    // Its own comparison only, never among the cases run by default.
    if (o.Has("versus")) {
        VersusCase(o, kPresent1000);
        VersusCase(o, kPresent10000);
        if (!o.listTrees) PrintVersusTable(o);
        return 0;
    }
    if (o.Has("list")) {
        // Cheap and noisy: more repetitions than the runs.
        ListCase(o, kPresent1000, std::max(o.reps, 15));
        ListCase(o, kPresent10000, std::max(o.reps, 15));
        ListCase(o, kPresent100000, std::max(o.reps, 5));
    }
    if (o.Has("present")) {
        PresentCase(o, kPresent1000);
        PresentCase(o, kPresent10000);
    }
    if (o.Has("probe")) ProbeCase(o, kPresent10000);
    if (o.Has("big")) BigCase(o, kBig);
    if (o.Has("absent")) {
        AbsentCase(o, kAbsent1000, std::min(o.reps, 3));
        AbsentCase(o, kAbsent3000, std::min(o.reps, 3));
    }
    if (o.Has("parts")) {
        PartsCase(o, kPresent10000, std::min(o.reps, 3));
        PartsCase(o, kPresent100000, 1);
    }
    if (o.Has("huge")) HugeCase(o, kPresent100000, std::min(o.reps, 2));
    if (o.Has("long")) LongCase(o, kPresent100000);
    if (o.Has("growth")) GrowthCase(o, std::min(o.reps, 3));
    // Run by scripts/bench.sh under strace, one --first-run at a time.
    if (o.Has("reads")) Listed(o, "reads/3000", kAbsent3000, 0);
    if (o.listTrees) return 0;
    PrintRunTable(o);
    PrintGrowthTable();
    PrintListingTable();
    PrintBigAndProbe();
    return 0;
}
