// FileOps that hand every call to another one: ForwardingFileOps as a base
// for those that change one call (the fuzz target's keyed sort), and
// RecordingFileOps, which records the copy of each subfolder, so that a trace of the run on
// real files shows when each copy happened, as the in-memory file system's
// own record does.
#pragma once

#include <vector>

#include "CopyCall.h"
#include "copy/FileOps.h"

class ForwardingFileOps : public FileOps {
public:
    explicit ForwardingFileOps(FileOps& inner) : inner_(inner) {}

    std::string CurrentFolder() override { return inner_.CurrentFolder(); }
    bool FullPath(const std::string& path, std::string& full) override { return inner_.FullPath(path, full); }
    bool EnterFolder(const std::string& path) override { return inner_.EnterFolder(path); }
    bool ListEntries(const std::string& pattern, std::vector<DirEntry>& entries) override {
        return inner_.ListEntries(pattern, entries);
    }
    bool IsFile(const std::string& path) override { return inner_.IsFile(path); }
    bool IsDevice(const std::string& path) override { return inner_.IsDevice(path); }
    bool Attributes(const std::string& path, std::uint32_t& attributes) override {
        return inner_.Attributes(path, attributes);
    }
    std::uint32_t CopyKeepingTarget(const std::string& source, const std::string& target,
                                    const std::string& temporary) override {
        return inner_.CopyKeepingTarget(source, target, temporary);
    }
    std::uint32_t CopyReplacing(const std::string& source, const std::string& target) override {
        return inner_.CopyReplacing(source, target);
    }
    std::uint32_t CopyToNewFile(const std::string& source, const std::string& target) override {
        return inner_.CopyToNewFile(source, target);
    }
    std::uint32_t MoveReplacing(const std::string& from, const std::string& to) override {
        return inner_.MoveReplacing(from, to);
    }
    bool RemoveFile(const std::string& path) override { return inner_.RemoveFile(path); }
    std::string ErrorText(std::uint32_t code) override { return inner_.ErrorText(code); }
    int CompareNoCase(const std::string& a, const std::string& b) override { return inner_.CompareNoCase(a, b); }
    bool SortKey(const std::string& name, std::string& key) override { return inner_.SortKey(name, key); }
    bool SameNameIgnoringCase(const std::string& a, const std::string& b) override {
        return inner_.SameNameIgnoringCase(a, b);
    }
    CodePage LeadBytes() override { return inner_.LeadBytes(); }

private:
    FileOps& inner_;
};

class RecordingFileOps final : public ForwardingFileOps {
public:
    using ForwardingFileOps::ForwardingFileOps;

    const std::vector<CopyCall>& Copies() const { return copies_; }

    std::uint32_t CopyKeepingTarget(const std::string& source, const std::string& target,
                                    const std::string& temporary) override {
        const std::uint32_t result = ForwardingFileOps::CopyKeepingTarget(source, target, temporary);
        copies_.push_back(CopyCall{source, target, result});
        return result;
    }

private:
    std::vector<CopyCall> copies_;
};
