// What the copy run shows, written out as the user reads it: the log lines,
// the counts and the texts of status panel 1. Every test that expects one of
// them takes it from here.
#pragma once

#include <string>

namespace expected {

// Status panel 1 at the start of a run, and once it is over.
inline const std::string kStarting = "Iniciando copia";
inline const std::string kFinished = "Copia finalizada";

// Status panel 1 while the copy onto `target` goes on.
inline std::string CopyingTo(const std::string& target) { return "Copiando a " + target; }

// The log line of a copy made.
inline const std::string kCopiedPrefix = "Copiado: ";
inline std::string CopiedLine(const std::string& source, const std::string& target) {
    return kCopiedPrefix + source + " -> " + target;
}

// The log line of a copy that failed, with the system's text for its code.
inline std::string ErrorLine(const std::string& source, const std::string& target, const std::string& text) {
    return "Error: " + source + " -> " + target + "<--> " + text;
}

// Status panel 0 at the end of a run.
inline std::string Counts(int copied, int failed) {
    return "OK: " + std::to_string(copied) + " | E: " + std::to_string(failed);
}

// The system's texts for the failures the tests meet, as the log shows them:
// Wine's English texts (the tests run in the locale en-US), without the full
// stop and the line break they end in.
inline const std::string kFileNotFound = "File not found";
inline const std::string kInvalidName = "Invalid name";
inline const std::string kDiskFull = "Disk full";

}  // namespace expected
