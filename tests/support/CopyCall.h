// One copy of a subfolder's file (CopyKeepingTarget) as a test records it.
#pragma once

#include <cstdint>
#include <string>

struct CopyCall {
    std::string source;  // extended-length, as handed to the system
    std::string target;
    std::uint32_t result;  // 0 for success, else the error code
};

// A recorded path without its extended-length prefix (\\?\C:\x as C:\x,
// \\?\UNC\srv\x as \\srv\x), as the traces of whole runs show it. Any
// other text is marked, so that a copy handed an ordinary path shows.
inline std::string WithoutExtendedPrefix(const std::string& path) {
    if (path.rfind("\\\\?\\UNC\\", 0) == 0) return "\\\\" + path.substr(8);
    if (path.rfind("\\\\?\\", 0) == 0) return path.substr(4);
    return "(not extended) " + path;
}
