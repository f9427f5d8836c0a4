#include "Listing.h"

#include <algorithm>

#include "FileOps.h"
#include "Paths.h"

namespace {

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool IsFromDriveRoot(const std::string& text) {
    return text.size() >= 3 && IsDriveLetter(text[0]) && text[1] == ':' && text[2] == '\\';
}

bool IsShare(const std::string& text) { return text.size() >= 2 && text[0] == '\\' && text[1] == '\\'; }

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualsAsciiNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiUpper(x) == AsciiUpper(y); });
}

// The length of "\\server\share" at the start of a share path, or 0.
std::size_t ShareRootLength(const std::string& path) {
    if (!IsShare(path)) return 0;
    const std::size_t server = path.find('\\', 2);
    if (server == std::string::npos || server == 2) return 0;
    const std::size_t share = path.find('\\', server + 1);
    return share == std::string::npos ? path.size() : share;
}

std::string WithoutOneBackslash(const std::string& text, FileOps& fs) {
    return EndsWithBackslash(text, fs) ? text.substr(0, text.size() - 1) : text;
}

// Whether the folder the system reports as current is the folder that the
// text named: its own (last) name equals the folder name byte for byte. A
// drive root or a share root has no name of its own and matches the text
// that names it.
bool ListedFolderIsNamed(const std::string& listed, const std::string& text, FileOps& fs) {
    const std::string listedBare = WithoutOneBackslash(listed, fs);
    const std::string textBare = WithoutOneBackslash(text, fs);
    const bool driveRoot = listedBare.size() == 2 && listedBare[1] == ':';
    const std::size_t share = ShareRootLength(listedBare);
    if (driveRoot || (share != 0 && share == listedBare.size())) return EqualsAsciiNoCase(listedBare, textBare);
    return UltimaCarpeta(listedBare, fs) == UltimaCarpeta(textBare, fs);
}

bool HasWildcard(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

// The folder that holds the last name of `path`.
std::string HoldingFolder(const std::string& path, FileOps& fs) {
    const std::size_t at = LastDelimiter(path, "\\", fs);
    if (at == std::string::npos) return path;
    std::string folder = path.substr(0, at);
    if (folder.size() == 2 && folder[1] == ':') folder += '\\';
    return folder;
}

NameList SortedSubfolders(const std::string& folder, FileOps& fs) {
    NameList names;
    std::vector<DirEntry> entries;
    if (!fs.ListEntries(FolderPrefix(folder, fs) + "*.*", entries)) return names;
    constexpr std::uint32_t kSkipped = attr::kHidden | attr::kSystem | attr::kVolume;
    for (DirEntry& entry : entries) {
        if ((entry.attributes & kSkipped) != 0 || (entry.attributes & attr::kDirectory) == 0) continue;
        if (entry.name == "." || entry.name == "..") continue;
        names.push_back(std::move(entry.name));
    }
    // Sort keys, where the system gives them, spare the sort a call into
    // the locale for every comparison; both ways give the same order.
    std::vector<std::string> keys(names.size());
    bool keyed = true;
    for (std::size_t i = 0; i < names.size() && keyed; ++i) keyed = fs.SortKey(names[i], keys[i]);
    const auto compare = [&](std::size_t a, std::size_t b) {
        return keyed ? keys[a].compare(keys[b]) : fs.CompareNoCase(names[a], names[b]);
    };
    // Names the locale takes for equal are the same folder only when they
    // differ in letter case alone, as the file system compares names: "coop"
    // and "co-op", "\xC3\xA9t\xC3\xA9" in two normalisation forms, or
    // "strasse" and "stra\xDFe", are two folders each. Equal names are
    // ordered by length and then kept in the order of enumeration (the sort
    // is stable); of a run of equal names, one that is the same name as one
    // enumerated before it in the run is dropped, so the first one stays.
    std::vector<std::size_t> order(names.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const int byLocale = compare(a, b);
        return byLocale != 0 ? byLocale < 0 : names[a].size() < names[b].size();
    });
    std::vector<std::size_t> kept;
    kept.reserve(order.size());
    std::vector<std::size_t> run;  // the names of the current run of equal ones
    for (std::size_t from = 0; from < order.size();) {
        std::size_t to = from + 1;
        while (to < order.size() && compare(order[from], order[to]) == 0) ++to;
        if (to - from == 1) {
            kept.push_back(order[from]);
        } else {
            run.assign(order.begin() + static_cast<std::ptrdiff_t>(from), order.begin() + static_cast<std::ptrdiff_t>(to));
            std::vector<std::size_t> byEnumeration = run;
            std::sort(byEnumeration.begin(), byEnumeration.end());
            std::vector<std::size_t> dropped;
            for (std::size_t i = 0; i < byEnumeration.size(); ++i) {
                const std::size_t at = byEnumeration[i];
                // '?' stands for a character the code page lacks: such a
                // name is never taken for another.
                if (HasWildcard(names[at])) continue;
                for (std::size_t j = 0; j < i; ++j) {
                    const std::size_t earlier = byEnumeration[j];
                    if (std::find(dropped.begin(), dropped.end(), earlier) != dropped.end()) continue;
                    if (!HasWildcard(names[earlier]) && fs.SameNameIgnoringCase(names[earlier], names[at])) {
                        dropped.push_back(at);
                        break;
                    }
                }
            }
            for (std::size_t at : run)
                if (std::find(dropped.begin(), dropped.end(), at) == dropped.end()) kept.push_back(at);
        }
        from = to;
    }
    NameList sorted;
    sorted.reserve(kept.size());
    for (std::size_t at : kept) sorted.push_back(std::move(names[at]));
    return sorted;
}

}  // namespace

std::string UltimaCarpeta(const std::string& ruta, FileOps& fs) {
    const std::size_t at = LastDelimiter(ruta, "\\", fs);
    return at == std::string::npos ? ruta : ruta.substr(at + 1);
}

std::string ResolveFolderText(const std::string& carpeta, FileOps& fs) {
    if (carpeta.empty()) return carpeta;
    // The system takes a slash for a backslash: a text that holds one is
    // resolved, so that the listing and the paths of the run see backslashes.
    const bool slash = carpeta.find('/') != std::string::npos;
    if (!slash && (IsFromDriveRoot(carpeta) || IsShare(carpeta))) return carpeta;
    std::string full;
    return fs.FullPath(carpeta, full) && !full.empty() ? full : carpeta;
}

NameList ObtenerSubcarpetas(const std::string& carpeta, FileOps& fs) {
    if (carpeta.empty()) return {};
    const std::string text = ResolveFolderText(carpeta, fs);
    std::string target = text;
    const std::string last = UltimaCarpeta(text, fs);
    if (!last.empty() && (HasWildcard(last) || fs.IsFile(text))) target = HoldingFolder(text, fs);
    if (!fs.EnterFolder(target)) return {};
    const std::string listed = fs.CurrentFolder();
    if (!ListedFolderIsNamed(listed, text, fs)) return {};
    return SortedSubfolders(listed, fs);
}
