#include "PlainPathRules.h"

namespace fuzz {

bool IsLead(unsigned char byte, bool dbcs) {
    return dbcs && ((byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC));
}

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

std::string PlainExtension(const std::string& name, bool dbcs) {
    const auto chars = Characters(name, dbcs);
    for (auto it = chars.rbegin(); it != chars.rend(); ++it) {
        if (IsChar(name, *it, '.')) return name.substr(it->first);
        if (IsChar(name, *it, '\\') || IsChar(name, *it, '/') || IsChar(name, *it, ':')) return {};
    }
    return {};
}

std::string WithoutTrailingDotsAndBlanks(std::string text) {
    while (!text.empty() && (text.back() == '.' || text.back() == ' ')) text.pop_back();
    return text;
}

std::string ExtendedForm(const std::string& full) {
    if (full.size() >= 2 && full[0] == '\\' && full[1] == '\\') return "\\\\?\\UNC\\" + full.substr(2);
    return "\\\\?\\" + full;
}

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

bool IsPlainName(const std::string& name, bool dbcs) {
    if (name.empty() || name == "." || name == "..") return false;
    for (const auto& c : Characters(name, dbcs))
        for (const char bad : {'\\', '/', ':', '*', '?'})
            if (IsChar(name, c, bad)) return false;
    return true;
}

bool HoldsWildcard(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

std::string PlainTrim(std::string text) {
    while (!text.empty() && (text.back() == '.' || static_cast<unsigned char>(text.back()) < 33)) text.pop_back();
    return text;
}

namespace {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

}  // namespace

bool SameNoCase(const std::string& a, const std::string& b, bool dbcs) {
    if (a.size() != b.size()) return false;
    for (const auto& [at, length] : Characters(a, dbcs)) {
        if (length == 2 ? a.compare(at, 2, b, at, 2) != 0 : Upper(a[at]) != Upper(b[at])) return false;
    }
    return true;
}

bool Inside(const std::string& path, const std::string& folder, bool dbcs) {
    return path.size() > folder.size() && SameNoCase(path.substr(0, folder.size()), folder, dbcs);
}

std::string FolderKey(const std::string& folder) {
    std::string key = OrdinaryForm(folder);
    while (!key.empty() && key.back() == '\\') key.pop_back();
    return key;
}

std::string ShownFolder(const std::string& text, MemFileSystem& fs) {
    if (text.empty() || text.rfind("\\\\?\\", 0) == 0 || text.rfind("\\\\.\\", 0) == 0) return text;
    std::string full;
    return fs.FullPath(text, full) && !full.empty() ? full : text;
}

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

}  // namespace fuzz
