// Text rules of the listing and the copy run. Texts are ANSI byte strings; in
// a double-byte code page the second byte of a character is never taken for
// a backslash, a dot or a colon.
#pragma once

#include <string>
#include <string_view>

class FileOps;

// Index of the last character of `text` that is one of `delimiters`, or npos.
std::size_t LastDelimiter(std::string_view text, std::string_view delimiters, FileOps& fs);

bool EndsWithBackslash(std::string_view text, FileOps& fs);

// The folder text with one backslash appended unless it already ends in one.
std::string FolderPrefix(const std::string& folder, FileOps& fs);

// From the last dot to the end, when that dot comes after every backslash and
// colon; otherwise empty.
std::string Extension(const std::string& fileName, FileOps& fs);

// The system's error text without its closing full stops, blanks and control
// characters.
std::string TrimErrorText(std::string text);
