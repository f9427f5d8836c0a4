#include "Paths.h"

#include "AsciiText.h"

std::size_t NextDelimiter(std::string_view text, std::size_t from, std::string_view delimiters,
                          const CodePage& codePage) {
    // Scan forward: only a forward scan knows which bytes are trail bytes.
    for (std::size_t i = from; i < text.size(); ++i) {
        if (delimiters.find(text[i]) != std::string_view::npos) return i;
        if (codePage.IsLeadByte(static_cast<unsigned char>(text[i]))) ++i;
    }
    return std::string_view::npos;
}

std::size_t LastDelimiter(std::string_view text, std::string_view delimiters, const CodePage& codePage) {
    std::size_t found = std::string_view::npos;
    for (std::size_t at = NextDelimiter(text, 0, delimiters, codePage); at != std::string_view::npos;
         at = NextDelimiter(text, at + 1, delimiters, codePage))
        found = at;
    return found;
}

bool EndsWithBackslash(std::string_view text, const CodePage& codePage) {
    return !text.empty() && LastDelimiter(text, "\\", codePage) == text.size() - 1;
}

std::string FolderPrefix(const std::string& folder, const CodePage& codePage) {
    return EndsWithBackslash(folder, codePage) ? folder : folder + '\\';
}

std::string Extension(const std::string& fileName, const CodePage& codePage) {
    // A slash separates folders as a backslash does: "acta./x" has no
    // extension, or its target would be the file x inside the folder "a.".
    const std::size_t at = LastDelimiter(fileName, ".\\/:", codePage);
    if (at == std::string::npos || fileName[at] != '.') return {};
    return fileName.substr(at);
}

bool IsFromDriveRoot(std::string_view text) {
    return text.size() >= 3 && ascii::IsLetter(text[0]) && text[1] == ':' && text[2] == '\\';
}

bool IsShare(std::string_view text) { return text.size() >= 2 && text[0] == '\\' && text[1] == '\\'; }

namespace {
bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }
}  // namespace

bool IsExtendedOrDevice(std::string_view text) {
    return StartsWith(text, kExtendedPrefix) || StartsWith(text, kDevicePrefix);
}

std::string ExtendedLength(const std::string& full) {
    if (IsExtendedOrDevice(full)) return full;
    if (IsFromDriveRoot(full)) return std::string(kExtendedPrefix) + full;
    if (IsShare(full)) return std::string(kExtendedSharePrefix) + full.substr(2);
    return full;
}

std::size_t RootLength(std::string_view path, const CodePage& codePage) {
    std::size_t at = 0;
    if (StartsWith(path, kExtendedSharePrefix)) {
        at = kExtendedSharePrefix.size();
    } else if (StartsWith(path, kExtendedPrefix)) {
        return IsFromDriveRoot(path.substr(kExtendedPrefix.size())) ? kExtendedPrefix.size() + 3 : 0;
    } else if (IsFromDriveRoot(path)) {
        return 3;
    } else if (IsShare(path) && !StartsWith(path, kDevicePrefix)) {
        at = 2;
    } else {
        return 0;
    }
    // Server and share: two names, neither of them empty.
    const std::size_t server = NextDelimiter(path, at, "\\", codePage);
    if (server == std::string_view::npos || server == at || server + 1 == path.size()) return 0;
    const std::size_t share = NextDelimiter(path, server + 1, "\\", codePage);
    return share == std::string_view::npos ? path.size() : share + 1;
}

std::string WithoutTrailingDotsAndBlanks(std::string name) {
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
    return name;
}

NamesRead ReadNames(std::string_view text, std::size_t depth, const CodePage& codePage) {
    constexpr std::string_view kSeparators = "\\/";
    NamesRead read;
    read.kept = depth;
    std::size_t at = 0;
    while (at < text.size()) {
        if (kSeparators.find(text[at]) != std::string_view::npos) {
            ++at;
            continue;
        }
        std::size_t end = NextDelimiter(text, at, kSeparators, codePage);
        if (end == std::string_view::npos) end = text.size();
        std::string name(text.substr(at, end - at));
        if (name == "..") {
            if (!read.names.empty()) {
                read.names.pop_back();
            } else if (read.kept > 0) {
                --read.kept;
            }
        } else if (name != ".") {
            if (end < text.size() && name.back() == '.') name.pop_back();
            if (!name.empty()) read.names.push_back(std::move(name));
        }
        at = end;
    }
    const std::size_t last = LastDelimiter(text, kSeparators, codePage);
    read.trailingSeparator = last != std::string_view::npos && last + 1 == text.size();
    if (!read.trailingSeparator && !read.names.empty()) {
        read.names.back() = WithoutTrailingDotsAndBlanks(read.names.back());
        if (read.names.back().empty()) {
            read.names.pop_back();
            read.trailingSeparator = read.kept + read.names.size() > 0;
        }
    }
    return read;
}

std::string WithoutOneBackslash(const std::string& text, const CodePage& codePage) {
    return EndsWithBackslash(text, codePage) ? text.substr(0, text.size() - 1) : text;
}

std::string HoldingFolder(const std::string& path, const CodePage& codePage) {
    const std::size_t at = LastDelimiter(path, "\\", codePage);
    if (at == std::string::npos) return path;
    std::string folder = path.substr(0, at);
    if (folder.size() == 2 && folder[1] == ':') folder += '\\';
    return folder;
}

std::string UltimaCarpeta(const std::string& ruta, const CodePage& codePage) {
    const std::size_t at = LastDelimiter(ruta, "\\", codePage);
    return at == std::string::npos ? ruta : ruta.substr(at + 1);
}

bool IsPlainName(std::string_view name, const CodePage& codePage) {
    return !name.empty() && name != "." && name != ".." && LastDelimiter(name, "\\/:*?", codePage) == std::string::npos;
}
