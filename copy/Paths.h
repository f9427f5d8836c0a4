// Text rules of the listing and the copy run. Texts are ANSI byte strings; in
// a double-byte code page the second byte of a character is never taken for
// a backslash, a dot or a colon.
#pragma once

#include <string>
#include <string_view>

#include "CodePage.h"

// Index of the last character of `text` that is one of `delimiters`, or npos.
std::size_t LastDelimiter(std::string_view text, std::string_view delimiters, const CodePage& codePage);

bool EndsWithBackslash(std::string_view text, const CodePage& codePage);

// The folder text with one backslash appended unless it already ends in one.
std::string FolderPrefix(const std::string& folder, const CodePage& codePage);

// From the last dot to the end, when that dot comes after every backslash,
// slash and colon; otherwise empty.
std::string Extension(const std::string& fileName, const CodePage& codePage);

// The system's error text without its closing full stops, blanks and control
// characters.
std::string TrimErrorText(std::string text);
