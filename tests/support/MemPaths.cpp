/*
 * Turns path texts into a root plus a list of names, and turns those back into text or lookup
 * keys, without touching a disk. Resolve picks the base a text starts from, lets ReadNames apply
 * the dot rules and joins the two; extended-length texts branch off to ResolveExtended, which
 * keeps names unchanged. ResolveFull and IsDevice build on Resolve, while Format and Key consume
 * its result. The current directory, drive table and code page come in through Base, so nothing is
 * remembered between calls.
 */
#include "MemPaths.h"

#include "AsciiText.h"
#include "Paths.h"

namespace mempath {

std::size_t NextSeparator(const std::string& text, std::size_t from, const CodePage& codePage) {
    return NextDelimiter(text, from, "\\/", codePage);
}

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

namespace {

bool StartsWith(const std::string& text, std::string_view start) { return text.compare(0, start.size(), start) == 0; }

// An extended-length path, taken as it stands: only backslashes separate,
// and every name is a name, dots and blanks included.
std::optional<Path> ResolveExtended(const std::string& text, const CodePage& codePage) {
    // The root is stored in the ordinary form, so \\?\UNC\S\H\a gives root \\S\H and the name a,
    // and IsShare works for both forms.
    Path path;
    path.extended = true;
    std::size_t at = 0;
    // Tested first because a share text also begins with the shorter prefix, and the drive branch
    // would refuse it.
    if (StartsWith(text, kExtendedSharePrefix)) {
        const std::size_t server = NextDelimiter(text, kExtendedSharePrefix.size(), "\\", codePage);
        if (server == std::string::npos) return std::nullopt;
        std::size_t share = NextDelimiter(text, server + 1, "\\", codePage);
        if (share == std::string::npos) share = text.size();
        path.root = "\\\\" + text.substr(kExtendedSharePrefix.size(), share - (kExtendedSharePrefix.size()));
        at = share;
    } else {
        const std::string rest = text.substr(kExtendedPrefix.size());
        if (rest.size() < 2 || !ascii::IsLetter(rest[0]) || rest[1] != ':') return std::nullopt;
        path.root = rest.substr(0, 2);
        at = kExtendedPrefix.size() + 2;
    }
    while (at < text.size()) {
        ++at;  // the backslash
        std::size_t end = at;
        while (end < text.size() && text[end] != '\\') {
            // Steps over the second byte of a double-byte character, which may be 0x5C, the
            // backslash, and would otherwise split the name.
            if (codePage.IsLeadByte(static_cast<unsigned char>(text[end]))) ++end;
            ++end;
        }
        // A lead byte as the very last byte pushes the end one past the text.
        if (end >= text.size()) end = text.size();
        // A backslash that ends the text only sets the flag; an empty name further in, as in
        // \\?\C:\a\\b, refuses the whole path.
        if (end == at && end == text.size()) {
            path.trailingBackslash = true;
            break;
        }
        if (end == at) return std::nullopt;  // an empty name
        path.names.push_back(text.substr(at, end - at));
        at = end;
    }
    return path;
}

}  // namespace

std::optional<Path> Resolve(const std::string& text, const Base& base) {
    if (text.empty()) return std::nullopt;
    // Must come before the share test below, which would read \\?\C:\a as server "?" and share
    // "C:".
    if (StartsWith(text, kExtendedPrefix)) return ResolveExtended(text, base.codePage);
    const CodePage& codePage = base.codePage;
    Path path;
    std::size_t rest = 0;  // where the names below the base start
    const auto isSeparator = [&](std::size_t i) { return i < text.size() && (text[i] == '\\' || text[i] == '/'); };
    if (isSeparator(0) && isSeparator(1)) {
        const std::size_t server = NextSeparator(text, 2, codePage);
        if (server == std::string::npos || server == 2) return std::nullopt;
        std::size_t share = NextSeparator(text, server + 1, codePage);
        if (share == server + 1) return std::nullopt;
        if (share == std::string::npos) share = text.size();
        path.root = "\\\\" + text.substr(2, server - 2) + "\\" + text.substr(server + 1, share - server - 1);
        rest = share;
    } else if (text.size() >= 2 && ascii::IsLetter(text[0]) && text[1] == ':') {
        if (isSeparator(2)) {
            path.root = text.substr(0, 2);
        } else {
            // Copies the drive's folder with its names, so C:x with C:\A\B current becomes
            // C:\A\B\x.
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
    // Cut the base before appending: from C:\A\B the text ..\x keeps one of two names, giving
    // C:\A\x.
    path.names.resize(read.kept);
    path.names.insert(path.names.end(), read.names.begin(), read.names.end());
    path.trailingBackslash = read.trailingSeparator;
    return path;
}

std::optional<Path> ResolveFull(const std::string& text, const Base& base) {
    if (!StartsWith(text, kExtendedPrefix)) return Resolve(text, base);
    std::string ordinary;
    if (StartsWith(text, kExtendedSharePrefix)) {
        ordinary.assign("\\\\").append(text, kExtendedSharePrefix.size(), std::string::npos);
    } else {
        ordinary.assign(text, kExtendedPrefix.size(), std::string::npos);
    }
    // Without its prefix, \\?\C: would be drive-relative and pick up the current directory, so
    // such a text is resolved as it stands.
    if (!IsAbsolute(ordinary)) return Resolve(text, base);
    std::optional<Path> path = Resolve(ordinary, base);
    // Set afterwards, since Resolve saw an ordinary text; Format needs it to write the prefix
    // back.
    if (path) path->extended = true;
    return path;
}

bool IsDevice(const std::string& text, const Base& base) {
    if (StartsWith(text, kExtendedPrefix) || StartsWith(text, kDevicePrefix)) return false;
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
    // Exactly four characters with a digit from 1 to 9: com1 is a device, com0 and com10 are not.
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
    std::string key = ascii::LowerAll(path.root);
    for (const std::string& name : path.names) {
        key += '\\';
        key += ascii::LowerAll(name);
    }
    return key;
}

bool IsAbsolute(const std::string& text) {
    // Only backslashes count here: C:/x is not absolute, and neither is C: alone.
    const bool fromRoot = text.size() >= 3 && ascii::IsLetter(text[0]) && text[1] == ':' && text[2] == '\\';
    const bool share = text.size() >= 2 && text[0] == '\\' && text[1] == '\\';
    return fromRoot || share;
}

bool Matches(const std::string& name, const std::string& pattern) {
    // Taken literally, *.* would demand a dot and miss a name such as README.
    if (pattern == "*" || pattern == "*.*") return true;
    std::size_t n = 0, p = 0, starP = std::string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || ascii::Lower(pattern[p]) == ascii::Lower(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            // Lets the star match nothing at first and notes where to resume.
            starP = p++;
            starN = n;
        } else if (starP != std::string::npos) {
            // On a mismatch the latest star takes one more byte and matching restarts behind it:
            // for abcbd against a*bd, the b at index 1 fails at c, and the star grows to bc before
            // bd fits.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // Pattern left over other than stars means no match, so a? does not match a.
    return p == pattern.size();
}

// The bytes 0xA1 to 0xDF between the ranges are single-byte katakana; counted as lead bytes, they
// would hide a separator that follows.
CodePage CodePage932() { return CodePage().AddLeadBytes(0x81, 0x9F).AddLeadBytes(0xE0, 0xFC); }

}  // namespace mempath
