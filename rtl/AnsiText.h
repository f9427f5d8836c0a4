// Exact conversions between the process's ANSI code page and UTF-16.
//
// Windows converts a wide text for the A functions with a best-fit table
// when the code page lacks a character: U+FF3C (fullwidth reverse solidus)
// becomes a backslash, U+2215 (division slash) a slash, Omega an O. A name
// converted like that names another file. These conversions never fit: a
// character the code page cannot hold becomes '?', which no real Windows
// name can hold, so such a text can never name anything but nothing.
#pragma once

#include <string>
#include <string_view>

namespace rtl {

// The wide form of an ANSI text. False when the text holds a byte sequence
// that is no character of the code page; `wide` then holds the system's
// conversion with replacement characters, good for showing only.
bool WideFromAnsi(std::string_view ansi, std::wstring& wide);
// For the screen: the wide form, with replacement characters where needed.
std::wstring WideFromAnsi(std::string_view ansi);

// The ANSI form of a wide text, with '?' for every character the code page
// cannot hold (and for a lone surrogate); `lossy` tells whether that
// happened.
std::string AnsiFromWide(std::wstring_view wide, bool* lossy = nullptr);

}  // namespace rtl
