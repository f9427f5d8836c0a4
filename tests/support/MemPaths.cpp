#include "MemPaths.h"

#include "AsciiText.h"
#include "MemCase.h"

namespace mempath {

namespace {

// The separators of an ordinary path, as typed.
constexpr std::string_view kSeparators = "\\/";

// The current directory of drive `letter`: the current one when it is on
// that drive, else the one it had last, else its root.
Path DriveCurrent(char letter, const Path& current, const DriveFolders& drives) {
    // The current directory wins over the table, so an older entry for the same drive does no
    // harm.
    if (!current.IsShare() && ascii::Upper(current.root[0]) == ascii::Upper(letter)) return current;
    const auto found = drives.find(ascii::Upper(letter));
    if (found != drives.end()) return found->second;
    Path root;
    root.root = std::string(1, letter) + ":";
    return root;
}

// An extended-length path, taken as it stands: its root as the program
// reads one, then names that only backslashes separate, dots and blanks
// included.
std::optional<Path> ResolveExtended(const std::string& text, const CodePage& codePage) {
    std::size_t rootLength = RootLength(text, codePage);
    // A drive root may lack its backslash here ("\\?\C:"), as a share root may.
    if (rootLength == 0 && RootLength(text + '\\', codePage) == text.size() + 1) rootLength = text.size();
    if (rootLength == 0) return std::nullopt;
    Path path;
    path.extended = true;
    path.codePage = codePage;
    // The root as the ordinary form names it: "C:" or "\\server\share".
    const std::string root = WithoutOneBackslash(text.substr(0, rootLength), codePage);
    path.root = text.starts_with(kExtendedSharePrefix) ? "\\\\" + root.substr(kExtendedSharePrefix.size())
                                                       : root.substr(kExtendedPrefix.size());
    path.trailingBackslash = rootLength == text.size() && root.size() < rootLength;
    for (std::size_t at = rootLength; at < text.size();) {
        std::size_t end = NextDelimiter(text, at, "\\", codePage);
        if (end == at) return std::nullopt;  // an empty name
        if (end == std::string::npos) end = text.size();
        path.names.push_back(text.substr(at, end - at));
        path.trailingBackslash = end + 1 == text.size();
        at = end + 1;
    }
    return path;
}

}  // namespace

std::optional<Path> Resolve(const std::string& text, const Base& base) {
    if (text.empty()) return std::nullopt;
    if (text.starts_with(kExtendedPrefix)) return ResolveExtended(text, base.codePage);
    const CodePage& codePage = base.codePage;
    Path path;
    // A typed text: slashes separate as backslashes do, which the program
    // leaves to the system (RootLength reads the system's full paths).
    std::size_t rest = 0;  // where the names below the base start
    const auto isSeparator = [&](std::size_t i) {
        return i < text.size() && kSeparators.find(text[i]) != std::string_view::npos;
    };
    if (isSeparator(0) && isSeparator(1)) {
        const std::size_t server = NextDelimiter(text, 2, kSeparators, codePage);
        if (server == std::string::npos || server == 2) return std::nullopt;
        std::size_t share = NextDelimiter(text, server + 1, kSeparators, codePage);
        if (share == server + 1) return std::nullopt;
        if (share == std::string::npos) share = text.size();
        path.root = "\\\\" + text.substr(2, server - 2) + "\\" + text.substr(server + 1, share - server - 1);
        rest = share;
    } else if (text.size() >= 2 && ascii::IsLetter(text[0]) && text[1] == ':') {
        if (isSeparator(2)) {
            path.root = text.substr(0, 2);
        } else {
            path = DriveCurrent(text[0], base.current, base.drives);
        }
        rest = 2;
    } else if (isSeparator(0)) {
        path.root = base.current.root;
    } else {
        path = base.current;
    }
    // The names below the base, by the system's rules, which may climb into
    // the base's own names.
    const NamesRead read = ReadNames(std::string_view(text).substr(rest), path.names.size(), codePage);
    path.names.resize(read.kept);
    path.names.insert(path.names.end(), read.names.begin(), read.names.end());
    path.trailingBackslash = read.trailingSeparator;
    path.codePage = codePage;
    return path;
}

std::optional<Path> ResolveFull(const std::string& text, const Base& base) {
    if (!text.starts_with(kExtendedPrefix)) return Resolve(text, base);
    std::string ordinary;
    if (text.starts_with(kExtendedSharePrefix)) {
        ordinary.assign("\\\\").append(text, kExtendedSharePrefix.size(), std::string::npos);
    } else {
        ordinary.assign(text, kExtendedPrefix.size(), std::string::npos);
    }
    if (!IsAbsolute(ordinary)) return Resolve(text, base);
    std::optional<Path> path = Resolve(ordinary, base);
    if (path) path->extended = true;
    return path;
}

bool IsDevice(const std::string& text, const Base& base) {
    if (IsExtendedOrDevice(text)) return false;
    const std::optional<Path> path = Resolve(text, base);
    if (!path || path->names.empty() || path->trailingBackslash) return false;
    // The device is the name before its extension, without blanks or a
    // colon at its end.
    std::string name = path->names.back().substr(0, path->names.back().find('.'));
    while (!name.empty() && (name.back() == ' ' || name.back() == ':')) name.pop_back();
    name = ascii::LowerAll(name);
    for (const char* device : {"con", "prn", "aux", "nul", "conin$", "conout$"}) {
        if (name == device) return true;
    }
    const bool numbered = name.size() == 4 && (name.compare(0, 3, "com") == 0 || name.compare(0, 3, "lpt") == 0);
    return numbered && name[3] >= '1' && name[3] <= '9';
}

std::string Format(const Path& path, bool rootBackslash) {
    const bool share = path.IsShare();
    std::string text = !path.extended ? path.root
                       : share        ? std::string(kExtendedSharePrefix) + path.root.substr(2)
                                      : std::string(kExtendedPrefix) + path.root;
    // A drive root always gets its backslash, since C: alone would mean that drive's current
    // directory.
    if (!share || rootBackslash || !path.names.empty() || path.trailingBackslash) text += '\\';
    for (std::size_t i = 0; i < path.names.size(); ++i) {
        if (i != 0) text += '\\';
        text += path.names[i];
    }
    // At a root the backslash has already been written above, so only a path with names gets one
    // here.
    if (path.trailingBackslash && !path.names.empty()) text += '\\';
    return text;
}

std::string Key(const Path& path) {
    std::string key = memcase::Folded(path.root, path.codePage);
    for (const std::string& name : path.names) {
        key += '\\';
        key += memcase::Folded(name, path.codePage);
    }
    return key;
}

bool Matches(const std::string& storedName, const std::string& typed, const CodePage& codePage) {
    if (typed == "*" || typed == "*.*") return true;
    // Letter case folded as the look-up folds it: never in a second byte.
    const std::string name = memcase::Folded(storedName, codePage);
    const std::string pattern = memcase::Folded(typed, codePage);
    std::size_t n = 0, p = 0, starP = std::string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// The bytes 0xA1 to 0xDF between the ranges are single-byte katakana; counted as lead bytes, they
// would hide a separator that follows.
CodePage CodePage932() { return CodePage().AddLeadBytes(0x81, 0x9F).AddLeadBytes(0xE0, 0xFC); }

}  // namespace mempath
