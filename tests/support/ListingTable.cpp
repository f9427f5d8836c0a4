// The folder texts of the listing, each with the folder it lists, the names
// it gives and where it leaves the current directory. "@" stands for the
// root folder of the tree. The texts that the system reads otherwise than
// typed (trailing dots and blanks, "." and "..", slashes, doubled
// backslashes) list the folder the system enters; the other rows keep what
// the listing always gave.
#include "ListingTable.h"

#include "ContractTree.h"

#include <algorithm>
#include <string>
#include <vector>

#include "EnterLimit.h"
#include "Listing.h"

namespace {

using Names = std::vector<std::string>;

// Two names that make a path beyond 260 characters below any root of the
// tests, each one short enough to be entered on its own.
const std::string kLong1(150, 'l');
const std::string kLong2(150, 'm');
const std::string kLong = kLong1 + "\\" + kLong2;

// @\datos holds a (with dentro and acta.pdf), b, informe.txt and a hidden
// folder; @\x\x holds s1 and s2; the long folder holds s1 and s2 and a file.
void Build(ContractTree& t) {
    t.Folder("datos\\a\\dentro");
    t.File("datos\\a\\acta.pdf", "acta de a");
    t.Folder("datos\\b");
    t.Folder("datos\\oculta", attr::kHidden);
    t.File("datos\\informe.txt", "informe");
    t.Folder("x\\x\\s1");
    t.Folder("x\\x\\s2");
    t.Folder(kLong + "\\s1");
    t.Folder(kLong + "\\s2");
    t.File(kLong + "\\informe.txt", "largo");
}

enum class After {
    kListed,  // the folder listed
    kStart,   // where the call started
    // The folder listed when the system takes it as the current directory,
    // else where the call started.
    kListedIfEntered,
};

struct Row {
    const char* what;
    std::string start;  // below the root; "" for the root itself
    std::string text;
    std::string listed;  // the folder listed; "" for where the call started
    Names names;
    After after;
};

const Row kRows[] = {
    // What the listing always gave.
    {"from a drive root", "", "@\\datos", "@\\datos", {"a", "b"}, After::kListed},
    {"one trailing backslash", "", "@\\datos\\", "@\\datos", {"a", "b"}, After::kListed},
    {"another letter case: as entered", "", "@\\DATOS", "@\\DATOS", {"a", "b"}, After::kListed},
    {"relative", "", "datos", "@\\datos", {"a", "b"}, After::kListed},
    {"relative to the folder listed before", "datos", "a", "@\\datos\\a", {"dentro"}, After::kListed},
    {"dot-dot from a subfolder", "datos\\a", "..", "@\\datos", {"a", "b"}, After::kListed},
    {"a missing folder: nothing, nothing moves", "datos", "@\\falta", "", {}, After::kStart},
    {"a missing relative folder", "datos", "falta", "", {}, After::kStart},
    {"a missing folder named like an entry of the current directory", "datos", "@\\falta\\a", "", {}, After::kStart},
    {"the path of a file: its folder, no names", "", "@\\datos\\informe.txt", "@\\datos", {}, After::kListed},
    {"a star", "", "@\\datos\\*", "@\\datos", {}, After::kListed},
    {"a question mark", "", "@\\datos\\?", "@\\datos", {}, After::kListed},
    {"a folder named like its parent", "", "@\\x\\x", "@\\x\\x", {"s1", "s2"}, After::kListed},
    {"the parent of a folder named like it", "", "@\\x", "@\\x", {"x"}, After::kListed},
    // Read by the system otherwise than typed: the folder it enters.
    {"a trailing blank", "", "@\\datos ", "@\\datos", {"a", "b"}, After::kListed},
    {"a trailing dot", "", "@\\datos.", "@\\datos", {"a", "b"}, After::kListed},
    {"trailing dots and blanks", "", "@\\datos. . ", "@\\datos", {"a", "b"}, After::kListed},
    {"a dot at the end", "", "@\\datos\\.", "@\\datos", {"a", "b"}, After::kListed},
    {"dot-dot at the end", "", "@\\datos\\a\\..", "@\\datos", {"a", "b"}, After::kListed},
    {"dot-dot after a missing folder", "", "@\\datos\\falta\\..", "@\\datos", {"a", "b"}, After::kListed},
    {"a dot inside", "", "@\\.\\datos", "@\\datos", {"a", "b"}, After::kListed},
    {"dot-dot inside", "", "@\\x\\..\\datos", "@\\datos", {"a", "b"}, After::kListed},
    {"a dot ending a folder inside", "", "@\\datos.\\a", "@\\datos\\a", {"dentro"}, After::kListed},
    {"a forward slash", "", "@/datos", "@\\datos", {"a", "b"}, After::kListed},
    {"a trailing forward slash", "", "@\\datos/", "@\\datos", {"a", "b"}, After::kListed},
    {"doubled backslashes", "", "@\\\\datos\\\\", "@\\datos", {"a", "b"}, After::kListed},
    {"relative with a trailing blank", "", "datos ", "@\\datos", {"a", "b"}, After::kListed},
    {"relative with a dot at the end", "", "datos\\.", "@\\datos", {"a", "b"}, After::kListed},
    {"relative with dot-dot and a slash", "x", "../datos/a/..", "@\\datos", {"a", "b"}, After::kListed},
    {"a file's path with a trailing blank", "", "@\\datos\\informe.txt ", "@\\datos", {}, After::kListed},
    // Beyond 260 characters.
    {"beyond 260 characters", "", "@\\" + kLong, "@\\" + kLong, {"s1", "s2"}, After::kListedIfEntered},
    {"beyond 260 characters, a trailing blank",
     "",
     "@\\" + kLong + " ",
     "@\\" + kLong,
     {"s1", "s2"},
     After::kListedIfEntered},
    {"beyond 260 characters, dot-dot",
     "",
     "@\\" + kLong + "\\s1\\..",
     "@\\" + kLong,
     {"s1", "s2"},
     After::kListedIfEntered},
    {"beyond 260 characters, relative", kLong1, kLong2, "@\\" + kLong, {"s1", "s2"}, After::kListedIfEntered},
    {"beyond 260 characters, the path of a file",
     "",
     "@\\" + kLong + "\\informe.txt",
     "@\\" + kLong,
     {},
     After::kListedIfEntered},
    {"beyond 260 characters, missing", "", "@\\" + kLong + "\\falta", "", {}, After::kStart},
};

// The call of a row: the listing as the copy run makes it.
struct Result {
    FolderListing listing;
};

Result List(FileOps& fs, const std::string& text) {
    return {ListFolder(ResolveFolderText(text, fs), fs.LeadBytes(), fs)};
}

TEST_P(ListingTable, EachFolderTextListsTheFolderTheSystemReadsIt) {
    const std::unique_ptr<ContractTree> tree = GetParam()();
    Build(*tree);
    const std::string root = tree->Root();
    ASSERT_GT((root + "\\" + kLong).size(), 260u);
    WindowsEnterLimit limited(tree->Fs());
    for (const bool limit : {false, true}) {
        FileOps& fs = limit ? static_cast<FileOps&>(limited) : tree->Fs();
        for (const Row& row : kRows) {
            SCOPED_TRACE(std::string(row.what) + ": \"" + row.text + "\"" +
                         (limit ? ", entering limited as on Windows" : ", entering as this system does"));
            const std::string start = row.start.empty() ? root : tree->Path(row.start);
            const std::string listed = row.listed.empty() ? start : Expand(row.listed, root);
            bool entered = true;
            if (row.after == After::kListedIfEntered) {
                entered = fs.EnterFolder(listed);
            }
            ASSERT_TRUE(fs.EnterFolder(start));

            const Result result = List(fs, Expand(row.text, root));
            EXPECT_EQ(result.listing.folder, listed);
            EXPECT_EQ(result.listing.names, row.names);
            const std::string after = row.after == After::kListed || (row.after == After::kListedIfEntered && entered)
                                          ? listed
                                          : start;
            EXPECT_EQ(tree->Fs().CurrentFolder(), after);
            // The entries are those of the folder enumerated, hidden ones
            // included, beside its exact path; none when the listing
            // enumerated nothing.
            const std::vector<DirEntry>& entries = result.listing.entries;
            if (row.names.empty()) {
                EXPECT_TRUE(entries.empty());
            } else {
                EXPECT_EQ(result.listing.exact, ExtendedLength(listed + "\\"));
                for (const std::string& name : row.names) {
                    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [&](const DirEntry& e) {
                        return e.name == name;
                    })) << name;
                }
                if (row.listed == "@\\datos") {
                    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(),
                                            [](const DirEntry& e) { return e.name == "oculta"; }));
                }
            }
        }
    }
}

// A drive root lists its subfolders (the listing's choice), among them the
// first folder on the way to the tree.
TEST_P(ListingTable, ADriveRootListsItsSubfolders) {
    const std::unique_ptr<ContractTree> tree = GetParam()();
    const std::string root = tree->Root();
    const std::string drive = root.substr(0, 3);
    const std::string first = root.substr(3, root.find('\\', 3) - 3);
    for (const std::string& text : {drive, drive + ".", drive + ".\\", root + "\\.."}) {
        SCOPED_TRACE(text);
        if (text == root + "\\.." && root.find('\\', 3) != std::string::npos) continue;
        ASSERT_TRUE(tree->Fs().EnterFolder(root));
        const Result result = List(tree->Fs(), text);
        EXPECT_EQ(result.listing.folder, drive);
        EXPECT_TRUE(std::find(result.listing.names.begin(), result.listing.names.end(), first) !=
                    result.listing.names.end())
            << first;
        EXPECT_EQ(tree->Fs().CurrentFolder(), drive);
    }
}

// Relative texts from one run to the next: each starts from the folder the
// run before listed; after a folder too long to be entered, from where the
// current directory stayed.
TEST_P(ListingTable, RelativeTextsStartFromTheFolderListedBefore) {
    const std::unique_ptr<ContractTree> tree = GetParam()();
    Build(*tree);
    const std::string root = tree->Root();
    WindowsEnterLimit limited(tree->Fs());
    const struct {
        std::string text;
        std::string listed;
        Names names;
        std::string after;
    } steps[] = {
        {"datos ", "@\\datos", {"a", "b"}, "@\\datos"},
        {"a\\.", "@\\datos\\a", {"dentro"}, "@\\datos\\a"},
        {"..\\..\\" + kLong1 + ".", "@\\" + kLong1, {kLong2}, "@\\" + kLong1},
        {kLong2 + " ", "@\\" + kLong, {"s1", "s2"}, "@\\" + kLong1},  // too long to enter: stays
        {"s1", "", {}, "@\\" + kLong1},                               // so this one is missing there
        {"..\\datos", "@\\datos", {"a", "b"}, "@\\datos"},
    };
    ASSERT_TRUE(limited.EnterFolder(root));
    for (const auto& step : steps) {
        SCOPED_TRACE(step.text);
        const std::string start = limited.CurrentFolder();
        const Result result = List(limited, step.text);
        EXPECT_EQ(result.listing.folder, step.listed.empty() ? start : Expand(step.listed, root));
        EXPECT_EQ(result.listing.names, step.names);
        EXPECT_EQ(limited.CurrentFolder(), Expand(step.after, root));
    }
}

}  // namespace
