// One copy of a subfolder's file as a test records it, and the observer of
// the run that records them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CopyRun.h"

struct CopyCall {
    std::string source;  // extended-length, as handed to the system
    std::string target;
    std::uint32_t result;  // 0 for success, else the error code
    CopyWay way;
};

class CopyRecorder final : public CopyObserver {
public:
    const std::vector<CopyCall>& Copies() const { return copies_; }
    void BeforeCopy(const std::string&, const std::string&) override {}
    void AfterCopy(const std::string& source, const std::string& target, const CopyOutcome& outcome) override {
        copies_.push_back(CopyCall{source, target, outcome.code, outcome.way});
    }

private:
    std::vector<CopyCall> copies_;
};

// A recorded path without its extended-length prefix (\\?\C:\x as C:\x,
// \\?\UNC\srv\x as \\srv\x), as the traces of whole runs show it. Any
// other text is marked, so that a copy handed an ordinary path shows.
inline std::string WithoutExtendedPrefix(const std::string& path) {
    if (path.rfind("\\\\?\\UNC\\", 0) == 0) return "\\\\" + path.substr(8);
    if (path.rfind("\\\\?\\", 0) == 0) return path.substr(4);
    return "(not extended) " + path;
}
