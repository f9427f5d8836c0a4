#include "MemPaths.h"

#include "copy/AsciiText.h"

namespace mempath {

std::size_t NextSeparator(const std::string& text, std::size_t from, const CodePage& codePage) {
    for (std::size_t i = from; i < text.size(); ++i) {
        if (text[i] == '\\' || text[i] == '/') return i;
        if (codePage.IsLeadByte(static_cast<unsigned char>(text[i]))) ++i;
    }
    return std::string::npos;
}

Path DriveCurrent(char letter, const Path& current, const DriveFolders& drives) {
    if (!current.IsShare() && ascii::Upper(current.root[0]) == ascii::Upper(letter)) return current;
    const auto found = drives.find(ascii::Upper(letter));
    if (found != drives.end()) return found->second;
    Path root;
    root.root = std::string(1, letter) + ":";
    return root;
}

std::optional<Path> Resolve(const std::string& text, const Base& base) {
    if (text.empty()) return std::nullopt;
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
            path = DriveCurrent(text[0], base.current, base.drives);
        }
        rest = 2;
    } else if (isSeparator(0)) {
        path.root = base.current.root;
    } else {
        path = base.current;
    }
    path.trailingBackslash = false;

    std::size_t at = rest;
    while (at < text.size()) {
        if (isSeparator(at)) {
            ++at;
            continue;
        }
        std::size_t end = NextSeparator(text, at, codePage);
        if (end == std::string::npos) end = text.size();
        const std::string name = text.substr(at, end - at);
        if (name == "..") {
            if (!path.names.empty()) path.names.pop_back();
        } else if (name != ".") {
            path.names.push_back(name);
        }
        at = end;
    }
    // Whether the text ends in a separator that is no trail byte.
    std::size_t last = std::string::npos;
    for (std::size_t i = NextSeparator(text, rest, codePage); i != std::string::npos;
         i = NextSeparator(text, i + 1, codePage))
        last = i;
    path.trailingBackslash = last != std::string::npos && last == text.size() - 1;
    return path;
}

std::string Format(const Path& path, bool rootBackslash) {
    std::string text = path.root;
    const bool share = path.IsShare();
    if (!share || rootBackslash || !path.names.empty() || path.trailingBackslash) text += '\\';
    for (std::size_t i = 0; i < path.names.size(); ++i) {
        if (i != 0) text += '\\';
        text += path.names[i];
    }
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
    const bool fromRoot = text.size() >= 3 && ascii::IsLetter(text[0]) && text[1] == ':' && text[2] == '\\';
    const bool share = text.size() >= 2 && text[0] == '\\' && text[1] == '\\';
    return fromRoot || share;
}

bool Matches(const std::string& name, const std::string& pattern) {
    if (pattern == "*" || pattern == "*.*") return true;
    std::size_t n = 0, p = 0, starP = std::string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || ascii::Lower(pattern[p]) == ascii::Lower(name[n]))) {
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

CodePage CodePage932() { return CodePage().AddLeadBytes(0x81, 0x9F).AddLeadBytes(0xE0, 0xFC); }

}  // namespace mempath
