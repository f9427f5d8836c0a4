// The subfolder listing against the in-memory file system: which entries
// become names and in which order, how each kind of folder text is resolved,
// and where the listing leaves the current directory.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ListingTable.h"
#include "MemContractTree.h"
#include "MemFileSystem.h"
#include "Listing.h"

namespace {

// The shared table of folder texts, with the tree below C:\Prog.
std::unique_ptr<ContractTree> MakeMemTree() { return std::make_unique<MemContractTree>("C:\\Prog"); }
// The parameter is the address of the factory, not a finished tree, so registering the suite
// builds nothing.
INSTANTIATE_TEST_SUITE_P(Memory, ListingTable, ::testing::Values(&MakeMemTree));

using Names = std::vector<std::string>;

// --- Which entries of the listed folder become names, in which order.

TEST(ObtenerSubcarpetas, TakesVisibleSubfoldersSortedIgnoringCaseFirstEnumeratedWins) {
    // One directory entry to create: `folder` picks AddFolder or AddFile in the loop below, and
    // `attributes` is handed on unchanged to whichever is called.
    struct Entry {
        std::string name;
        std::uint32_t attributes;
        bool folder;
    };
    // Entries must be filtered before duplicates are dropped. With a hidden "ALFA" enumerated
    // before a visible "alfa", dropping duplicates first would keep "ALFA", filter it out
    // afterwards and leave nothing, while the table expects "alfa". The same holds for a file
    // "Alfa" in front of a folder "alfa".
    const struct {
        const char* what;
        std::vector<Entry> entries;  // in the order of enumeration
        Names expected;
    } cases[] = {
        {"letter case plays no part in the order",
         {{"gamma", 0, true}, {"Beta", 0, true}, {"alfa", 0, true}},
         {"alfa", "Beta", "gamma"}},
        {"digits compare as characters, before letters",
         {{"9", 0, true}, {"a", 0, true}, {"10", 0, true}},
         {"10", "9", "a"}},
        {"hidden, system and volume-label entries are passed over",
         {{"oculta", attr::kHidden, true},
          {"sistema", attr::kSystem, true},
          {"etiqueta", attr::kVolume, true},
          {"ambas", attr::kHidden | attr::kSystem, true},
          {"visible", 0x20 | 0x1, true}},
         {"visible"}},
        {"files are never names",
         {{"acta.pdf", 0, false}, {"2023", 0, true}, {"oculto", attr::kHidden, false}},
         {"2023"}},
        {"case-only duplicates: the one enumerated first",
         {{"Alfa", 0, true}, {"beta", 0, true}, {"alfa", 0, true}, {"ALFA", 0, true}},
         {"Alfa", "beta"}},
        {"case-only duplicates the other way round", {{"alfa", 0, true}, {"Alfa", 0, true}}, {"alfa"}},
        {"a hidden duplicate enumerated first does not hide the visible one",
         {{"ALFA", attr::kHidden, true}, {"alfa", 0, true}},
         {"alfa"}},
        {"a file and a folder differing in case: the folder", {{"Alfa", 0, false}, {"alfa", 0, true}}, {"alfa"}},
        {"no subfolders at all", {{"acta.pdf", 0, false}}, {}},
        {"only hidden and system subfolders", {{"a", attr::kHidden, true}, {"b", attr::kSystem, true}}, {}},
    };
    // Both ways of sorting must give the same list, so each case runs twice against one expected
    // value.
    for (const bool keyed : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (keyed ? ", sorted by keys" : ", sorted by comparison"));
            // A new file system for each run keeps the entries of one case out of the listing of
            // the next.
            MemFileSystem fs;
            if (keyed) fs.UseSortKeys();
            fs.AddFolder("C:\\Datos");
            // Creation order serves as enumeration order, so reordering the entries of a case can
            // change which of two case-only duplicates is expected to stay.
            for (const Entry& e : c.entries) {
                if (e.folder) {
                    fs.AddFolder("C:\\Datos\\" + e.name, e.attributes);
                } else {
                    fs.AddFile("C:\\Datos\\" + e.name, "x", e.attributes);
                }
            }
            EXPECT_EQ(ObtenerSubcarpetas("C:\\Datos", fs), c.expected);
            // The listing enters the folder it lists and stays there. This is checked for the
            // cases with an empty result too, since finding no names must not undo the move.
            EXPECT_EQ(fs.CurrentFolder(), "C:\\Datos");
        }
    }
}

// The expected list is worked out while the folders are created: `first` notes, for each number,
// the letter case of the first visible variant, and the numbers are then read out in ascending
// order.
TEST(ObtenerSubcarpetas, ManyCaseOnlyDuplicatesKeepTheOneEnumeratedFirst) {
    // Enough names that a sort keeps no order of equal names by chance; each
    // name in three letter cases, enumerated in a scrambled order, some with
    // a hidden variant in front.
    constexpr int kNames = 300;
    // The index into this array is the second half of each pair in `order`; index 0, "dir", is the
    // only variant that is ever made hidden.
    const char* const kCases[] = {"dir", "DIR", "Dir"};
    std::vector<std::pair<int, int>> order;  // (name, letter case)
    for (int n = 0; n < kNames; ++n) {
        for (int c = 0; c < 3; ++c) order.emplace_back(n, c);
    }
    // A fixed seed gives the same scrambled order on every run, so a failure can be repeated. The
    // unsigned 32-bit arithmetic wraps around by definition.
    std::uint32_t seed = 12345;
    // A Fisher-Yates shuffle from the back: index i, from 899 down to 1, is swapped with one in
    // 0..i. `order` must not be empty, because size() - 1 is unsigned and would wrap.
    for (std::size_t i = order.size() - 1; i > 0; --i) {
        seed = seed * 1103515245u + 12345u;
        // The lowest bits of such a generator repeat in short cycles, so the shift drops eight of
        // them before the remainder picks an index.
        std::swap(order[i], order[(seed >> 8) % (i + 1)]);
    }
    const auto name = [&](int n, int c) {
        // Pads to three digits: 7 becomes "1007" and then "007". With equal widths the text order
        // matches the numeric order that `expected` is built in; this holds for numbers below
        // 1000.
        const std::string digits = std::to_string(1000 + n).substr(1);
        return std::string(kCases[c]) + digits;
    };
    for (const bool keyed : {false, true}) {
        SCOPED_TRACE(keyed ? "sorted by keys" : "sorted by comparison");
        MemFileSystem fs;
        if (keyed) fs.UseSortKeys();
        // -1 means that no visible variant of the name has been enumerated yet; any other value is
        // an index into kCases.
        std::vector<int> first(kNames, -1);
        // Hidden folders such as "Dir007x", enumerated ahead of everything else. The added "x"
        // makes them names of their own rather than duplicates, so they would show up as extra
        // names if the listing let them through.
        for (int n = 0; n < kNames; n += 7) fs.AddFolder("C:\\Muchas\\" + name(n, 2) + "x", attr::kHidden);
        for (const auto& [n, c] : order) {
            // A hidden entry for every fifth name, enumerated before the others.
            const bool hidden = n % 5 == 0 && first[n] == -1 && c == 0;
            // A multiple of five gets its hidden entry only if "dir" comes before its other two
            // variants. For 5 in the order dir, DIR, Dir, "dir005" is hidden and "DIR005" is
            // expected; in the order DIR, dir, Dir nothing is hidden and "DIR005" is expected as
            // well.
            fs.AddFolder("C:\\Muchas\\" + name(n, c), hidden ? attr::kHidden : 0);
            // A hidden entry leaves the mark at -1, so the next variant of that name still counts
            // as the first.
            if (!hidden && first[n] == -1) first[n] = c;
        }
        Names expected;
        // At most one of the three variants of a name is hidden, so each number ends up with a
        // visible one and the list holds 300 names.
        for (int n = 0; n < kNames; ++n) {
            if (first[n] != -1) expected.push_back(name(n, first[n]));
        }
        EXPECT_EQ(ObtenerSubcarpetas("C:\\Muchas", fs), expected);
    }
}

// Like CompareStringA with NORM_IGNORECASE in a Western locale (measured
// under Wine): "\xDF" (sharp s) weighs as "ss", a soft hyphen "\xAD" weighs
// nothing, and letter case plays no part.
std::string WesternWeights(const std::string& text) {
    std::string weights;
    for (const char c : text) {
        // Both sides are of type char, so the comparison holds whether char is signed or not.
        // "Stra", sharp s, "e" yields "strasse", the same weights as "Strasse".
        if (c == '\xDF') {
            weights += "ss";
        } else if (c != '\xAD') {
            // Only the letters A to Z are folded; other bytes, accented letters included, keep
            // their own value.
            weights += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        }
    }
    return weights;
}

// Compares the same weights that WesternWeights supplies as sort keys, so sorting by keys and
// sorting by comparison agree on which names are equal. A result of 0 does not mean the same
// folder: "ab" and "a\xAD" "b" give 0.
int WesternCompare(const std::string& a, const std::string& b) {
    const std::string x = WesternWeights(a), y = WesternWeights(b);
    return x < y ? -1 : (y < x ? 1 : 0);
}

// Names that the locale takes for equal though they differ in more than
// letter case ("ss" and sharp s, a soft hyphen) are different folders and are
// all listed, the shorter first; of names that differ only in letter case the
// one enumerated first stays. The same whether the listing sorts by keys or by
// the comparison.
TEST(ObtenerSubcarpetas, NamesTheLocaleTakesForEqualAreAllListedCaseVariantsOnce) {
    // The literals are split after \xDF and \xAD because a hex escape takes in every hex digit
    // that follows. Unsplit, the "e", "b" or "c" behind it would become part of the escape.
    const struct {
        const char* what;
        Names enumerated;
        // Names of equal weight and equal length keep their order of enumeration. A case variant
        // may be separated from its original by another name of equal weight, so looking only at
        // the neighbour would miss it: "A\xAD" "BC" comes last in its case but repeats the first
        // entry.
        Names expected;
    } cases[] = {
        {"sharp s and ss",
         {"Strasse", "Stra\xDF"
                     "e"},
         {"Stra\xDF"
          "e",
          "Strasse"}},
        {"sharp s and ss, the other way round",
         {"Stra\xDF"
          "e",
          "STRASSE"},
         {"Stra\xDF"
          "e",
          "STRASSE"}},
        {"a soft hyphen",
         {"ab", "a\xAD"
                "b"},
         {"ab", "a\xAD"
                "b"}},
        {"a soft hyphen and a case variant",
         {"ab",
          "a\xAD"
          "b",
          "AB"},
         {"ab", "a\xAD"
                "b"}},
        {"the soft-hyphen name enumerated first",
         {"a\xAD"
          "b",
          "AB", "ab"},
         {"AB", "a\xAD"
                "b"}},
        {"among other names",
         {"zeta", "Strasse", "alfa",
          "Stra\xDF"
          "e",
          "STRASSE"},
         {"alfa",
          "Stra\xDF"
          "e",
          "Strasse", "zeta"}},
        {"soft hyphens in different places: equal, of the same length, two folders",
         {"a\xAD"
          "bc",
          "ab\xAD"
          "c"},
         {"a\xAD"
          "bc",
          "ab\xAD"
          "c"}},
        {"the same the other way round",
         {"ab\xAD"
          "c",
          "a\xAD"
          "bc"},
         {"ab\xAD"
          "c",
          "a\xAD"
          "bc"}},
        {"soft hyphens in different places and a case variant of the second",
         {"a\xAD"
          "bc",
          "ab\xAD"
          "c",
          "AB\xAD"
          "C",
          "A\xAD"
          "BC"},
         {"a\xAD"
          "bc",
          "ab\xAD"
          "c"}},
        {"a case variant enumerated between the others is compared with every kept one",
         {"ab\xAD"
          "c",
          "a\xAD"
          "bc",
          "AB\xAD"
          "C"},
         {"ab\xAD"
          "c",
          "a\xAD"
          "bc"}},
        {"'?' stands for characters the code page lacks: never a case variant",
         {"?elta", "?ELTA", "alfa"},
         {"?elta", "?ELTA", "alfa"}},
        {"nor is a name that holds '*'", {"a*b", "A*B", "a*B"}, {"a*b", "A*B", "a*B"}},
    };
    for (const bool keyed : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (keyed ? ", sorted by keys" : ", sorted by comparison"));
            MemFileSystem fs;
            // The comparison is set in both modes, and the keyed mode adds keys made from the same
            // weights. Keys with other weights would make the two modes disagree about equal
            // names.
            fs.SetComparison(WesternCompare);
            if (keyed) fs.UseSortKeys(WesternWeights);
            for (const std::string& name : c.enumerated) fs.AddFolder("C:\\Datos\\" + name);
            EXPECT_EQ(ObtenerSubcarpetas("C:\\Datos", fs), c.expected);
        }
    }
}

// --- From the folder text to the listed folder.

// C:\ holds Datos, Prog, x and hidden/system entries; C:\Prog (the current
// directory) holds Bin and Fotos; D: has its own current directory D:\Fotos;
// \\srv\share is a share.
class FolderTexts : public ::testing::Test {
protected:
    // Runs before each test on a new fixture object, so a test may add folders without affecting
    // the others.
    void SetUp() override {
        fs.AddFolder("C:\\Prog\\Fotos\\2023");
        fs.AddFolder("C:\\Prog\\Fotos\\2024");
        fs.AddFolder("C:\\Prog\\Bin");
        fs.AddFile("C:\\Prog\\Fotos\\2023\\acta.pdf", "a");
        fs.AddFolder("C:\\Datos\\Datos");  // a subfolder named like its folder
        fs.AddFolder("C:\\Datos\\Zeta");
        fs.AddFile("C:\\Datos\\informe.txt", "i");
        fs.AddFolder("C:\\x\\x\\s1");  // a folder named like its parent
        fs.AddFolder("C:\\x\\x\\s2");
        fs.AddFolder("C:\\Cerrada\\dentro");
        // The two refusals differ in where the listing ends up. A folder that cannot be entered
        // leaves the current directory alone, while one that cannot be listed has already been
        // entered when the listing fails.
        fs.DenyEnter("C:\\Cerrada");
        fs.AddFolder("C:\\Muda\\dentro");
        fs.DenyList("C:\\Muda");
        fs.AddFolder("C:\\$Recycle.Bin", attr::kHidden | attr::kSystem);
        fs.AddFolder("C:\\$Recycle.Bin\\S-1");
        fs.AddFile("C:\\pagefile.sys", "", attr::kHidden | attr::kSystem);
        // f2 is created before f1, and b2 before b1 on the share, so their expected order has to
        // come from sorting and not from enumeration.
        fs.AddFolder("D:\\Fotos\\f2");
        fs.AddFolder("D:\\Fotos\\f1");
        fs.AddFolder("D:\\Otra");
        fs.AddFolder("\\\\srv\\share\\a\\b\\b2");
        fs.AddFolder("\\\\srv\\share\\a\\b\\b1");
        fs.AddFolder("\\\\srv\\share\\z");
        Restart("C:\\Prog");
    }

    // C: at C:\Prog, D: at D:\Fotos, then `start` entered.
    void Restart(const std::string& start) {
        // Each drive remembers its own current directory, so both are visited to set them, and
        // `start` must come last to become the current one. A start on C: or D: replaces that
        // drive's remembered directory; a start on a share leaves both as set here.
        fs.SetCurrentFolder("C:\\Prog");
        fs.SetCurrentFolder("D:\\Fotos");
        fs.SetCurrentFolder(start);
    }

    MemFileSystem fs;
};

TEST_F(FolderTexts, EachKindOfTextListsTheFolderItNames) {
    // The visible folders of C:\, without $Recycle.Bin and the file pagefile.sys; shared by the
    // cases that arrive at the root by different texts.
    const Names rootNames = {"Cerrada", "Datos", "Muda", "Prog", "x"};
    const struct {
        const char* what;
        std::string start;  // the current directory before the call
        std::string text;
        Names expected;
        // Keeps the letter case typed in the text and drops a trailing backslash, except at a
        // drive or share root. A file path or wildcard moves to the folder that holds it although
        // no names come back; a folder that is missing or cannot be entered moves nothing.
        std::string after;  // the current directory after the call
    } cases[] = {
        {"from a drive root", "C:\\Prog", "C:\\Prog\\Fotos", {"2023", "2024"}, "C:\\Prog\\Fotos"},
        {"one trailing backslash", "C:\\Prog", "C:\\Prog\\Fotos\\", {"2023", "2024"}, "C:\\Prog\\Fotos"},
        {"another letter case than stored", "C:\\Prog", "c:\\PROG\\fotos", {"2023", "2024"}, "c:\\PROG\\fotos"},
        {"only the letter case differs from the current directory",
         "c:\\prog",
         "C:\\Prog",
         {"Bin", "Fotos"},
         "C:\\Prog"},
        {"the current directory itself", "C:\\Prog", "C:\\Prog", {"Bin", "Fotos"}, "C:\\Prog"},
        {"a folder without subfolders", "C:\\Prog", "C:\\Prog\\Bin", {}, "C:\\Prog\\Bin"},
        {"drive root", "C:\\Prog", "C:\\", rootNames, "C:\\"},
        {"root of another drive", "C:\\Prog", "D:\\", {"Fotos", "Otra"}, "D:\\"},
        {"bare drive: its current directory", "C:\\Prog", "C:", {"Bin", "Fotos"}, "C:\\Prog"},
        {"bare other drive: that drive's current directory", "C:\\Prog", "D:", {"f1", "f2"}, "D:\\Fotos"},
        {"relative", "C:\\Prog", "Fotos", {"2023", "2024"}, "C:\\Prog\\Fotos"},
        {"relative with a trailing backslash", "C:\\Prog", "Fotos\\", {"2023", "2024"}, "C:\\Prog\\Fotos"},
        {"relative with dot", "C:\\Prog", ".\\Fotos", {"2023", "2024"}, "C:\\Prog\\Fotos"},
        {"dot: the current directory", "C:\\Prog\\Fotos", ".", {"2023", "2024"}, "C:\\Prog\\Fotos"},
        {"relative with dot-dot", "C:\\Prog\\Fotos", "..\\..\\Datos", {"Datos", "Zeta"}, "C:\\Datos"},
        {"dot-dot up to the root", "C:\\Prog", "..", rootNames, "C:\\"},
        {"rooted on the current drive", "C:\\Prog", "\\Datos", {"Datos", "Zeta"}, "C:\\Datos"},
        {"rooted on another current drive", "D:\\Otra", "\\Fotos", {"f1", "f2"}, "D:\\Fotos"},
        {"a single backslash: the current drive's root", "C:\\Prog", "\\", rootNames, "C:\\"},
        {"drive-relative on the current drive", "C:\\Prog", "C:Fotos", {"2023", "2024"}, "C:\\Prog\\Fotos"},
        {"drive-relative on another drive", "C:\\Prog", "D:..\\Otra", {}, "D:\\Otra"},
        {"drive-relative against that drive's directory", "D:\\Otra", "C:Fotos", {"2023", "2024"}, "C:\\Prog\\Fotos"},
        {"share path", "C:\\Prog", "\\\\srv\\share\\a\\b", {"b1", "b2"}, "\\\\srv\\share\\a\\b"},
        {"share path with a trailing backslash",
         "C:\\Prog",
         "\\\\srv\\share\\a\\b\\",
         {"b1", "b2"},
         "\\\\srv\\share\\a\\b"},
        {"share path in another case", "C:\\Prog", "\\\\SRV\\Share\\A\\B", {"b1", "b2"}, "\\\\SRV\\Share\\A\\B"},
        {"share root", "C:\\Prog", "\\\\srv\\share", {"a", "z"}, "\\\\srv\\share\\"},
        {"share root with a trailing backslash", "C:\\Prog", "\\\\srv\\share\\", {"a", "z"}, "\\\\srv\\share\\"},
        {"relative on a share", "\\\\srv\\share\\a", "b", {"b1", "b2"}, "\\\\srv\\share\\a\\b"},
        {"rooted on a share", "\\\\srv\\share\\a\\b", "\\a", {"b"}, "\\\\srv\\share\\a"},
        {"a folder named like its parent", "C:\\Prog", "C:\\x\\x", {"s1", "s2"}, "C:\\x\\x"},
        {"a subfolder named like its folder", "C:\\Prog", "C:\\Datos", {"Datos", "Zeta"}, "C:\\Datos"},
        {"the parent of a folder named like it", "C:\\Prog", "C:\\x", {"x"}, "C:\\x"},
        {"path of an existing file: its folder, no names", "C:\\Prog", "C:\\Datos\\informe.txt", {}, "C:\\Datos"},
        {"relative path of a file", "C:\\Datos", "informe.txt", {}, "C:\\Datos"},
        {"wildcard star", "C:\\Prog", "C:\\Datos\\*", {}, "C:\\Datos"},
        {"wildcard star dot star", "C:\\Prog", "C:\\Prog\\Fotos\\*.*", {}, "C:\\Prog\\Fotos"},
        {"wildcard question mark", "C:\\Prog", "C:\\Datos\\Zet?", {}, "C:\\Datos"},
        {"wildcard at a drive root", "C:\\Datos", "C:\\*", {}, "C:\\"},
        {"wildcard at a share root", "C:\\Prog", "\\\\srv\\share\\*", {}, "\\\\srv\\share\\"},
        {"missing folder on the current drive", "C:\\Prog", "C:\\Datos\\NoExiste", {}, "C:\\Prog"},
        {"missing folder on another drive", "C:\\Prog", "D:\\NoExiste", {}, "C:\\Prog"},
        {"missing relative folder", "C:\\Prog\\Fotos", "Fotos", {}, "C:\\Prog\\Fotos"},
        {"a drive that does not exist", "C:\\Prog", "Q:\\Datos", {}, "C:\\Prog"},
        {"a share that does not exist", "C:\\Prog", "\\\\srv\\otra", {}, "C:\\Prog"},
        {"a server without share", "C:\\Prog", "\\\\srv", {}, "C:\\Prog"},
        {"a folder that cannot be entered", "C:\\Prog", "C:\\Cerrada", {}, "C:\\Prog"},
        {"a folder that cannot be listed", "C:\\Prog", "C:\\Muda", {}, "C:\\Muda"},
        {"a hidden and system folder is still listed", "C:\\Prog", "C:\\$Recycle.Bin", {"S-1"}, "C:\\$Recycle.Bin"},
        {"empty text", "C:\\Prog\\Fotos", "", {}, "C:\\Prog\\Fotos"},
        {"trailing slash: resolved, the slash is a backslash",
         "C:\\Prog",
         "C:\\Prog\\Fotos/",
         {"2023", "2024"},
         "C:\\Prog\\Fotos"},
        {"slashes from a drive root", "C:\\Datos", "C:/Prog/Fotos", {"2023", "2024"}, "C:\\Prog\\Fotos"},
        {"a slash after backslashes", "C:\\Datos", "C:\\Prog/Fotos", {"2023", "2024"}, "C:\\Prog\\Fotos"},
        {"a slash in a share path", "C:\\Prog", "\\\\srv\\share\\a/b", {"b1", "b2"}, "\\\\srv\\share\\a\\b"},
        {"a slash with dot-dot", "C:\\Datos", "C:\\Prog\\Bin/../Fotos", {"2023", "2024"}, "C:\\Prog\\Fotos"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ": \"" + c.text + "\" from " + c.start);
        // Needed before each case, because the previous call may have moved the current directory
        // and, with it, the one remembered for its drive.
        Restart(c.start);
        EXPECT_EQ(ObtenerSubcarpetas(c.text, fs), c.expected);
        EXPECT_EQ(fs.CurrentFolder(), c.after);
    }
}

// Checks the resolving step alone, without entering or listing. A trailing backslash survives
// here, as in "C:\Prog\Fotos\", although the current directory after a listing no longer has it.
TEST_F(FolderTexts, ResolvesEveryTextAsTheSystemReadsItButTheExtendedAndDeviceForms) {
    const struct {
        const char* what;
        std::string start;
        std::string text;
        std::string expected;
    } cases[] = {
        {"relative", "C:\\Prog", "Fotos", "C:\\Prog\\Fotos"},
        {"relative with dot-dot", "C:\\Prog\\Fotos", "..\\Bin", "C:\\Prog\\Bin"},
        {"rooted", "D:\\Otra", "\\Datos", "D:\\Datos"},
        {"drive-relative, other drive", "C:\\Prog", "D:f1", "D:\\Fotos\\f1"},
        {"bare drive", "C:\\Prog", "D:", "D:\\Fotos"},
        {"relative on a share", "\\\\srv\\share\\a", "b", "\\\\srv\\share\\a\\b"},
        {"from a drive root, plain", "C:\\Prog", "C:\\Prog\\Fotos", "C:\\Prog\\Fotos"},
        {"from a drive root, in the letter case typed", "C:\\Prog", "c:\\PROG", "c:\\PROG"},
        {"from a drive root with dot", "C:\\Prog", "C:\\Prog\\.\\Fotos\\", "C:\\Prog\\Fotos\\"},
        {"share with dot-dot", "C:\\Prog", "\\\\srv\\share\\a\\..\\a", "\\\\srv\\share\\a"},
        {"a trailing blank", "C:\\Prog", "C:\\Prog\\Fotos ", "C:\\Prog\\Fotos"},
        {"trailing dots and blanks", "C:\\Prog", "C:\\Prog\\Fotos. .", "C:\\Prog\\Fotos"},
        {"a trailing dot name", "C:\\Prog", "C:\\Prog\\Fotos\\.", "C:\\Prog\\Fotos"},
        {"doubled backslashes", "C:\\Prog", "C:\\Prog\\\\Fotos\\\\", "C:\\Prog\\Fotos\\"},
        {"extended-length: as typed", "C:\\Prog", "\\\\?\\C:\\Prog\\Fotos.", "\\\\?\\C:\\Prog\\Fotos."},
        {"device namespace: as typed", "C:\\Prog", "\\\\.\\nul", "\\\\.\\nul"},
        {"a server without share cannot be read: as typed", "C:\\Prog", "\\\\srv", "\\\\srv"},
        {"from a drive root with slashes", "C:\\Prog", "C:/Datos/Zeta", "C:\\Datos\\Zeta"},
        {"from a drive root, a slash further on", "C:\\Prog", "C:\\Datos/Zeta", "C:\\Datos\\Zeta"},
        {"share with a slash", "C:\\Prog", "\\\\srv\\share/a", "\\\\srv\\share\\a"},
        {"relative with a slash", "C:\\Prog", "Fotos/2023", "C:\\Prog\\Fotos\\2023"},
        {"empty", "C:\\Prog", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Restart(c.start);
        EXPECT_EQ(ResolveFolderText(c.text, fs).text, c.expected);
        // Relative and drive-relative texts depend on the current directory, so resolving may read
        // it but must not change it.
        EXPECT_EQ(fs.CurrentFolder(), c.start) << "resolving moves nothing";
    }
}

TEST_F(FolderTexts, ARelativeTextInTheNextCallStartsFromTheFolderListedBefore) {
    // A second Fotos inside the first lets the same relative text succeed twice, each time one
    // level deeper.
    fs.AddFolder("C:\\Prog\\Fotos\\Fotos\\interior");
    // The parentheses keep the preprocessor from splitting the braced list at its commas into
    // extra macro arguments. ASSERT stops the test here, since the later steps build on this move.
    ASSERT_EQ(ObtenerSubcarpetas("Fotos", fs), (Names{"2023", "2024", "Fotos"}));
    EXPECT_EQ(fs.CurrentFolder(), "C:\\Prog\\Fotos");
    EXPECT_EQ(ObtenerSubcarpetas("Fotos", fs), Names{"interior"});
    EXPECT_EQ(fs.CurrentFolder(), "C:\\Prog\\Fotos\\Fotos");
    // One level deeper there is no Fotos: nothing is listed, nothing moves.
    EXPECT_EQ(ObtenerSubcarpetas("Fotos", fs), Names{});
    EXPECT_EQ(fs.CurrentFolder(), "C:\\Prog\\Fotos\\Fotos");
}

TEST_F(FolderTexts, TheSameAbsoluteTextTwiceGivesTheSameNames) {
    // The second call starts from the folder the first one entered, so equal results show that an
    // absolute text does not depend on the current directory.
    for (const std::string text : {"C:\\Prog\\Fotos", "C:\\", "\\\\srv\\share", "\\\\srv\\share\\a\\b"}) {
        SCOPED_TRACE(text);
        const Names first = ObtenerSubcarpetas(text, fs);
        // Without this check two empty lists would compare equal and the test would pass with
        // nothing listed.
        EXPECT_FALSE(first.empty());
        EXPECT_EQ(ObtenerSubcarpetas(text, fs), first);
    }
}

// In code page 932 the second byte of a character can be 0x5C, the value of the backslash.
// Separators therefore have to be found character by character; a search by bytes would cut these
// names in half.
TEST(ObtenerSubcarpetas, DoubleByteNamesEndingInTheBackslashByte) {
    const std::string so = "\x83\x5C";   // one character in code page 932
    const std::string hyo = "\x95\x5C";  // another
    MemFileSystem fs;
    // Set before the first folder is added, because the paths passed to AddFolder already contain
    // 0x5C as a trail byte.
    fs.UseCodePage932();
    fs.AddFolder("C:\\" + so + "\\" + hyo);
    fs.AddFolder("C:\\" + so + "\\a" + so);
    fs.AddFolder("C:\\" + so + "\\" + so + "\\interior");
    fs.AddFolder("\\\\srv\\" + so + "\\s1");
    fs.AddFolder("\\\\" + hyo + "\\share\\s2");
    // The first two texts both end in the byte 0x5C, but only in the second is it a separator.
    // Removing it from the first would leave a lone lead byte and name another folder.
    const struct {
        const char* what;
        std::string text;
        // The names of the first folder are expected in the order of their first bytes: 0x61 for
        // "a", then 0x83, then 0x95.
        Names expected;
        std::string after;
    } cases[] = {
        {"folder whose name ends in 0x5C", "C:\\" + so, {"a" + so, so, hyo}, "C:\\" + so},
        {"the same with a real trailing backslash", "C:\\" + so + "\\", {"a" + so, so, hyo}, "C:\\" + so},
        {"a subfolder named like its folder", "C:\\" + so + "\\" + so, {"interior"}, "C:\\" + so + "\\" + so},
        {"relative", so + "\\" + so, {"interior"}, "C:\\" + so + "\\" + so},
        {"share named with 0x5C as trail byte", "\\\\srv\\" + so, {"s1"}, "\\\\srv\\" + so + "\\"},
        {"server named with 0x5C as trail byte", "\\\\" + hyo + "\\share", {"s2"}, "\\\\" + hyo + "\\share\\"},
        {"wildcard in a name with 0x5C: the folder that holds it", "C:\\" + so + "\\" + hyo + "*", {}, "C:\\" + so},
        {"file in a folder ending in 0x5C: that folder",
         "C:\\" + so + "\\" + hyo + "\\" + so + ".txt",
         {},
         "C:\\" + so + "\\" + hyo},
    };
    // Gives the last case an existing file to name; the folders above it are already there, so the
    // listings of the other cases stay the same.
    fs.AddFile("C:\\" + so + "\\" + hyo + "\\" + so + ".txt");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The relative case counts on starting at C:\, and each call leaves the current directory
        // somewhere else.
        fs.SetCurrentFolder("C:\\");
        EXPECT_EQ(ObtenerSubcarpetas(c.text, fs), c.expected);
        // For the wildcard and the file this is the telling check: their lists are empty, so only
        // the folder reached shows that the path was cut at a real separator.
        EXPECT_EQ(fs.CurrentFolder(), c.after);
    }
}

}  // namespace
