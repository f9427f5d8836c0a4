// The system's text for an error code as the program's log shows it, for
// the tests that read the log in process and from another process.
#pragma once

#include <windows.h>

#include <string>

// FormatMessageA's text without the full stops, blanks and line breaks that
// end it.
std::string SystemText(DWORD code);
