// FileOps that hand every call to another one: a base for those that change
// or watch some calls (the fuzz target's).
#pragma once

#include <memory>
#include <vector>

#include "FileOps.h"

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
    std::uint32_t CopyReplacing(const std::string& source, const std::string& target) override {
        return inner_.CopyReplacing(source, target);
    }
    std::uint32_t CopyToNewFile(const std::string& source, const std::string& target) override {
        return inner_.CopyToNewFile(source, target);
    }
    std::uint32_t MoveReplacing(const std::string& from, const std::string& to, std::uint64_t created) override {
        return inner_.MoveReplacing(from, to, created);
    }
    std::uint32_t MoveToNewName(const std::string& from, const std::string& to) override {
        return inner_.MoveToNewName(from, to);
    }
    std::uint32_t MakeFolder(const std::string& path, std::uint32_t attributes) override {
        return inner_.MakeFolder(path, attributes);
    }
    std::uint32_t RemoveFolder(const std::string& path) override { return inner_.RemoveFolder(path); }
    std::unique_ptr<FileHold> HoldFile(const std::string& path, const std::string& mark, bool makeNew,
                                       std::uint32_t& code) override {
        return inner_.HoldFile(path, mark, makeNew, code);
    }
    std::uint32_t ReadMark(const std::string& path, std::string& bytes) override {
        return inner_.ReadMark(path, bytes);
    }
    bool Identify(const std::string& path, FileIdentity& identity) override { return inner_.Identify(path, identity); }
    void Wait(std::uint32_t milliseconds) override { inner_.Wait(milliseconds); }
    std::uint32_t RemoveFile(const std::string& path) override { return inner_.RemoveFile(path); }
    std::string ErrorText(std::uint32_t code) override { return inner_.ErrorText(code); }
    int CompareNoCase(const std::string& a, const std::string& b) override { return inner_.CompareNoCase(a, b); }
    bool SortKey(const std::string& name, std::string& key) override { return inner_.SortKey(name, key); }
    bool SameNameIgnoringCase(const std::string& a, const std::string& b) override {
        return inner_.SameNameIgnoringCase(a, b);
    }
    std::string FoldedName(const std::string& name) override { return inner_.FoldedName(name); }
    std::uint32_t FileIdOf(const std::string& path, FileId& id) override { return inner_.FileIdOf(path, id); }
    std::uint32_t StampOf(const std::string& path, FileStamp& stamp) override { return inner_.StampOf(path, stamp); }
    std::uint32_t MakeEmptyFile(const std::string& path, FileId& id) override { return inner_.MakeEmptyFile(path, id); }
    std::uint32_t RemoveIfSameFile(const std::string& path, const FileId& id) override {
        return inner_.RemoveIfSameFile(path, id);
    }
    std::uint32_t RemovalRight(const std::string& path) override { return inner_.RemovalRight(path); }
    CodePage LeadBytes() override { return inner_.LeadBytes(); }
    std::uint32_t LookUp(const std::string& path, std::uint32_t& attributes) override {
        return inner_.LookUp(path, attributes);
    }
    std::uint32_t RemoveMarked(const std::string& path, const std::string& mark) override {
        return inner_.RemoveMarked(path, mark);
    }

private:
    FileOps& inner_;
};
