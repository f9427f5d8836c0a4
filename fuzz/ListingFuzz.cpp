// libFuzzer target over the subfolder listing, the copy run and the path
// rules, on the in-memory file system: random trees (folders and files with
// attribute bits, folders that refuse to be entered or listed, copies that
// fail), random folder texts and file-name texts, with and without a
// double-byte code page.
//
// What must hold for every input:
// - nothing crashes, hangs or raises anything but the progress bar's refusal
//   of an empty range;
// - the listing gives the visible subfolders of the folder it leaves current,
//   in CompareNoCase order, the first enumerated of names that differ only in
//   letter case, and every name that holds '?';
// - names are handed out now and then as a conversion would render them,
//   with a backslash, a slash, a colon, '?' or '*' in them; such a name is
//   never copied, only logged with the text for an invalid name;
// - names with trailing dots and blanks and names of devices (nul, com1,
//   conin$, ...) are handed out too; a copy whose source or target the
//   system takes for a device is never made, only logged with the text for
//   an invalid name;
// - the run logs one line per name, and its two counts add up to the names;
// - every line's source path is the folder prefix, the name, a backslash and
//   the file-name text, and its target path the prefix, the name and the
//   extension;
// - what the system is handed is exact: the listed folder in extended-length
//   form, the name as listed and the extension without its trailing dots
//   and blanks; every target lies directly in the listed folder;
// - copies break part-way, renames and copies onto a name fail (for good or
//   for some attempts), temporaries cannot be made, folders take no writes,
//   and targets of every kind stand beside the subfolders: plain, stored in
//   another letter case, symbolic links (to a file or to nothing, listed as
//   reparse points or not), names of a file with other names, files with
//   other rights, held by another program, read-only or hidden. After every
//   copy its target is either what it was or a whole copy of its source,
//   and only the ways in place (the system's own copy) may leave what that
//   copy always left; a target that stood keeps its stored name, a link
//   stays the link it was and leads where it led, its links and its rights
//   stay, every name of a file shows the same bytes, and a new target has
//   the rights a new file in the listed folder gets. The system's own copy
//   is used for the ways in place alone, and no temporary is left in the
//   run's folder;
// - folders of the run's name stand in folders: stopped runs' (the file they
//   held with the run's mark, temporaries, a user's own file, a temporary
//   that cannot be removed), live runs' (their file held), and ones without
//   the mark, which are no run's. After the run no folder of the run is
//   left; in the listed folder a stopped run's temporaries are gone, its
//   held file with them unless a temporary stays, and its folder once
//   empty, while every other file stays as it was;
// - no folder changes its entries but the listed folder, the runs' folders
//   in it, and a folder that a target's link leads into;
// - the prefix, the extension and the last name agree with the plain
//   versions below;
// - no file but a target of a copy (or the file its link leads to, or
//   another name of its file) changes, and none disappears but what a
//   stopped run left.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "MemFileSystem.h"
#include "ForwardingFileOps.h"
#include "TargetCopy.h"
#include "WorkFolder.h"
#include "CopyRun.h"
#include "CopyWindow.h"
#include "Listing.h"
#include "Paths.h"
#include "RunTexts.h"
#include "SystemPaths.h"
#include "Exceptions.h"

namespace {

[[noreturn]] void Broken(const std::string& what) {
    std::fprintf(stderr, "invariant broken: %s\n", what.c_str());
    std::abort();
}

void Expect(bool ok, const std::string& what) {
    if (!ok) Broken(what);
}

// ---- plain versions of the text rules

bool IsLead(unsigned char byte, bool dbcs) {
    return dbcs && ((byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC));
}

// The text cut into characters: (first byte, length) pairs.
std::vector<std::pair<std::size_t, std::size_t>> Characters(const std::string& text, bool dbcs) {
    std::vector<std::pair<std::size_t, std::size_t>> chars;
    std::size_t i = 0;
    while (i < text.size()) {
        const bool pair = IsLead(static_cast<unsigned char>(text[i]), dbcs) && i + 1 < text.size();
        chars.emplace_back(i, pair ? 2 : 1);
        i += pair ? 2 : 1;
    }
    return chars;
}

bool IsChar(const std::string& text, std::pair<std::size_t, std::size_t> c, char what) {
    return c.second == 1 && text[c.first] == what;
}

std::string PlainPrefix(const std::string& folder, bool dbcs) {
    const auto chars = Characters(folder, dbcs);
    if (!chars.empty() && IsChar(folder, chars.back(), '\\')) return folder;
    return folder + "\\";
}

// A slash separates folders as a backslash does.
std::string PlainExtension(const std::string& name, bool dbcs) {
    const auto chars = Characters(name, dbcs);
    for (auto it = chars.rbegin(); it != chars.rend(); ++it) {
        if (IsChar(name, *it, '.')) return name.substr(it->first);
        if (IsChar(name, *it, '\\') || IsChar(name, *it, '/') || IsChar(name, *it, ':')) return {};
    }
    return {};
}

// The end of a file name as the system keeps it: no trailing dots or blanks.
std::string WithoutTrailingDotsAndBlanks(std::string text) {
    while (!text.empty() && (text.back() == '.' || text.back() == ' ')) text.pop_back();
    return text;
}

// A full path from a drive root or a share in extended-length form.
std::string ExtendedForm(const std::string& full) {
    if (full.size() >= 2 && full[0] == '\\' && full[1] == '\\') return "\\\\?\\UNC\\" + full.substr(2);
    return "\\\\?\\" + full;
}

// An extended-length path as the in-memory file system lists its files.
std::string OrdinaryForm(const std::string& path) {
    if (path.compare(0, 8, "\\\\?\\UNC\\") == 0) return "\\\\" + path.substr(8);
    if (path.compare(0, 4, "\\\\?\\") == 0) return path.substr(4);
    return path;
}

std::string PlainLastName(const std::string& path, bool dbcs) {
    const auto chars = Characters(path, dbcs);
    for (auto it = chars.rbegin(); it != chars.rend(); ++it)
        if (IsChar(path, *it, '\\')) return path.substr(it->first + 1);
    return path;
}

bool HoldsBackslash(const std::string& text, bool dbcs) {
    for (const auto& c : Characters(text, dbcs))
        if (IsChar(text, c, '\\')) return true;
    return false;
}

// A name that as a path would name something else: empty or a dot entry
// (the folder itself or the one above), a separator, a colon or a wildcard
// in it.
bool IsPlainName(const std::string& name, bool dbcs) {
    if (name.empty() || name == "." || name == "..") return false;
    for (const auto& c : Characters(name, dbcs))
        for (const char bad : {'\\', '/', ':', '*', '?'})
            if (IsChar(name, c, bad)) return false;
    return true;
}

// No stored name holds a wildcard; '?' stands for a character the code page
// lacks.
bool HoldsWildcard(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

std::string PlainTrim(std::string text) {
    while (!text.empty() && (text.back() == '.' || static_cast<unsigned char>(text.back()) < 33)) text.pop_back();
    return text;
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Whether the input being run is in code page 932: letter case is never
// folded in the second byte of a character.
bool gDoubleByte = false;

bool SameNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (const auto& [at, length] : Characters(a, gDoubleByte)) {
        if (length == 2 ? a.compare(at, 2, b, at, 2) != 0 : Upper(a[at]) != Upper(b[at])) return false;
    }
    return true;
}

// A folder text as the run shows it in its lines: as the system reads it,
// unless it is empty or in the extended-length or device form.
std::string ShownFolder(const std::string& text, MemFileSystem& fs) {
    if (text.empty() || text.rfind("\\\\?\\", 0) == 0 || text.rfind("\\\\.\\", 0) == 0) return text;
    std::string full;
    return fs.FullPath(text, full) && !full.empty() ? full : text;
}

// One copy of a subfolder's file as the run made it.
struct Copy {
    std::string source;
    std::string target;
    CopyOutcome outcome;
};

// The folder that holds `path` as the system reads it: in ordinary form,
// ending in its separator, which in a double-byte code page is no trail
// byte of a character.
std::string ParentAsRead(const std::string& path, bool dbcs) {
    const std::string ordinary = OrdinaryForm(path);
    const auto chars = Characters(ordinary, dbcs);
    std::size_t end = chars.size();
    if (end > 0 && IsChar(ordinary, chars[end - 1], '\\')) --end;
    for (std::size_t i = end; i-- > 0;) {
        if (IsChar(ordinary, chars[i], '\\')) return ordinary.substr(0, chars[i].first + 1);
    }
    return {};
}

// What a copy must keep of its target, as the model tells it.
struct TargetState {
    std::optional<std::string> contents;  // read through a link
    std::optional<std::string> stored;    // the entry's name as stored
    std::optional<std::string> link;      // where the entry leads
    bool identified = false;
    FileIdentity identity;
    std::uint32_t attributes = 0;
};

TargetState StateOf(MemFileSystem& fs, const std::string& path) {
    TargetState state;
    state.contents = fs.Contents(path);
    state.stored = fs.StoredName(path);
    state.link = fs.LinkOf(path);
    state.identified = fs.Identify(path, state.identity);
    fs.Attributes(path, state.attributes);
    return state;
}

// The names of one file, as the scenario made them.
using LinkGroup = std::vector<std::string>;

// The in-memory file system as the run sees it, and the observer of its
// copies: every copy's target compared before and after, the system's own
// copies and the temporaries watched.
class RunFileOps final : public ForwardingFileOps, public CopyObserver {
public:
    RunFileOps(MemFileSystem& fs, const std::vector<LinkGroup>& groups, bool dbcs)
        : ForwardingFileOps(fs), fs_(fs), groups_(groups), dbcs_(dbcs) {}

    void BeforeCopy(const std::string& source, const std::string& target) override {
        Expect(!inCopy_, "one copy at a time");
        inCopy_ = true;
        source_ = source;
        target_ = target;
        systemCopies_ = 0;
        before_ = StateOf(fs_, target);
        sourceBefore_ = fs_.Contents(source);
    }

    void AfterCopy(const std::string& source, const std::string& target, const CopyOutcome& outcome) override {
        Expect(inCopy_ && source == source_ && target == target_, "the copy told after is the one told before");
        inCopy_ = false;
        const CopyWayRow& way = CopyWayOf(outcome.way);
        const std::string what = std::string(" (") + way.name + ", code " + std::to_string(outcome.code) + ": " +
                                 source + " -> " + target + ")";
        const TargetState after = StateOf(fs_, target);
        // The system's own copy for the in-place ways alone: once, or again
        // while a moment's lock refuses it.
        Expect(way.inPlace ? systemCopies_ >= 1u : systemCopies_ == 0u,
               "the system's own copy only for a way in place" + what);
        if (!way.inPlace) {
            Expect((outcome.code == 0) == (outcome.way != CopyWay::kNotCopied), "a copy not in place succeeds" + what);
        }
        // The target holds its old bytes or a whole copy of its source; only
        // the system's own copy may leave what it always left.
        if (outcome.code == 0) {
            Expect(sourceBefore_ && after.contents == sourceBefore_, "a copy made holds its whole source" + what);
        } else if (!way.inPlace) {
            Expect(after.contents == before_.contents, "a failed copy leaves the target as it was" + what);
        }
        if (before_.stored) {
            // The same entry: its stored name, where it leads, its links and
            // its rights.
            Expect(after.stored == before_.stored, "a replaced target keeps its stored name " + *before_.stored + what);
            Expect(after.link == before_.link, "a link stays the link it was" + what);
            if (before_.identified) {
                Expect(after.identified && after.identity.links == before_.identity.links,
                       "a target keeps its links" + what);
                Expect(after.identity.finalPath == before_.identity.finalPath, "a target leads where it led" + what);
                Expect(after.identity.security == before_.identity.security, "a target keeps its rights" + what);
            }
            // A folder stays a folder, a link a link; the read-only bit
            // comes with the source's, as with the system's own copy.
            constexpr std::uint32_t kBits = attr::kDirectory | attr::kReparsePoint;
            Expect((after.attributes & kBits) == (before_.attributes & kBits), "a target keeps what it is" + what);
        } else if (outcome.code == 0) {
            // A new target has the rights a new file in the listed folder gets.
            FileIdentity folder;
            Expect(fs_.Identify(ExtendedForm(ParentAsRead(target, dbcs_)), folder) && after.identified &&
                       after.identity.security == folder.security,
                   "a new target has a new file's rights" + what);
        }
        // Every name of a file shows the same bytes.
        for (const LinkGroup& group : groups_) {
            const std::optional<std::string> first = fs_.Contents(group.front());
            for (const std::string& name : group)
                Expect(fs_.Contents(name) == first, "hard-linked names show one file: " + name + what);
        }
        // No temporary is left in the run's folders.
        std::vector<DirEntry> entries;
        const std::string listed = ExtendedForm(ParentAsRead(target, dbcs_));
        if (fs_.ListEntries(listed + "*.*", entries)) {
            for (const DirEntry& entry : entries) {
                if ((entry.attributes & attr::kDirectory) == 0 || !IsWorkFolderName(entry.name)) continue;
                if (!madeFolders_.count(listed + entry.name)) continue;
                std::vector<DirEntry> inside;
                fs_.ListEntries(listed + entry.name + "\\*.*", inside);
                for (const DirEntry& file : inside) {
                    Expect(file.name == "." || file.name == ".." || IsMarkName(file.name),
                           "no temporary left: " + entry.name + "\\" + file.name + what);
                }
            }
        }
        copies.push_back(Copy{source, target, outcome});
        if (outcome.code == 0 || way.inPlace) written.push_back(target);
    }

    std::uint32_t CopyReplacing(const std::string& source, const std::string& target) override {
        Expect(inCopy_ && source == source_ && target == target_,
               "the system's own copy only of a subfolder's file onto its target: " + source + " -> " + target);
        ++systemCopies_;
        return ForwardingFileOps::CopyReplacing(source, target);
    }
    std::uint32_t MakeFolder(const std::string& path, std::uint32_t attributes) override {
        const std::uint32_t made = ForwardingFileOps::MakeFolder(path, attributes);
        if (made == 0) madeFolders_.insert(path);
        return made;
    }

    std::vector<Copy> copies;
    // The targets that a copy wrote, or that the system's own copy met.
    std::vector<std::string> written;
    const std::set<std::string>& MadeFolders() const { return madeFolders_; }

private:
    MemFileSystem& fs_;
    const std::vector<LinkGroup>& groups_;
    bool dbcs_;
    bool inCopy_ = false;
    std::string source_;
    std::string target_;
    unsigned systemCopies_ = 0;
    TargetState before_;
    std::optional<std::string> sourceBefore_;
    std::set<std::string> madeFolders_;
};

// ---- the window the run writes to: what it would show at the end

class DisplayWindow final : public CopyWindow {
public:
    DisplayWindow(std::string folder, std::string fileName)
        : folder_(std::move(folder)), fileName_(std::move(fileName)) {}

    std::string FolderText() override { return folder_; }
    std::string FileNameText() override { return fileName_; }
    void ClearLog() override { lines.clear(); }
    void AddLogLine(const std::string& line) override { lines.push_back(line); }
    void SetPanelText(int panel, const std::string& text) override {
        Expect(panel == kCountsPanel || panel == kActionPanel, "panel index");
        panels[panel] = text;
    }
    void RepaintStatusBar() override {}
    void SetProgressMin(int value) override { min = value; }
    void SetProgressMax(int value) override {
        if (value < min) throw EInvalidOperation(kProgressOutOfRange);
        max = value;
    }
    void SetProgressPosition(int value) override {
        Expect(value >= min && value <= max, "progress position inside its range");
        position = value;
    }
    void RepaintProgressBar() override {}

    std::vector<std::string> lines;
    std::string panels[kRunPanels];
    int min = 0;
    int max = 100;
    int position = 0;

private:
    std::string folder_;
    std::string fileName_;
};

// ---- the scenario, built from the input

const char kNameBytes[] = "aAbBzZ19 ._-~\xE1\xF1\x83\x95";
// Names the system's ordinary path rules read otherwise: trailing dots and
// blanks, devices with and without an extension.
const std::vector<std::string> kSpecialNames = {
    "2023.", "2023", "2023. .", "2023 ",  "a..",  "a. ",   ".",      " ",       "nul",  "NUL.pdf", "con", "con.x",
    "aux",   "prn",  "com1",    "COM9.a", "lpt1", "lpt9.", "conin$", "CONOUT$", "nul ", "com0",    "lpt"};
// Codes of a copy that breaks or is refused: the temporary refused (5, 19),
// another volume (17), in use (32, 33), a share that drops (59, 64), a
// full disk (112), a device gone (1167).
const std::vector<std::uint32_t> kFailures = {5, 17, 19, 32, 33, 59, 64, 112, 1167};
const char kTextBytes[] = "\\\\\\/:..*?aAbB1 \xE1\x83\x5C\x95";

std::string RandomText(FuzzedDataProvider& in, const char* alphabet, std::size_t alphabetSize, std::size_t maxLength) {
    const std::size_t length = in.ConsumeIntegralInRange<std::size_t>(0, maxLength);
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
        // Now and then a raw byte, so that every byte value can appear.
        if (in.ConsumeIntegralInRange(0, 15) == 0)
            text += static_cast<char>(in.ConsumeIntegral<unsigned char>());
        else
            text += alphabet[in.ConsumeIntegralInRange<std::size_t>(0, alphabetSize - 2)];
    }
    return text;
}

std::string Join(const std::string& folder, const std::string& name) {
    return (!folder.empty() && folder.back() == '\\' ? folder : folder + "\\") + name;
}

// A run's folder that the scenario leaves in a folder, as a stopped run or
// a live one leaves it; paths in extended-length form.
struct Leftover {
    std::string folder;
    bool live = false;                 // its file held, as by a run that goes on
    bool marked = false;               // its held file holds the run's mark
    std::vector<std::string> ours;     // what a run makes there: temporaries, the held file
    std::vector<std::string> mayStay;  // whose removal is refused
};

struct Scenario {
    bool dbcs = false;
    char rendered = 0;  // what '~' in a stored name is handed out as, or 0
    std::string folderText;
    std::string fileName;
    std::vector<LinkGroup> groups;  // names of one file, extended-length form
    std::vector<Leftover> leftovers;
    std::vector<std::string> unwritable;  // folders that take no new entry, extended-length form
};

// ASCII letters in the other case.
std::string OtherCase(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 32);
        } else if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c + 32);
        }
    }
    return text;
}

template <typename T>
const T& Pick(FuzzedDataProvider& in, const std::vector<T>& items) {
    return items[in.ConsumeIntegralInRange<std::size_t>(0, items.size() - 1)];
}

Scenario Build(const std::uint8_t* data, std::size_t size, MemFileSystem& fs) {
    FuzzedDataProvider in(data, size);
    Scenario s;
    s.dbcs = in.ConsumeBool();
    gDoubleByte = s.dbcs;
    if (s.dbcs) fs.UseCodePage932();
    // A conversion with best fit turns characters into separators; one
    // without it gives '?'. '~' in a stored name stands for such a character.
    const char kRendered[] = {0, '\\', '/', ':', '?', '*'};
    s.rendered = kRendered[in.ConsumeIntegralInRange<std::size_t>(0, sizeof kRendered - 1)];
    if (s.rendered != 0) {
        const char to = s.rendered;
        fs.HandOutNamesAs([to](const std::string& stored) {
            std::string name = stored;
            for (char& c : name)
                if (c == '~') c = to;
            return name;
        });
    }

    std::vector<std::string> folders = {"C:\\", "D:\\", "\\\\SRV\\SHARE"};
    std::vector<std::string> files;
    try {
        fs.AddFolder("D:\\");
        fs.AddFolder("\\\\SRV\\SHARE");
    } catch (const std::invalid_argument&) {
    }
    const int nodes = in.ConsumeIntegralInRange(0, 40);
    for (int i = 0; i < nodes; ++i) {
        const std::string name = in.ConsumeIntegralInRange(0, 5) == 0
                                     ? Pick(in, kSpecialNames)
                                     : RandomText(in, kNameBytes, sizeof kNameBytes, 6);
        // Set up in extended-length form, so that the name stays as it is.
        const std::string path = ExtendedForm(Join(Pick(in, folders), name));
        const std::uint32_t bits = in.ConsumeIntegral<std::uint8_t>() &
                                   (attr::kHidden | attr::kSystem | attr::kVolume | MemFileSystem::kReadOnly);
        try {
            if (in.ConsumeIntegralInRange(0, 2) != 0) {
                fs.AddFolder(path, in.ConsumeBool() ? bits : 0);
                folders.push_back(OrdinaryForm(path));
            } else {
                fs.AddFile(path, RandomText(in, kNameBytes, sizeof kNameBytes, 4), bits);
                files.push_back(OrdinaryForm(path));
            }
        } catch (const std::invalid_argument&) {
        }
    }
    const int faults = in.ConsumeIntegralInRange(0, 4);
    for (int i = 0; i < faults; ++i) {
        try {
            switch (in.ConsumeIntegralInRange(0, 3)) {
            case 0: fs.DenyEnter(ExtendedForm(Pick(in, folders))); break;
            case 1: fs.DenyList(ExtendedForm(Pick(in, folders))); break;
            case 2:
                fs.FailCopiesTo(ExtendedForm(Join(Pick(in, folders), RandomText(in, kNameBytes, sizeof kNameBytes, 6))),
                                in.ConsumeIntegralInRange<std::uint32_t>(1, 200));
                break;
            default:
                fs.SetErrorText(in.ConsumeIntegralInRange<std::uint32_t>(1, 200),
                                RandomText(in, kTextBytes, sizeof kTextBytes, 300));
                break;
            }
        } catch (const std::invalid_argument&) {
        }
    }
    try {
        fs.SetCurrentFolder(Pick(in, folders));
    } catch (const std::invalid_argument&) {
    }

    // A folder text near the tree most of the time, raw bytes now and then.
    const std::string base = Pick(in, folders);
    switch (in.ConsumeIntegralInRange(0, 5)) {
    case 0: s.folderText = base; break;
    case 1: s.folderText = base + "\\"; break;
    case 2: s.folderText = PlainLastName(base, s.dbcs); break;
    case 3: s.folderText = base.size() > 2 ? base.substr(2) : base; break;
    case 4: s.folderText = base + RandomText(in, kTextBytes, sizeof kTextBytes, 8); break;
    default: s.folderText = RandomText(in, kTextBytes, sizeof kTextBytes, 24); break;
    }
    s.fileName = in.ConsumeBool() && !files.empty() ? PlainLastName(Pick(in, files), s.dbcs)
                                                    : RandomText(in, kTextBytes, sizeof kTextBytes, 16);
    // Give some folders the file, so that copies succeed as well as fail.
    if (in.ConsumeBool()) {
        for (const std::string& folder : folders) {
            if (!in.ConsumeBool()) continue;
            try {
                fs.AddFile(ExtendedForm(Join(folder, s.fileName)), RandomText(in, kNameBytes, sizeof kNameBytes, 4));
                files.push_back(Join(folder, s.fileName));
            } catch (const std::invalid_argument&) {
            }
        }
    }
    // Failures between the copy and the replacement, and files in the way.
    const int copyFaults = in.ConsumeIntegralInRange(0, 6);
    for (int i = 0; i < copyFaults; ++i) {
        const std::string folder = ExtendedForm(Pick(in, folders));
        const std::uint32_t code = Pick(in, kFailures);
        try {
            switch (in.ConsumeIntegralInRange(0, 4)) {
            case 0: fs.BreakCopiesFrom(Join(folder, s.fileName), code); break;
            case 1:
                fs.FailMovesTo(folder + WithoutTrailingDotsAndBlanks(PlainExtension(s.fileName, s.dbcs)), code);
                break;
            case 2:
                fs.FailCopiesTo(Join(folder, kWorkFolderName + std::string("1\\1") + kTemporaryExtension), code);
                break;
            case 3:
                fs.FailCopiesTo(folder + WithoutTrailingDotsAndBlanks(PlainExtension(s.fileName, s.dbcs)), code);
                break;
            default:
                // A lock that lasts some attempts, or for good.
                fs.FailMovesTo(folder + WithoutTrailingDotsAndBlanks(PlainExtension(s.fileName, s.dbcs)), code,
                               in.ConsumeBool() ? MemFileSystem::kAlways
                                                : in.ConsumeIntegralInRange<std::uint32_t>(1, 7));
                break;
            }
        } catch (const std::invalid_argument&) {
        }
    }
    // Targets of every kind beside the subfolders: plain, stored in another
    // letter case, a link (listed as a reparse point or not, leading to a
    // file or nowhere), a name of a file with others, other rights, held by
    // another program, read-only or hidden.
    const std::string extension = WithoutTrailingDotsAndBlanks(PlainExtension(s.fileName, s.dbcs));
    const std::vector<std::string> subfolders(folders.begin() + 3, folders.end());
    for (const std::string& folder : subfolders) {
        const std::string target = ExtendedForm(folder + extension);
        const std::string bytes = RandomText(in, kNameBytes, sizeof kNameBytes, 4);
        try {
            switch (in.ConsumeIntegralInRange(0, 11)) {
            case 0: fs.AddFile(target, bytes); break;
            case 1: {
                const std::size_t slash = target.rfind('\\');
                fs.AddFile(target.substr(0, slash + 1) + OtherCase(target.substr(slash + 1)), bytes);
                break;
            }
            case 2:
                if (!files.empty()) {
                    fs.AddLink(target, ExtendedForm(Pick(in, files)), in.ConsumeBool() ? attr::kReparsePoint : 0);
                }
                break;
            case 3: fs.AddLink(target, ExtendedForm(Join(Pick(in, folders), "falta" + extension))); break;
            case 4:
                if (!files.empty()) {
                    const std::string other = ExtendedForm(Pick(in, files));
                    fs.AddHardLink(target, other);
                    // One group for all the names of one file.
                    bool joined = false;
                    for (LinkGroup& group : s.groups) {
                        if (group.front() != other) continue;
                        group.push_back(target);
                        joined = true;
                    }
                    if (!joined) s.groups.push_back(LinkGroup{other, target});
                }
                break;
            case 5:
                fs.AddFile(target, bytes);
                fs.SetSecurity(target, "otros derechos");
                break;
            case 6:
                fs.AddFile(target, bytes);
                fs.Hold(target);
                break;
            case 7: fs.AddFile(target, bytes, in.ConsumeBool() ? MemFileSystem::kReadOnly : attr::kHidden); break;
            default: break;
            }
        } catch (const std::invalid_argument&) {
        }
    }
    // Folders of runs: stopped ones with their temporaries, the file they
    // held or not, a user's own file, a temporary that cannot be removed;
    // live ones, whose file is held.
    const int leftovers = in.ConsumeIntegralInRange(0, 3);
    for (int i = 0; i < leftovers; ++i) {
        Leftover left;
        const std::string name = kWorkFolderName + std::to_string(in.ConsumeIntegralInRange(1, 3));
        left.folder = ExtendedForm(Join(Pick(in, folders), name));
        // One scenario for each folder; and a folder named so, which a
        // parent's name ending in a lead byte would swallow.
        std::string read;
        if (fs.IsFolder(left.folder) || !fs.FullPath(left.folder, read) || PlainLastName(read, s.dbcs) != name)
            continue;
        try {
            fs.AddFolder(left.folder, attr::kHidden);
            const int temporaries = in.ConsumeIntegralInRange(0, 2);
            for (int t = 0; t < temporaries; ++t) {
                const std::string temporary = left.folder + "\\" + std::to_string(in.ConsumeIntegralInRange(1, 12)) +
                                              kTemporaryExtension;
                fs.AddFile(temporary, RandomText(in, kNameBytes, sizeof kNameBytes, 4));
                left.ours.push_back(temporary);
                if (in.ConsumeIntegralInRange(0, 3) == 0) {
                    fs.FailRemovesOf(temporary, in.ConsumeBool() ? 5 : 32,
                                     in.ConsumeBool() ? MemFileSystem::kAlways
                                                      : in.ConsumeIntegralInRange<std::uint32_t>(1, 7));
                    left.mayStay.push_back(temporary);
                }
            }
            if (in.ConsumeBool()) {
                fs.AddFile(left.folder + "\\" + kHoldName, kHoldMark);
                left.marked = true;
                left.ours.push_back(left.folder + "\\" + kHoldName);
                left.live = in.ConsumeBool();
                if (left.live) fs.Hold(left.folder + "\\" + kHoldName);
            }
            if (in.ConsumeIntegralInRange(0, 3) == 0) fs.AddFile(left.folder + "\\notas.tmp.txt", "del usuario");
            s.leftovers.push_back(left);
        } catch (const std::invalid_argument&) {
        }
    }
    // Rights and writes of folders.
    const int folderFaults = in.ConsumeIntegralInRange(0, 2);
    for (int i = 0; i < folderFaults; ++i) {
        const std::string folder = ExtendedForm(Pick(in, folders));
        try {
            if (in.ConsumeBool()) {
                fs.SetSecurity(folder, "carpeta " + std::to_string(i));
            } else {
                fs.DenyWrites(folder);
                s.unwritable.push_back(folder);
            }
        } catch (const std::invalid_argument&) {
        }
    }
    return s;
}

// ---- the checks

void CheckTextRules(const std::string& text, MemFileSystem& fs, bool dbcs) {
    const CodePage codePage = fs.LeadBytes();
    Expect(FolderPrefix(text, codePage) == PlainPrefix(text, dbcs), "folder prefix of [" + text + "]");
    Expect(Extension(text, codePage) == PlainExtension(text, dbcs), "extension of [" + text + "]");
    Expect(UltimaCarpeta(text, codePage) == PlainLastName(text, dbcs), "last name of [" + text + "]");
}

// `listed`: the folder enumerated, ending in its separator.
void CheckListing(const Scenario& s, MemFileSystem& fs, NameList& names, std::string& listed) {
    names = ObtenerSubcarpetas(s.folderText, fs);
    if (names.empty()) return;
    // A non-empty list is the listing of the folder left current.
    listed = PlainPrefix(fs.CurrentFolder(), s.dbcs);
    std::vector<DirEntry> entries;
    Expect(fs.ListEntries(listed + "*.*", entries), "the listed folder can be enumerated");
    std::vector<std::string> expected;
    for (const DirEntry& e : entries) {
        if ((e.attributes & (attr::kHidden | attr::kSystem | attr::kVolume)) != 0) continue;
        if ((e.attributes & attr::kDirectory) == 0 || e.name == "." || e.name == "..") continue;
        // Dropped when an earlier kept name is equal to it and the same name
        // but for letter case, unless either holds a wildcard. Otherwise
        // inserted at its place, after equal names that are not longer.
        bool variant = false;
        for (const std::string& kept : expected) {
            if (fs.CompareNoCase(e.name, kept) == 0 && SameNoCase(e.name, kept) && !HoldsWildcard(e.name) &&
                !HoldsWildcard(kept)) {
                variant = true;
                break;
            }
        }
        if (variant) continue;
        std::size_t at = 0;
        for (; at < expected.size(); ++at) {
            const int c = fs.CompareNoCase(e.name, expected[at]);
            if (c < 0 || (c == 0 && e.name.size() < expected[at].size())) break;
        }
        expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(at), e.name);
    }
    Expect(names == expected, "listing of [" + s.folderText + "] in " + listed);
    for (const std::string& name : names) {
        Expect(!name.empty(), "a name");
        if (s.rendered == 0) Expect(!HoldsBackslash(name, s.dbcs), "a plain name: [" + name + "]");
    }
}

void CheckWhatTheRunLeft(const Scenario& s, MemFileSystem& fs, const RunFileOps& run, const std::string& exactFolder,
                         const std::map<std::string, std::string>& before,
                         const std::map<std::string, std::uint64_t>& changesBefore,
                         const std::map<std::string, std::string>& linksBefore);

// `listed`: the folder the listing enumerated, where every copy is made.
void CheckRun(const Scenario& s, MemFileSystem& fs, const NameList& names, const std::string& listed) {
    RunFileOps run(fs, s.groups, s.dbcs);
    const std::string folder = ShownFolder(s.folderText, fs);
    const std::string prefix = PlainPrefix(folder, s.dbcs);
    const std::string extension = PlainExtension(s.fileName, s.dbcs);
    const std::string exactFolder = ExtendedForm(listed);
    const std::string exactExtension = WithoutTrailingDotsAndBlanks(extension);
    const std::map<std::string, std::string> before = fs.Files();
    const std::map<std::string, std::uint64_t> changesBefore = fs.FolderChanges();
    const std::map<std::string, std::string> linksBefore = fs.Links();

    DisplayWindow window(s.folderText, s.fileName);
    bool refused = false;
    try {
        RunCopy(window, run, &run);
    } catch (const EInvalidOperation&) {
        refused = true;
    }
    const std::size_t n = names.size();
    const auto& copies = run.copies;
    if (n == 0) {
        Expect(refused, "an empty list stops the run at the progress range");
        Expect(window.lines.empty() && copies.empty(), "nothing copied nor logged without names");
        Expect(window.panels[0].empty() && window.panels[1] == runtext::kStarting, "panels after a refused range");
        Expect(fs.Files() == before, "no file touched without names");
        return;
    }
    Expect(!refused, "the run goes to its end");
    Expect(window.lines.size() == n, "one line per name");
    std::size_t copied = 0;
    std::size_t failed = 0;
    std::size_t next = 0;  // the next copy call
    for (std::size_t i = 0; i < n; ++i) {
        const std::string source = prefix + names[i] + "\\" + s.fileName;
        const std::string target = prefix + names[i] + extension;
        const std::string head = source + runtext::kArrow + target;
        // No copy for a name or a target that would reach elsewhere, nor for
        // what the system takes for a device.
        if (!IsPlainName(names[i], s.dbcs) || !IsPlainName(names[i] + extension, s.dbcs) || fs.IsDevice(source) ||
            fs.IsDevice(target)) {
            ++failed;
            Expect(window.lines[i] == runtext::kError + head + runtext::kSystemTextMark + PlainTrim(fs.ErrorText(123)),
                   "line of a name that is not copied: " + window.lines[i]);
            continue;
        }
        Expect(next < copies.size(), "a copy for a plain name");
        const Copy& copy = copies[next++];
        const std::uint32_t result = copy.outcome.code;
        // Every target lies directly in the listed folder.
        Expect(copy.target.compare(0, exactFolder.size(), exactFolder) == 0 &&
                   !HoldsBackslash(copy.target.substr(exactFolder.size()), s.dbcs),
               "target directly in the listed folder " + exactFolder + ": " + copy.target);
        Expect(copy.target == exactFolder + names[i] + exactExtension, "exact target " + copy.target);
        Expect(copy.source.compare(0, 4, "\\\\?\\") == 0, "exact source " + copy.source);
        // A plain file name is below the subfolder as it stands.
        if (IsPlainName(s.fileName, s.dbcs) && !s.fileName.empty() &&
            WithoutTrailingDotsAndBlanks(s.fileName) == s.fileName)
            Expect(copy.source == exactFolder + names[i] + "\\" + s.fileName, "exact source " + copy.source);
        if (result == 0) {
            ++copied;
            Expect(window.lines[i] == runtext::kCopied + head, "line " + window.lines[i]);
        } else {
            ++failed;
            Expect(window.lines[i] ==
                       runtext::kError + head + runtext::kSystemTextMark + PlainTrim(fs.ErrorText(result)),
                   "line " + window.lines[i]);
        }
    }
    Expect(next == copies.size(), "no copy but one per name that may be copied");
    Expect(copied + failed == n, "counts add up");
    Expect(window.panels[0] ==
               runtext::kCopiedCount + std::to_string(copied) + runtext::kFailedCount + std::to_string(failed),
           "counts panel " + window.panels[0]);
    Expect(window.panels[1] == runtext::kFinished, "last action panel");
    Expect(window.max == static_cast<int>(n) - 1 && window.position == window.max, "progress at its end");

    CheckWhatTheRunLeft(s, fs, run, exactFolder, before, changesBefore, linksBefore);
}

// Whether `path` lies in `folder` (ending in a backslash), letter case ignored.
bool Inside(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() && SameNoCase(path.substr(0, folder.size()), folder);
}

// A folder's path without its trailing backslash, in ordinary form.
std::string FolderKey(const std::string& folder) {
    std::string key = OrdinaryForm(folder);
    while (!key.empty() && key.back() == '\\') key.pop_back();
    return key;
}

// Whether two paths name one folder, as the system finds them: two folders
// may differ only in letter case.
bool SameFolder(MemFileSystem& fs, const std::string& a, const std::string& b) {
    FileIdentity first;
    FileIdentity second;
    return fs.Identify(ExtendedForm(OrdinaryForm(a)), first) && fs.Identify(ExtendedForm(OrdinaryForm(b)), second) &&
           first.finalPath == second.finalPath;
}

// Whether the scenario took the writes of the folder away.
bool Unwritable(const Scenario& s, const std::string& folder) {
    for (const std::string& denied : s.unwritable)
        if (SameNoCase(FolderKey(denied), FolderKey(folder))) return true;
    return false;
}

bool Listed(const std::vector<std::string>& paths, const std::string& path) {
    for (const std::string& p : paths)
        if (SameNoCase(OrdinaryForm(p), OrdinaryForm(path))) return true;
    return false;
}

// After the run: only its targets changed (and the files their links lead
// to and the other names of their files), nothing of the run is left, dead
// leftovers in the listed folder are gone and live ones untouched, and no
// folder but the listed one and the runs' own was written.
void CheckWhatTheRunLeft(const Scenario& s, MemFileSystem& fs, const RunFileOps& run, const std::string& exactFolder,
                         const std::map<std::string, std::string>& before,
                         const std::map<std::string, std::uint64_t>& changesBefore,
                         const std::map<std::string, std::string>& linksBefore) {
    // The listed folder as the system reads the run's paths in it: a folder
    // text that ends in a lone lead byte gets a backslash that the system
    // reads as that character's trail byte.
    const std::string listed = ParentAsRead(exactFolder + "x", s.dbcs);
    // What the copies may write: each target, the file its link leads to,
    // the other names of its file.
    std::vector<std::string> writable;
    std::vector<std::string> linkFolders;
    for (const std::string& target : run.written) {
        writable.push_back(OrdinaryForm(target));
        for (const auto& [link, pointsTo] : linksBefore) {
            if (!SameNoCase(link, OrdinaryForm(target))) continue;
            writable.push_back(OrdinaryForm(pointsTo));
            linkFolders.push_back(ParentAsRead(pointsTo, s.dbcs));
        }
    }
    // Every name of a file written, whether a target or the file a link
    // leads to.
    for (const LinkGroup& group : s.groups) {
        bool written = false;
        for (const std::string& path : writable) written = written || Listed(group, path);
        if (!written) continue;
        for (const std::string& name : group) writable.push_back(OrdinaryForm(name));
    }
    // A folder text that ends in a lone lead byte gets a backslash that the
    // system reads as its trail byte: the run's paths then name no folder of
    // their own, and its listing shows no leftover.
    const bool copied = !run.copies.empty() && SameNoCase(listed, OrdinaryForm(exactFolder));
    // Nothing the program did not make is removed: a file gone is a stopped
    // run's own, one of its temporaries or its mark, in a folder that holds
    // the mark of a run that no longer goes on.
    std::vector<std::string> stoppedRunsOwn;
    for (const Leftover& left : s.leftovers) {
        if (left.marked && !left.live) stoppedRunsOwn.insert(stoppedRunsOwn.end(), left.ours.begin(), left.ours.end());
    }
    const std::map<std::string, std::string> after = fs.Files();
    for (const auto& [path, contents] : before) {
        // A file lost to a rename onto another letter case shows under the
        // name given.
        Expect(after.count(path) == 1 || Listed(stoppedRunsOwn, path),
               "a file the program did not make is removed: " + path);
    }
    for (const auto& [path, contents] : after) {
        const auto old = before.find(path);
        if (old != before.end() && old->second == contents) continue;
        // A link elsewhere that leads to a file written reads the new bytes.
        const auto link = linksBefore.find(path);
        bool allowed = false;
        for (const std::string& target : writable) {
            allowed = allowed || SameNoCase(target, path) ||
                      (link != linksBefore.end() && SameNoCase(target, OrdinaryForm(link->second)));
        }
        Expect(allowed, "file changed or left that is no target: " + path);
    }
    // Dead leftovers: what a run makes there is gone unless its removal is
    // refused, and the folder with it once empty; a folder that takes no
    // writes keeps all.
    for (const Leftover& left : s.leftovers) {
        const std::string folder = OrdinaryForm(left.folder);
        if (!copied || left.live || !left.marked || !SameFolder(fs, ParentAsRead(left.folder, s.dbcs), listed)) {
            Expect(fs.IsFolder(left.folder),
                   "a live run's folder, one without the mark, or one in another folder, stays: " + folder);
            continue;
        }
        const bool frozen = Unwritable(s, left.folder);
        const std::string hold = left.folder + "\\" + kHoldName;
        bool stays = false;
        for (const std::string& path : left.ours) {
            if (path == hold) continue;
            const bool there = fs.Contents(path).has_value();
            Expect(!there || frozen || Listed(left.mayStay, path), "a dead run's temporary is removed: " + path);
            stays = stays || there;
        }
        // The mark stays with what stays of the run's, so that the folder
        // stays the run's.
        const bool marked = fs.Contents(hold).has_value();
        // A folder that cannot be removed keeps its mark too.
        Expect(!marked || frozen || stays || Unwritable(s, exactFolder), "a dead run's held file is removed: " + hold);
        stays = stays || marked;
        std::vector<DirEntry> inside;
        const bool empty = !fs.ListEntries(left.folder + "\\*.*", inside) || inside.size() <= 2;
        if (fs.IsFolder(left.folder) && empty && !stays)
            Expect(Unwritable(s, exactFolder), "an emptied leftover is removed: " + folder);
    }
    // No folder of the run is left: any new folder of that name in the
    // listed folder.
    for (const std::string& made : run.MadeFolders()) {
        Expect(!fs.IsFolder(made) || Unwritable(s, exactFolder), "the run's folder is removed: " + made);
    }
    // No folder was written but the listed one, the runs' folders in it, and
    // those a link of a target leads into.
    const std::map<std::string, std::uint64_t> changesAfter = fs.FolderChanges();
    for (const auto& [folder, count] : changesBefore) {
        const auto now = changesAfter.find(folder);
        if (now == changesAfter.end() || now->second == count) continue;
        const std::string withBackslash = folder.back() == '\\' ? folder : folder + "\\";
        bool allowed = SameFolder(fs, withBackslash, listed);
        if (Inside(withBackslash, listed)) {
            const std::string first = withBackslash.substr(listed.size(),
                                                           withBackslash.find('\\', listed.size()) - listed.size());
            allowed = allowed || IsWorkFolderName(first);
        }
        for (const std::string& linked : linkFolders) allowed = allowed || SameNoCase(withBackslash, linked);
        Expect(allowed, "a folder that holds no target was written: " + folder);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Two file systems built alike: one for the listing on its own, one for
    // the run, which lists again from the same starting point, sorting by
    // keys; both must give the same names.
    MemFileSystem listingFs;
    const Scenario s = Build(data, size, listingFs);
    CheckTextRules(s.folderText, listingFs, s.dbcs);
    CheckTextRules(s.fileName, listingFs, s.dbcs);
    NameList names;
    std::string listed;
    CheckListing(s, listingFs, names, listed);

    MemFileSystem runFs;
    Build(data, size, runFs);
    runFs.UseSortKeys();
    CheckRun(s, runFs, names, listed);
    return 0;
}
