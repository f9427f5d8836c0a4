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

std::size_t ShareRootLength(const std::string& path) {
    if (!IsShare(path)) return 0;
    const std::size_t server = path.find('\\', 2);
    if (server == std::string::npos || server == 2) return 0;
    const std::size_t share = path.find('\\', server + 1);
    return share == std::string::npos ? path.size() : share;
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
