#include "Paths.h"

std::size_t LastDelimiter(std::string_view text, std::string_view delimiters, const CodePage& codePage) {
    // Scan forward: only a forward scan knows which bytes are trail bytes.
    std::size_t found = std::string_view::npos;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (delimiters.find(text[i]) != std::string_view::npos) {
            found = i;
        } else if (codePage.IsLeadByte(byte)) {
            ++i;
        }
    }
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

std::string TrimErrorText(std::string text) {
    while (!text.empty()) {
        const auto last = static_cast<unsigned char>(text.back());
        if (last != '.' && last >= 33) break;
        text.pop_back();
    }
    return text;
}
