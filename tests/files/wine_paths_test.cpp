// Under Wine, the names of a listed folder reach the system in Wine's Linux
// form (\\?\unix\...) where that reaches what the ordinary form would: the
// rule of WinePaths on real folders, Wine's own letter-case comparison
// against the classes the rule uses, and whole runs over a large folder with
// case variants, links, other rights and a long path, made once with the
// form and once without, which must leave the same files, names, rights and
// log lines.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "AnsiText.h"
#include "CopyRun.h"
#include "Paths.h"
#include "RecordingWindow.h"
#include "ExpectedTexts.h"
#include "TempTree.h"
#include "TestEnvironment.h"
#include "WinePaths.h"
#include "Win32FileOps.h"

namespace {

constexpr const char* kNotWine =
    "\n\n*** NOT UNDER WINE ***\nThe Linux form of paths exists only under Wine; scripts/test.sh runs the Windows "
    "tests there.\n";

std::wstring Wide(const std::string& ansi) { return rtl::WideFromAnsi(ansi); }
std::wstring Extended(const std::string& path) { return L"\\\\?\\" + Wide(path); }

// The folder's Linux path, as Wine names it.
std::string LinuxPath(const std::string& path) {
    using UnixName = char*(CDECL*)(LPCWSTR);
    const auto unixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (unixName == nullptr) return {};
    char* name = unixName(Wide(path).c_str());
    if (name == nullptr) return {};
    std::string result = name;
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}

// The Linux form of a folder's path, ending in a backslash: names made
// there are looked up in no other letter case.
std::wstring LinuxForm(const std::string& folder) {
    std::string linux = LinuxPath(folder);
    if (linux.empty()) return {};
    std::replace(linux.begin(), linux.end(), '/', '\\');
    return L"\\\\?\\unix" + rtl::WideFromAnsi(linux) + L"\\";
}

// Makes the file `name` in `folder` by its Linux path: a case variant of an
// existing name, or a new name made quickly in a large folder.
void LinuxFile(const std::wstring& folder, const std::wstring& name, const std::string& contents) {
    const std::wstring path = folder + name;
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                    nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << rtl::AnsiFromWide(path) << " error " << GetLastError();
    DWORD written = 0;
    WriteFile(file, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr);
    CloseHandle(file);
    ASSERT_EQ(written, contents.size());
}

// The names of a whole listing of `folder`, as the file operations hand
// them to WinePaths.
std::vector<std::wstring> StoredNames(const std::wstring& pattern) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    const HANDLE find = FindFirstFileW(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do names.emplace_back(data.cFileName);
    while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}

bool SameFile(const std::wstring& a, const std::wstring& b) {
    BY_HANDLE_FILE_INFORMATION x;
    BY_HANDLE_FILE_INFORMATION y;
    for (auto [path, information] : {std::pair{&a, &x}, std::pair{&b, &y}}) {
        const HANDLE file = CreateFileW(path->c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        const BOOL known = GetFileInformationByHandle(file, information);
        CloseHandle(file);
        if (!known) return false;
    }
    return x.dwVolumeSerialNumber == y.dwVolumeSerialNumber && x.nFileIndexHigh == y.nFileIndexHigh &&
           x.nFileIndexLow == y.nFileIndexLow;
}

TEST(WinePaths, OnUnderWineOnlyAndWhenWanted) {
    ASSERT_TRUE(UnderWine()) << kNotWine;
    EXPECT_TRUE(WinePaths(true).On());
    EXPECT_FALSE(WinePaths(false).On());
}

// Which path of a listed folder takes the Linux form. The folder holds
// Alfa and alfa (two names of one class), Beta.pdf, a\xF1o.pdf, x~1.pdf and
// the folder sub.
struct ReachRow {
    const char* what;
    std::string name;  // below the listed folder
    bool linux;        // takes the Linux form
};

TEST(WinePaths, ANameOfTheListedFolderTakesTheLinuxFormWhereNoOtherNameOfItsClassStands) {
    ASSERT_TRUE(UnderWine()) << kNotWine;
    TempTree tree;
    tree.Folder("d");
    tree.Folder("d\\Alfa");
    ASSERT_TRUE(tree.LinuxFolder("d\\alfa"));
    tree.Folder("d\\sub");
    for (const char* file : {"d\\Beta.pdf", "d\\a\xF1o.pdf", "d\\x~1.pdf", "d\\sub\\acta.pdf"}) tree.File(file, "x");
    const std::string d = tree.Path("d");
    const std::wstring pattern = Extended(d) + L"\\*.*";
    WinePaths paths(true);
    paths.Listed(pattern, StoredNames(pattern), true);

    const ReachRow rows[] = {
        {"a stored name, alone in its class", "Beta.pdf", true},
        {"a case variant of a stored name", "BETA.PDF", false},
        {"a stored name whose class holds another one", "Alfa", false},
        {"the other name of that class", "alfa", false},
        {"a third name of that class", "ALFA", false},
        {"a new name", "gamma.pdf", true},
        {"a stored name with an accent", "a\xF1o.pdf", true},
        {"its variant in the upper case of the accent", "A\xD1O.PDF", false},
        {"a stored folder", "sub", true},
        {"a name below a stored folder, which was not listed", "sub\\acta.pdf", false},
        {"a name that may be a short name", "x~1.pdf", false},
        {"a new name that may be a short name", "GAMMA~1.PDF", false},
        {"the folder itself", "", false},
    };
    for (const ReachRow& row : rows) {
        SCOPED_TRACE(row.what);
        const std::wstring ordinary = Extended(d) + L"\\" + Wide(row.name);
        std::wstring path = ordinary;
        paths.UseLinuxFormWhereItReaches(path);
        if (!row.linux) {
            EXPECT_EQ(rtl::AnsiFromWide(path), rtl::AnsiFromWide(ordinary));
            continue;
        }
        EXPECT_EQ(path.rfind(L"\\\\?\\unix\\", 0), 0u) << rtl::AnsiFromWide(path);
        const std::wstring ending = L"\\" + Wide(row.name);
        EXPECT_TRUE(path.size() > ending.size() &&
                    path.compare(path.size() - ending.size(), ending.size(), ending) == 0)
            << rtl::AnsiFromWide(path);
        // A stored name is the same entry both ways.
        if (row.name != "gamma.pdf") {
            EXPECT_TRUE(SameFile(path, ordinary)) << rtl::AnsiFromWide(path);
        }
    }

    // A name the process made takes its class.
    // The file operations name it as they name the listed folder.
    const std::string listed = "\\\\?\\" + d;
    paths.Made(listed + "\\Gamma.pdf");
    for (const auto& [name, linux] : {std::pair{"Gamma.pdf", true}, std::pair{"gamma.pdf", false}}) {
        SCOPED_TRACE(std::string("made: ") + name);
        std::wstring path = Extended(d) + L"\\" + Wide(name);
        paths.UseLinuxFormWhereItReaches(path);
        EXPECT_EQ(path.rfind(L"\\\\?\\unix\\", 0) == 0, linux) << rtl::AnsiFromWide(path);
    }
    // A folder it made holds nothing yet: any plain name there is new.
    paths.MadeFolder(listed + "\\nueva");
    std::wstring inNew = Extended(d) + L"\\nueva\\uno.tmp";
    paths.UseLinuxFormWhereItReaches(inNew);
    EXPECT_EQ(inNew.rfind(L"\\\\?\\unix\\", 0), 0u) << rtl::AnsiFromWide(inNew);
    paths.RemovedFolder(listed + "\\nueva");
    inNew = Extended(d) + L"\\nueva\\uno.tmp";
    paths.UseLinuxFormWhereItReaches(inNew);
    EXPECT_EQ(inNew.rfind(L"\\\\?\\unix\\", 0), std::wstring::npos) << "after its removal";

    // A listing of a part of the folder, or one that stopped part-way, knows
    // nothing of it; nor does a WinePaths that is off.
    for (const auto& [what, mask, whole, wanted] :
         {std::tuple{"a part of the folder", L"\\B*", true, true}, std::tuple{"stopped part-way", L"\\*", false, true},
          std::tuple{"the form off", L"\\*.*", true, false}}) {
        SCOPED_TRACE(what);
        WinePaths other(wanted);
        other.Listed(Extended(d) + mask, StoredNames(Extended(d) + mask), whole);
        std::wstring path = Extended(d) + L"\\Beta.pdf";
        other.UseLinuxFormWhereItReaches(path);
        EXPECT_EQ(path.rfind(L"\\\\?\\unix\\", 0), std::wstring::npos) << rtl::AnsiFromWide(path);
    }
}

// Wine's own comparison of names decides which entry the ordinary form
// reaches; the classes of the rule must join exactly the names it joins, or
// a name of the Linux form would miss a stored entry that the ordinary form
// finds.
struct CaseRow {
    const char* what;
    std::wstring stored;
    std::wstring asked;
};

TEST(WinePaths, TheClassesOfNamesAreThoseOfWinesOwnLookUp) {
    ASSERT_TRUE(UnderWine()) << kNotWine;
    const CaseRow rows[] = {
        {"ASCII", L"acta", L"ACTA"},
        {"e acute", L"\u00E9", L"\u00C9"},
        {"y diaeresis", L"\u00FF", L"\u0178"},
        {"dotless i", L"\u0131", L"I"},
        {"dotted capital I", L"i", L"\u0130"},
        {"long s", L"\u017F", L"S"},
        {"Kelvin sign", L"k", L"\u212A"},
        {"Ohm sign", L"\u03C9", L"\u2126"},
        {"sharp s", L"\u00DF", L"\u1E9E"},
        {"final sigma", L"\u03C2", L"\u03A3"},
        {"sigma", L"\u03C3", L"\u03A3"},
        {"micro sign", L"\u00B5", L"\u039C"},
        {"Cyrillic", L"\u0436", L"\u0416"},
        {"fullwidth", L"\uFF41", L"\uFF21"},
        {"title case dz", L"\u01C5", L"\u01C4"},
        {"small dz", L"\u01C6", L"\u01C5"},
        {"Georgian", L"\u10D0", L"\u1C90"},
        {"Cherokee", L"\uAB70", L"\u13A0"},
        {"Armenian", L"\u0561", L"\u0531"},
        {"Glagolitic", L"\u2C30", L"\u2C00"},
        {"a letter and a digit", L"a", L"1"},
    };
    TempTree tree;
    int index = 0;
    for (const CaseRow& row : rows) {
        for (const bool reversed : {false, true}) {
            const std::wstring stored = L"q" + (reversed ? row.asked : row.stored);
            const std::wstring asked = L"q" + (reversed ? row.stored : row.asked);
            SCOPED_TRACE(std::string(row.what) + (reversed ? ", the other way" : ""));
            const std::string folder = std::string(1, 'c').append(std::to_string(++index));
            tree.Folder(folder);
            tree.File(Wide(folder) + L"\\" + stored, "x");
            const std::wstring base = Extended(tree.Path(folder)) + L"\\";
            const bool wineFinds = GetFileAttributesW((base + asked).c_str()) != INVALID_FILE_ATTRIBUTES;
            WinePaths paths(true);
            paths.Listed(base + L"*", StoredNames(base + L"*"), true);
            std::wstring path = base + asked;
            paths.UseLinuxFormWhereItReaches(path);
            const bool sameClass = path == base + asked;
            EXPECT_EQ(sameClass, wineFinds) << "the rule and Wine disagree";
        }
    }
}

TEST(WinePaths, ACaseVariantMadeSinceTheListingIsWhereTheFormsDiffer) {
    ASSERT_TRUE(UnderWine()) << kNotWine;
    for (const bool form : {true, false}) {
        SCOPED_TRACE(form ? "with the Linux form" : "without it");
        TempTree tree;
        tree.Folder("d");
        tree.File("fuente", "nuevo");
        const std::string d = tree.Path("d");
        Win32FileOps fs(Win32FileOps::kUserLocale, form);
        std::vector<DirEntry> entries;
        ASSERT_TRUE(fs.ListEntries("\\\\?\\" + d + "\\*.*", entries));
        // Made by another program since the listing.
        tree.File("d\\ALFA.PDF", "viejo");
        tree.File("d\\beta.pdf", "viejo");
        // An exact name is found both ways; a variant only by the ordinary
        // form, which the Linux form passes by.
        EXPECT_EQ(fs.CopyToNewFile(tree.Path("fuente"), "\\\\?\\" + d + "\\beta.pdf"), 80u);
        EXPECT_EQ(fs.CopyToNewFile(tree.Path("fuente"), "\\\\?\\" + d + "\\alfa.pdf"), form ? 0u : 80u);
        const std::vector<std::wstring> names = StoredNames(Extended(d) + L"\\*");
        EXPECT_EQ(std::count(names.begin(), names.end(), L"alfa.pdf"), form ? 1 : 0);
        EXPECT_EQ(*tree.Read("d\\ALFA.PDF"), "viejo");
    }
}

// A folder of many subfolders, one of each kind of target among them, made
// alike in two trees: with the Linux form and without it, a first run and a
// repeated one must leave the same files, names, rights and log lines.
const std::string kLongName = std::string(240, 'l');

void MakeRunTree(TempTree& tree, int subfolders) {
    tree.Folder("d");
    tree.Folder("fuera");
    tree.Folder("fuera\\carpeta");
    tree.File("fuera\\carpeta\\acta.pdf", Contents("enlace"));
    tree.File("fuera\\destino.pdf", "destino viejo");
    tree.File("fuera\\destino2.pdf", "destino2 viejo");
    tree.File("fuera\\duro.pdf", "duro viejo");
    // Made by the Linux form, which spares each new name a look-up in the
    // whole folder.
    const std::wstring linux = LinuxForm(tree.Path("d"));
    ASSERT_FALSE(linux.empty());
    for (int i = 1; i <= subfolders; ++i) {
        const std::string name = std::string(1, 's').append(std::to_string(10000 + i));
        ASSERT_TRUE(CreateDirectoryW((linux + Wide(name)).c_str(), nullptr)) << name;
        tree.File("d\\" + name + "\\acta.pdf", Contents("d\\" + name));
        // Every tenth target stands already, in another letter case.
        if (i % 10 == 0) LinuxFile(linux, Wide(name) + L".pdf", "viejo");
    }
    // The typed file name is ACTA.PDF: the sources are found in any case,
    // and each target ends in .PDF.
    for (const char* name : {"beta", "Gamma", "vinculo", "vinculo2", "m600", "duro"}) {
        tree.Folder(std::string("d\\") + name);
        tree.File(std::string("d\\") + name + "\\acta.pdf", Contents(name));
    }
    tree.Folder("d\\" + kLongName);
    tree.File("d\\" + kLongName + "\\acta.pdf", Contents("long"));
    // A target in another letter case, and a target with a case variant
    // beside it.
    tree.File("d\\BETA.pdf", "beta viejo");
    tree.File("d\\Gamma.PDF", "Gamma viejo");
    LinuxFile(linux, L"GAMMA.PDF", "GAMMA viejo");
    // Links: a subfolder, a target in another case and one of its exact name.
    ASSERT_TRUE(tree.LinuxLink("d\\enlace", LinuxPath(tree.Path("fuera\\carpeta"))));
    ASSERT_TRUE(tree.LinuxLink("d\\vinculo.pdf", LinuxPath(tree.Path("fuera\\destino.pdf"))));
    ASSERT_TRUE(tree.LinuxLink("d\\vinculo2.PDF", LinuxPath(tree.Path("fuera\\destino2.pdf"))));
    // Other rights, and a file of two names.
    tree.File("d\\m600.PDF", "m600 viejo");
    ASSERT_TRUE(tree.RunLinux("chmod", "600", "d\\m600.PDF", [&] {
        FileIdentity identity;
        FileIdentity plain;
        Win32FileOps fs(Win32FileOps::kUserLocale, false);
        return fs.Identify(tree.Path("d\\m600.PDF"), identity) && fs.Identify(tree.Path("fuera\\destino.pdf"), plain) &&
               identity.security != plain.security;
    }));
    const std::string quoted = std::string(1, '"').append(LinuxPath(tree.Path("fuera\\duro.pdf"))).append(1, '"');
    ASSERT_TRUE(tree.RunLinux("ln", quoted, "d\\duro.PDF", [&] { return tree.Read("d\\duro.PDF").has_value(); }));
}

// What a run left, readable from Windows: every entry's bytes, and the
// attributes and rights of the targets.
struct RunResult {
    std::vector<std::string> log;
    Snapshot files;
    std::map<std::string, std::string> rights;
};

RunResult RunOn(TempTree& tree, bool form) {
    RunResult result;
    const std::string start = CurrentDirectory();
    {
        Win32FileOps fs(Win32FileOps::kUserLocale, form);
        RecordingWindow window(tree.Path("d"), "ACTA.PDF");
        RunCopy(window, fs);
        result.log = window.log;
        result.log.push_back(window.panels[kCountsPanel]);
        EXPECT_TRUE(fs.EnterFolder(start));
    }
    // Paths from the root, which differs between the trees.
    for (std::string& line : result.log) {
        std::string shown;
        std::size_t from = 0;
        for (std::size_t at = line.find(tree.Root()); at != std::string::npos; at = line.find(tree.Root(), from)) {
            shown.append(line, from, at - from).append(1, '@');
            from = at + tree.Root().size();
        }
        line = shown.append(line, from, std::string::npos);
    }
    result.files = tree.Take();
    Win32FileOps reader(Win32FileOps::kUserLocale, false);
    for (const auto& [path, bytes] : result.files) {
        if (!bytes || path.rfind("d\\", 0) != 0 || path.find('\\', 2) != std::string::npos) continue;
        // Of the plain targets, every hundredth: a look at each costs time.
        const bool plain = path.rfind("d\\s1", 0) == 0;
        if (plain && path.find("00.") == std::string::npos) continue;
        FileIdentity identity;
        std::uint32_t attributes = 0;
        const std::string full = ExtendedLength(tree.Path(path));
        const bool attributesKnown = reader.Attributes(full, attributes);
        const bool identified = reader.Identify(full, identity);
        EXPECT_TRUE(attributesKnown) << path;
        result.rights[path] = std::to_string(attributes) + "/" +
                              (identified ? std::to_string(identity.links) + "/" + identity.security : "unknown");
    }
    return result;
}

void ExpectSameRuns(const RunResult& linux, const RunResult& ordinary) {
    EXPECT_EQ(linux.log.size(), ordinary.log.size());
    for (std::size_t i = 0; i < std::min(linux.log.size(), ordinary.log.size()); ++i) {
        SCOPED_TRACE("log line " + std::to_string(i));
        EXPECT_EQ(linux.log[i], ordinary.log[i]);
    }
    for (const auto& [path, bytes] : ordinary.files) {
        SCOPED_TRACE(path);
        const auto at = linux.files.find(path);
        ASSERT_NE(at, linux.files.end()) << "missing with the Linux form";
        EXPECT_TRUE(at->second == bytes) << "other contents with the Linux form";
    }
    for (const auto& [path, bytes] : linux.files) {
        EXPECT_TRUE(ordinary.files.count(path) == 1) << path << " made only with the Linux form";
    }
    for (const auto& [path, rights] : ordinary.rights) {
        SCOPED_TRACE(path);
        const auto at = linux.rights.find(path);
        EXPECT_TRUE(at != linux.rights.end() && at->second == rights) << "other attributes, links or rights";
    }
}

void CheckRunsAlike(TempTree& withForm, TempTree& without, int subfolders) {
    MakeRunTree(withForm, subfolders);
    MakeRunTree(without, subfolders);
    for (const char* run : {"a first run", "a repeated run"}) {
        SCOPED_TRACE(run);
        const RunResult linux = RunOn(withForm, true);
        const RunResult ordinary = RunOn(without, false);
        ExpectSameRuns(linux, ordinary);
        // What the ordinary form gives, as the table of docs/how-a-copy-is-made.md says.
        EXPECT_EQ(ordinary.log.back(), expected::Counts(subfolders + 8, 0));
        EXPECT_EQ(ordinary.files.count("d\\BETA.pdf"), 1u) << "the stored name stays";
        EXPECT_EQ(ordinary.files.count("d\\beta.PDF"), 0u);
        EXPECT_TRUE(ordinary.files.at("d\\GAMMA.PDF") == std::optional<std::string>("GAMMA viejo"));
        EXPECT_TRUE(ordinary.files.at("d\\Gamma.PDF") == std::optional<std::string>(Contents("Gamma")));
        EXPECT_TRUE(ordinary.files.at("fuera\\destino2.pdf") == std::optional<std::string>(Contents("vinculo2")));
        EXPECT_TRUE(ordinary.files.at("d\\" + kLongName + ".PDF") == std::optional<std::string>(Contents("long")));
        EXPECT_TRUE(ordinary.files.at("fuera\\duro.pdf") == std::optional<std::string>(Contents("duro")));
        EXPECT_TRUE(ordinary.files.at("d\\s10001.PDF") == std::optional<std::string>(Contents("d\\s10001")));
    }
}

TEST(WinePaths, RunsOverALargeFolderLeaveTheSameFilesWithTheLinuxFormAndWithout) {
    ASSERT_TRUE(UnderWine()) << kNotWine;
    TempTree withForm;
    TempTree without;
    CheckRunsAlike(withForm, without, 2000);
}

// The tests' share: scripts/wine-env.sh links dosdevices/unc/quorvane/pruebas
// in every prefix it prepares to a folder of the prefix, which Wine serves as
// this share; wine_get_unix_file_name gives a path through that link.
const std::string kShare = "\\\\quorvane\\pruebas";

TEST(WinePaths, OnAShareTheLinuxFormReachesTheSameFolderAndRunsLeaveTheSameFiles) {
    ASSERT_TRUE(UnderWine()) << kNotWine;
    ASSERT_NE(GetFileAttributesA((kShare + "\\").c_str()), INVALID_FILE_ATTRIBUTES)
        << "no share " << kShare << ": the prefix was not prepared by scripts/wine-env.sh";
    {
        TempTree share(kShare);
        share.Folder("d");
        share.File("d\\acta.pdf", "x");
        const std::wstring folder = L"\\\\?\\UNC" + Wide(share.Path("d")).substr(1);
        WinePaths paths(true);
        paths.Listed(folder + L"\\*", StoredNames(folder + L"\\*"), true);
        std::wstring path = folder + L"\\acta.pdf";
        paths.UseLinuxFormWhereItReaches(path);
        EXPECT_EQ(path.rfind(L"\\\\?\\unix\\", 0), 0u) << rtl::AnsiFromWide(path);
        EXPECT_TRUE(SameFile(path, folder + L"\\acta.pdf")) << rtl::AnsiFromWide(path);
    }
    TempTree withForm(kShare);
    TempTree without(kShare);
    CheckRunsAlike(withForm, without, 100);
}

}  // namespace
