// Letter case and wildcards as the file system's own name rules take them:
// ASCII letters only, whatever the code page. Other bytes are left alone,
// and so, in a double-byte code page, is the second byte of a character,
// even where it has the value of a letter ("\x83\x41" and "\x83\x61" are
// two characters of code page 932, not one in two cases).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "CodePage.h"

namespace ascii {

inline bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
inline char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string LowerAll(std::string text) {
    for (char& c : text) c = Lower(c);
    return text;
}

inline bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

inline std::string LowerAll(std::string text, const CodePage& codePage) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (codePage.IsLeadByte(static_cast<unsigned char>(text[i]))) {
            ++i;
        } else {
            text[i] = Lower(text[i]);
        }
    }
    return text;
}

inline bool EqualNoCase(std::string_view a, std::string_view b, const CodePage& codePage) {
    return a.size() == b.size() && LowerAll(std::string(a), codePage) == LowerAll(std::string(b), codePage);
}

// '*' or '?': the text names a pattern, not one entry.
inline bool HasWildcard(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

}  // namespace ascii
