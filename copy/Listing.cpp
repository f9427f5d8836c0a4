#include "Listing.h"

#include <algorithm>

#include "AsciiText.h"
#include "FileOps.h"
#include "Paths.h"
#include "SystemPaths.h"
#include "WorkFolder.h"

namespace {

// Whether the folder the system reports as current is the folder that the
// text named: its own (last) name equals the folder name byte for byte. A
// drive root or a share root has no name of its own and matches the text
// that names it.
bool ListedFolderIsNamed(const std::string& listed, const std::string& text, const CodePage& codePage) {
    const std::string listedBare = WithoutOneBackslash(listed, codePage);
    const std::string textBare = WithoutOneBackslash(text, codePage);
    const bool driveRoot = listedBare.size() == 2 && listedBare[1] == ':';
    const bool shareRoot = IsShare(listedBare) && RootLength(listedBare, codePage) == listedBare.size();
    if (driveRoot || shareRoot) return ascii::EqualNoCase(listedBare, textBare);
    return UltimaCarpeta(listedBare, codePage) == UltimaCarpeta(textBare, codePage);
}

// Step 1: the entries that become names, in the order of enumeration:
// folders that are neither hidden, system nor a volume label, without the
// dot entries, nor a run's own folder where the file system kept no hidden
// bit for it. `exact`: the folder's exact path, ending in a backslash.
NameList VisibleFolders(const std::vector<DirEntry>& entries, const std::string& exact, FileOps& fs) {
    constexpr std::uint32_t kSkipped = attr::kHidden | attr::kSystem | attr::kVolume;
    NameList names;
    for (const DirEntry& entry : entries) {
        if ((entry.attributes & kSkipped) != 0 || (entry.attributes & attr::kDirectory) == 0) continue;
        if (entry.name == "." || entry.name == "..") continue;
        if (RunFolderOf(fs, exact, entry) != RunFolder::kNotOurs) continue;
        names.push_back(entry.name);
    }
    return names;
}

// The listing order of the names, as indexes: by the locale ignoring case,
// names the locale takes for equal shorter first and then in the order of
// enumeration.
struct LocaleOrder {
    std::vector<std::size_t> order;
    // Where each run of names the locale takes for equal begins in `order`,
    // and order.size() at the end.
    std::vector<std::size_t> runStarts;
};

// Step 2: sorting. Sort keys, where the system gives them, spare the sort a
// call into the locale for every comparison; both ways give the same order.
LocaleOrder SortByLocale(const NameList& names, FileOps& fs) {
    std::vector<std::string> keys(names.size());
    bool keyed = true;
    for (std::size_t i = 0; i < names.size() && keyed; ++i) keyed = fs.SortKey(names[i], keys[i]);
    const auto compare = [&](std::size_t a, std::size_t b) {
        return keyed ? keys[a].compare(keys[b]) : fs.CompareNoCase(names[a], names[b]);
    };
    LocaleOrder sorted;
    sorted.order.resize(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) sorted.order[i] = i;
    // Stable: equal names of one length stay in the order of enumeration.
    std::stable_sort(sorted.order.begin(), sorted.order.end(), [&](std::size_t a, std::size_t b) {
        const int byLocale = compare(a, b);
        return byLocale != 0 ? byLocale < 0 : names[a].size() < names[b].size();
    });
    for (std::size_t i = 0; i < sorted.order.size(); ++i) {
        if (i == 0 || compare(sorted.order[i - 1], sorted.order[i]) != 0) sorted.runStarts.push_back(i);
    }
    sorted.runStarts.push_back(sorted.order.size());
    return sorted;
}

// Marks in `dropped` the case variants among one run of names the locale
// takes for equal: a name that the file system takes for the same name as
// one enumerated before it in the run and kept. Only such names are one
// folder: "coop" and "co-op", "\xC3\xA9t\xC3\xA9" in two normalisation forms,
// or "strasse" and "stra\xDFe", are two folders each. A name that holds a
// wildcard is never taken for another: no stored name holds one, and '?'
// stands for a character the code page lacks.
void MarkCaseVariants(const NameList& names, std::vector<std::size_t> run, FileOps& fs, std::vector<bool>& dropped) {
    std::sort(run.begin(), run.end());  // the order of enumeration
    std::vector<std::size_t> kept;      // kept so far, each comparable
    for (const std::size_t at : run) {
        if (ascii::HasWildcard(names[at])) continue;
        const bool variant = std::any_of(kept.begin(), kept.end(), [&](std::size_t earlier) {
            return fs.SameNameIgnoringCase(names[earlier], names[at]);
        });
        if (variant) {
            dropped[at] = true;
        } else {
            kept.push_back(at);
        }
    }
}

// Step 3: the names in listing order without their case variants.
NameList WithoutCaseVariants(NameList& names, const LocaleOrder& sorted, FileOps& fs) {
    std::vector<bool> dropped(names.size(), false);
    for (std::size_t run = 0; run + 1 < sorted.runStarts.size(); ++run) {
        const auto from = sorted.order.begin() + static_cast<std::ptrdiff_t>(sorted.runStarts[run]);
        const auto to = sorted.order.begin() + static_cast<std::ptrdiff_t>(sorted.runStarts[run + 1]);
        if (to - from > 1) MarkCaseVariants(names, std::vector<std::size_t>(from, to), fs, dropped);
    }
    NameList listed;
    listed.reserve(names.size());
    for (const std::size_t at : sorted.order) {
        if (!dropped[at]) listed.push_back(std::move(names[at]));
    }
    return listed;
}

// Enumerated by the exact path of the folder, which reaches it however long
// it is.
void ListSortedSubfolders(FolderListing& listing, const CodePage& codePage, FileOps& fs) {
    const std::string exact = ExtendedLength(FolderPrefix(listing.folder, codePage));
    if (!fs.ListEntries(exact + "*.*", listing.entries)) {
        listing.entries.clear();
        return;
    }
    listing.exact = exact;
    NameList names = VisibleFolders(listing.entries, exact, fs);
    const LocaleOrder sorted = SortByLocale(names, fs);
    listing.names = WithoutCaseVariants(names, sorted, fs);
}

// A folder that exists but is too long for the system to take as the
// current directory.
bool TooLongToEnter(const std::string& target, const CodePage& codePage, FileOps& fs) {
    if (WithoutOneBackslash(target, codePage).size() <= kLongestCurrentFolder) return false;
    std::uint32_t attributes = 0;
    return fs.Attributes(ExtendedLength(target), attributes) && (attributes & attr::kDirectory) != 0;
}

}  // namespace

ResolvedFolder ResolveFolderText(const std::string& carpeta, FileOps& fs) {
    if (carpeta.empty() || IsExtendedOrDevice(carpeta)) return {carpeta};
    std::string full;
    return {fs.FullPath(carpeta, full) && !full.empty() ? full : carpeta};
}

FolderListing ListFolder(const ResolvedFolder& folder, const CodePage& codePage, FileOps& fs) {
    const std::string& text = folder.text;
    FolderListing listing;
    if (text.empty()) {
        listing.folder = fs.CurrentFolder();
        return listing;
    }
    std::string target = text;
    const std::string last = UltimaCarpeta(text, codePage);
    if (!last.empty() && (ascii::HasWildcard(last) || fs.IsFile(ExtendedLength(text))))
        target = HoldingFolder(text, codePage);
    std::string listed;
    if (fs.EnterFolder(target)) {
        listed = fs.CurrentFolder();
    } else if (TooLongToEnter(target, codePage, fs)) {
        // Listed where it is; the current directory cannot follow it there.
        listed = WithoutOneBackslash(target, codePage);
    } else {
        listing.folder = fs.CurrentFolder();
        return listing;
    }
    listing.folder = listed;
    if (ListedFolderIsNamed(listed, text, codePage)) ListSortedSubfolders(listing, codePage, fs);
    return listing;
}

NameList ObtenerSubcarpetas(const std::string& carpeta, FileOps& fs) {
    return ListFolder(ResolveFolderText(carpeta, fs), fs.LeadBytes(), fs).names;
}
