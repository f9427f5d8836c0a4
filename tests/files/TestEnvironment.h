// What the test command sets up for the tests on real files: the code page
// each program runs in, and the plain user that runs them under Wine. A test
// that finds it missing fails and says how it is set up, rather than skip.
#pragma once

#include <windows.h>

#include <string>

#include "WinePaths.h"

inline bool UnderWine() { return WinePaths::UnderWine(); }

// The failure text for a program that runs in the wrong ANSI code page.
inline std::string WrongCodePage(UINT expected, const char* setUp) {
    return "\n\n*** CODE PAGE " + std::to_string(expected) + " EXPECTED, THE ANSI CODE PAGE IS " +
           std::to_string(GetACP()) + " ***\n" + setUp +
           "\nRun the Windows tests with scripts/test.sh (or ctest in its build), which sets that up.\n";
}

// How each program gets its code page.
inline constexpr const char* kCodePage1252SetUp =
    "ctest starts this program in the C locale (LANG and LC_ALL C.UTF-8, tests/files/CMakeLists.txt), which Wine "
    "takes for en-US and code page 1252.";
inline constexpr const char* kCodePage932SetUp =
    "ctest starts this program in the Japanese locale ja_JP.UTF-8, which the build compiles with localedef into "
    "its folder and names by LOCPATH (quorvane_run_in_locale in tests/files/CMakeLists.txt); Wine takes code page "
    "932 from it.";
inline constexpr const char* kCodePageUtf8SetUp =
    "This program's manifest (tests/support/Utf8CodePage.manifest, linked by Utf8CodePage.rc) asks for the UTF-8 "
    "code page, which Wine 8 honours.";

// The failure text for a folder or file right that the test's user did not
// meet: under Wine as root every file can be read and written.
inline constexpr const char* kPlainUser =
    "\n\n*** THE FILE RIGHTS OF A PLAIN USER ARE NOT MET ***\nUnder Wine as root every folder can be read and every "
    "read-only file written. scripts/test.sh runs the Windows tests as the plain user quorvane-test when it is "
    "root (scripts/wine-run.sh); run them through it.\n";
