// The in-memory file system as the run sees it, and the observer of its
// copies: every copy's target compared before and after, the system's own
// copies and the temporaries watched. A copy that breaks what must hold of
// it is reported at once; the run's copies and the targets written are kept
// for the checks after the run.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CopyRun.h"
#include "ForwardingFileOps.h"
#include "MemFileSystem.h"
#include "Scenario.h"

namespace fuzz {

// One copy of a subfolder's file as the run made it.
struct Copy {
    std::string source;
    std::string target;
    CopyOutcome outcome;
};

// What a copy must keep of its target.
struct TargetState {
    std::optional<std::string> contents;  // read through a link
    std::optional<std::string> stored;    // the entry's name as stored
    std::optional<std::string> link;      // where the entry leads
    bool identified = false;
    FileIdentity identity;
    std::uint32_t attributes = 0;
};

class CheckingFileOps final : public ForwardingFileOps, public CopyObserver {
public:
    CheckingFileOps(MemFileSystem& fs, const std::vector<LinkGroup>& groups, bool dbcs);

    void BeforeCopy(const std::string& source, const std::string& target) override;
    void AfterCopy(const std::string& source, const std::string& target, const CopyOutcome& outcome) override;
    std::uint32_t CopyReplacing(const std::string& source, const std::string& target) override;
    std::uint32_t MakeFolder(const std::string& path, std::uint32_t attributes) override;

    std::vector<Copy> copies;
    // The targets that a copy wrote, or that the system's own copy met.
    std::vector<std::string> written;
    const std::set<std::string>& MadeFolders() const { return madeFolders_; }

private:
    MemFileSystem& fs_;
    const std::vector<LinkGroup>& groups_;
    bool dbcs_;
    bool inCopy_ = false;
    std::string source_;
    std::string target_;
    unsigned systemCopies_ = 0;
    TargetState before_;
    std::optional<std::string> sourceBefore_;
    std::set<std::string> madeFolders_;
};

}  // namespace fuzz
