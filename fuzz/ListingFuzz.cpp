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
// - copies break part-way, renames and copies onto a name fail, and files of
//   the temporary's name stand in the way; after every copy its target is
//   either what it was or a whole copy of its source, and no temporary file
//   is left but one that was there before. Only where the one-step
//   replacement cannot be made (a target that the system's own copy treats
//   in its own way, a file onto itself, the temporary's name taken or
//   refused, a rename that fails) is the system's own copy used, which may
//   leave what it always left;
// - the prefix, the extension and the last name agree with the plain
//   versions below;
// - no file but a target of a copy changes, and none disappears.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "MemFileSystem.h"
#include "RecordingFileOps.h"
#include "copy/CopyRun.h"
#include "copy/CopyWindow.h"
#include "copy/Listing.h"
#include "copy/Paths.h"
#include "copy/SystemPaths.h"
#include "rtl/Exceptions.h"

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

bool SameNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Upper(a[i]) != Upper(b[i])) return false;
    return true;
}

// A folder text as the run shows it in its lines: as the system reads it,
// unless it is empty or in the extended-length or device form.
std::string ShownFolder(const std::string& text, MemFileSystem& fs) {
    if (text.empty() || text.rfind("\\\\?\\", 0) == 0 || text.rfind("\\\\.\\", 0) == 0) return text;
    std::string full;
    return fs.FullPath(text, full) && !full.empty() ? full : text;
}

// One copy of a subfolder's file as the run asked for it.
struct Copy {
    std::string source;
    std::string target;
    std::uint32_t result = 0;
    bool systemCopy = false;  // the system's own copy was used, source over target
};

// The in-memory file system as the run sees it: every copy of a subfolder's
// file watched, the target and the temporary file compared before and after.
class RunFileOps final : public ForwardingFileOps {
public:
    explicit RunFileOps(MemFileSystem& fs) : ForwardingFileOps(fs), fs_(fs) {}

    std::uint32_t CopyKeepingTarget(const std::string& source, const std::string& target,
                                    const std::string& temporary) override {
        const std::optional<std::string> targetBefore = fs_.Contents(target);
        const std::optional<std::string> sourceBefore = fs_.Contents(source);
        const std::optional<std::string> temporaryBefore = fs_.Contents(temporary);
        std::uint32_t bits = 0;
        const bool targetThere = fs_.Attributes(target, bits);
        std::uint32_t ignored = 0;
        const bool temporaryThere = fs_.Attributes(temporary, ignored);
        current_ = Copy{source, target, 0, false};
        temporary_ = temporary;
        toNew_.reset();
        temporaryMade_ = false;
        move_.reset();
        current_.result = FileOps::CopyKeepingTarget(source, target, temporary);
        const std::string what = " (" + source + " -> " + target + ")";

        const std::optional<std::string> targetAfter = fs_.Contents(target);
        if (current_.result == 0) {
            Expect(sourceBefore && targetAfter == sourceBefore, "a copy made holds its whole source" + what);
        } else if (!current_.systemCopy) {
            Expect(targetAfter == targetBefore, "a failed copy leaves the target as it was" + what);
        }
        if (current_.systemCopy) {
            const bool ownWay =
                targetThere && (bits & (attr::kDirectory | attr::kReadOnly | attr::kHidden | attr::kSystem)) != 0;
            const bool itself = targetThere && SameNoCase(OrdinaryForm(source), OrdinaryForm(target));
            const bool refused = toNew_ && (*toNew_ == 5 || *toNew_ == 19) && !temporaryMade_;
            const bool renameFailed = toNew_ == 0u && move_ && *move_ != 0;
            Expect(ownWay || itself || temporaryThere || refused || renameFailed,
                   "the system's own copy only where no one-step replacement can be made" + what + ", temporary " +
                       (toNew_ ? std::to_string(*toNew_) : "-") + (temporaryMade_ ? " made" : "") + ", rename " +
                       (move_ ? std::to_string(*move_) : "-"));
        }
        if (temporaryBefore) {
            Expect(fs_.Contents(temporary) == temporaryBefore, "a file of the temporary's name is left alone: " + temporary + what);
        } else if (!temporaryThere) {
            Expect(!fs_.Attributes(temporary, ignored), "no temporary file left: " + temporary);
        }
        copies.push_back(current_);
        return current_.result;
    }
    std::uint32_t CopyReplacing(const std::string& source, const std::string& target) override {
        if (source == current_.source && target == current_.target) current_.systemCopy = true;
        return ForwardingFileOps::CopyReplacing(source, target);
    }
    std::uint32_t CopyToNewFile(const std::string& source, const std::string& target) override {
        const std::uint32_t result = ForwardingFileOps::CopyToNewFile(source, target);
        if (target == temporary_) {
            toNew_ = result;
            std::uint32_t ignored = 0;
            temporaryMade_ = fs_.Attributes(target, ignored);
        }
        return result;
    }
    std::uint32_t MoveReplacing(const std::string& from, const std::string& to) override {
        const std::uint32_t result = ForwardingFileOps::MoveReplacing(from, to);
        if (from == temporary_ && to == current_.target) move_ = result;
        return result;
    }

    std::vector<Copy> copies;

private:
    MemFileSystem& fs_;
    Copy current_;
    std::string temporary_;
    std::optional<std::uint32_t> toNew_;
    bool temporaryMade_ = false;
    std::optional<std::uint32_t> move_;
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
    std::string panels[2];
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
const std::vector<std::string> kSpecialNames = {"2023.", "2023", "2023. .", "2023 ", "a..", "a. ", ".", " ",
                                                "nul", "NUL.pdf", "con", "con.x", "aux", "prn", "com1", "COM9.a",
                                                "lpt1", "lpt9.", "conin$", "CONOUT$", "nul ", "com0", "lpt"};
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

struct Scenario {
    bool dbcs = false;
    char rendered = 0;  // what '~' in a stored name is handed out as, or 0
    std::string folderText;
    std::string fileName;
};

template <typename T>
const T& Pick(FuzzedDataProvider& in, const std::vector<T>& items) {
    return items[in.ConsumeIntegralInRange<std::size_t>(0, items.size() - 1)];
}

Scenario Build(const std::uint8_t* data, std::size_t size, MemFileSystem& fs) {
    FuzzedDataProvider in(data, size);
    Scenario s;
    s.dbcs = in.ConsumeBool();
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
        const std::string name = in.ConsumeIntegralInRange(0, 5) == 0 ? Pick(in, kSpecialNames)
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
            case 1: fs.FailMovesTo(folder + WithoutTrailingDotsAndBlanks(PlainExtension(s.fileName, s.dbcs)), code); break;
            case 2: fs.FailCopiesTo(Join(folder, kTemporaryName), code); break;
            case 3: fs.FailCopiesTo(folder + WithoutTrailingDotsAndBlanks(PlainExtension(s.fileName, s.dbcs)), code); break;
            default:
                fs.AddFile(Join(folder, kTemporaryName), RandomText(in, kNameBytes, sizeof kNameBytes, 4));
                break;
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

void CheckListing(const Scenario& s, MemFileSystem& fs, NameList& names) {
    names = ObtenerSubcarpetas(s.folderText, fs);
    if (names.empty()) return;
    // A non-empty list is the listing of the folder left current.
    const std::string listed = fs.CurrentFolder();
    std::vector<DirEntry> entries;
    Expect(fs.ListEntries(PlainPrefix(listed, s.dbcs) + "*.*", entries), "the listed folder can be enumerated");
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

void CheckRun(const Scenario& s, MemFileSystem& fs, const NameList& names) {
    RunFileOps run(fs);
    const std::string folder = ShownFolder(s.folderText, fs);
    const std::string prefix = PlainPrefix(folder, s.dbcs);
    const std::string extension = PlainExtension(s.fileName, s.dbcs);
    // The listed folder as the system resolves it, in extended-length form.
    std::string full;
    const bool resolved = fs.FullPath(prefix, full);
    if (resolved && (full.empty() || full.back() != '\\')) full += '\\';
    const std::string exactFolder = ExtendedForm(full);
    const std::string exactExtension = WithoutTrailingDotsAndBlanks(extension);
    const std::map<std::string, std::string> before = fs.Files();

    DisplayWindow window(s.folderText, s.fileName);
    bool refused = false;
    try {
        RunCopy(window, run);
    } catch (const EInvalidOperation&) {
        refused = true;
    }
    const std::size_t n = names.size();
    const auto& copies = run.copies;
    if (n == 0) {
        Expect(refused, "an empty list stops the run at the progress range");
        Expect(window.lines.empty() && copies.empty(), "nothing copied nor logged without names");
        Expect(window.panels[0].empty() && window.panels[1] == "Iniciando copia", "panels after a refused range");
        Expect(fs.Files() == before, "no file touched without names");
        return;
    }
    Expect(!refused, "the run goes to its end");
    Expect(resolved, "the listed folder resolves: " + prefix);
    Expect(window.lines.size() == n, "one line per name");
    std::size_t copied = 0;
    std::size_t failed = 0;
    std::size_t next = 0;  // the next copy call
    for (std::size_t i = 0; i < n; ++i) {
        const std::string source = prefix + names[i] + "\\" + s.fileName;
        const std::string target = prefix + names[i] + extension;
        const std::string head = source + " -> " + target;
        // No copy for a name or a target that would reach elsewhere, nor for
        // what the system takes for a device.
        if (!IsPlainName(names[i], s.dbcs) || !IsPlainName(names[i] + extension, s.dbcs) || fs.IsDevice(source) ||
            fs.IsDevice(target)) {
            ++failed;
            Expect(window.lines[i] == "Error: " + head + "<--> " + PlainTrim(fs.ErrorText(123)),
                   "line of a name that is not copied: " + window.lines[i]);
            continue;
        }
        Expect(next < copies.size(), "a copy for a plain name");
        const Copy& copy = copies[next++];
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
        if (copy.result == 0) {
            ++copied;
            Expect(window.lines[i] == "Copiado: " + head, "line " + window.lines[i]);
        } else {
            ++failed;
            Expect(window.lines[i] == "Error: " + head + "<--> " + PlainTrim(fs.ErrorText(copy.result)),
                   "line " + window.lines[i]);
        }
    }
    Expect(next == copies.size(), "no copy but one per name that may be copied");
    Expect(copied + failed == n, "counts add up");
    Expect(window.panels[0] == "OK: " + std::to_string(copied) + " | E: " + std::to_string(failed),
           "counts panel " + window.panels[0]);
    Expect(window.panels[1] == "Copia finalizada", "last action panel");
    Expect(window.max == static_cast<int>(n) - 1 && window.position == window.max, "progress at its end");

    // Only targets of copies made, and those the system's own copy met, may
    // change; nothing disappears, and no file is left that was not there.
    std::vector<std::string> written;
    for (const Copy& copy : copies) {
        if (copy.result == 0 || copy.systemCopy) written.push_back(OrdinaryForm(copy.target));
    }
    const std::map<std::string, std::string> after = fs.Files();
    for (const auto& [path, contents] : before) Expect(after.count(path) == 1, "file lost: " + path);
    for (const auto& [path, contents] : after) {
        const auto old = before.find(path);
        if (old != before.end() && old->second == contents) continue;
        bool allowed = false;
        for (const std::string& target : written) allowed = allowed || SameNoCase(target, path);
        Expect(allowed, "file changed or left that is no target: " + path);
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
    CheckListing(s, listingFs, names);

    MemFileSystem runFs;
    Build(data, size, runFs);
    runFs.UseSortKeys();
    CheckRun(s, runFs, names);
    return 0;
}
