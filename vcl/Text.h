// Texts on their way to the screen: the wide form of the program's own
// UTF-8 literals, and an error message as the error boxes show it. Byte
// strings in the ANSI code page become wide through rtl::WideFromAnsi.
#pragma once

#include <string>

namespace vcl {

// The wide text of a UTF-8 literal.
std::wstring FromUtf8(const std::string& text);

// The message as the error box shows it: "." appended when the last
// character (for a double-byte character its lead byte) sorts after ".".
std::string WithClosingPeriod(const std::string& message);

}  // namespace vcl
