// Letter case as the in-memory file system folds it when it looks a name up,
// a model of Windows' and Wine's upper-case table: ASCII letters in every
// code page; in a code page without lead bytes, names are read as UTF-8 and
// the letters of Latin-1, Latin Extended-A, Greek, Cyrillic and the
// fullwidth forms fold too (those whose upper case has as many bytes). A
// double-byte character's second byte is never folded.
#pragma once

#include <cstddef>
#include <string>

#include "CodePage.h"

namespace memcase {

// The upper case of a code point, or the code point itself.
inline char32_t Upper(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 0x20;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
    if (c == 0xFF) return 0x178;
    const bool evenUpper = (c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177) ||
                           (c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF);
    if (evenUpper) return c & ~char32_t{1};
    const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (oddUpper) return (c % 2 == 0) ? c - 1 : c;
    if (c == 0x3C2) return 0x3A3;
    if ((c >= 0x3B1 && c <= 0x3C1) || (c >= 0x3C3 && c <= 0x3CB)) return c - 0x20;
    if (c == 0x3AC) return 0x386;
    if (c >= 0x3AD && c <= 0x3AF) return c - 0x25;
    if (c == 0x3CC) return 0x38C;
    if (c == 0x3CD || c == 0x3CE) return c - 0x3F;
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    if (c >= 0xFF41 && c <= 0xFF5A) return c - 0x20;
    return c;
}

// The length of the UTF-8 sequence at `at` that encodes a code point of two
// or three bytes, with that code point; 0 for anything else.
inline std::size_t Utf8At(const std::string& text, std::size_t at, char32_t& c) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const auto follows = [&](std::size_t i) { return i < text.size() && (byte(i) & 0xC0) == 0x80; };
    if ((byte(at) & 0xE0) == 0xC0 && follows(at + 1)) {
        c = (char32_t{byte(at)} & 0x1F) << 6 | (byte(at + 1) & 0x3F);
        return c >= 0x80 ? 2 : 0;
    }
    if ((byte(at) & 0xF0) == 0xE0 && follows(at + 1) && follows(at + 2)) {
        c = (char32_t{byte(at)} & 0x0F) << 12 | (char32_t{byte(at + 1)} & 0x3F) << 6 | (byte(at + 2) & 0x3F);
        return c >= 0x800 && (c < 0xD800 || c > 0xDFFF) ? 3 : 0;
    }
    return 0;
}

inline void PutUtf8(std::string& text, std::size_t at, std::size_t length, char32_t c) {
    if (length == 2) {
        text[at] = static_cast<char>(0xC0 | (c >> 6));
        text[at + 1] = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text[at] = static_cast<char>(0xE0 | (c >> 12));
        text[at + 1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text[at + 2] = static_cast<char>(0x80 | (c & 0x3F));
    }
}

inline std::string Folded(std::string text, const CodePage& codePage) {
    bool doubleByte = false;
    for (unsigned byte = 0x80; byte <= 0xFF && !doubleByte; ++byte)
        doubleByte = codePage.IsLeadByte(static_cast<unsigned char>(byte));
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            text[i] = static_cast<char>(Upper(byte));
            continue;
        }
        if (doubleByte) {
            if (codePage.IsLeadByte(byte)) ++i;
            continue;
        }
        char32_t c = 0;
        const std::size_t length = Utf8At(text, i, c);
        if (length == 0) continue;
        const char32_t upper = Upper(c);
        // Only an upper case of as many bytes: the model keeps lengths.
        const std::size_t upperLength = upper < 0x800 ? 2 : 3;
        if (upper != c && upperLength == length) PutUtf8(text, i, length, upper);
        i += length - 1;
    }
    return text;
}

}  // namespace memcase
