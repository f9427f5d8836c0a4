// A file of the build (a test's program, Quorvane.exe) as a Windows program
// names it.
#pragma once

#include <string>

// A Unix path from a cross build reaches Windows programs under Wine
// through the drive that maps the Unix root; slashes become backslashes.
inline std::string WindowsBuildPath(std::string path) {
    if (!path.empty() && path[0] == '/') path = "Z:" + path;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}
