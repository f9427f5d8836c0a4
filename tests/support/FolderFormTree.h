// A table's tree with its folder "lista" in another form: under another
// name (one that ends in a double-byte character whose second byte is a
// backslash, say) or below a folder whose path passes 260 characters. Every
// relative path of the table that begins with "lista" is placed there, and
// reported back under "lista", so that the table's rows hold unchanged.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "ContractTree.h"

class FolderFormTree final : public ContractTree {
public:
    FolderFormTree(std::unique_ptr<ContractTree> inner, std::string listed)
        : inner_(std::move(inner)), listed_(std::move(listed)) {}

    FileOps& Fs() override { return inner_->Fs(); }
    std::string Root() override { return inner_->Root(); }
    std::string Placed(const std::string& relative) override {
        return Starts(relative, kName) ? listed_ + relative.substr(kName.size()) : relative;
    }
    void Folder(const std::string& relative, std::uint32_t attributes) override {
        inner_->Folder(Placed(relative), attributes);
    }
    void File(const std::string& relative, const std::string& contents, std::uint32_t attributes) override {
        inner_->File(Placed(relative), contents, attributes);
    }
    void HoldOpen(const std::string& relative) override { inner_->HoldOpen(Placed(relative)); }
    bool Lock(const std::string& relative) override { return inner_->Lock(Placed(relative)); }
    bool DenyWrites(const std::string& relative) override { return inner_->DenyWrites(Placed(relative)); }
    void HardLink(const std::string& relative, const std::string& existing) override {
        inner_->HardLink(Placed(relative), Placed(existing));
    }
    bool SymbolicLink(const std::string& relative, const std::string& pointsTo) override {
        return inner_->SymbolicLink(Placed(relative), Placed(pointsTo));
    }
    void OtherRights(const std::string& relative) override { inner_->OtherRights(Placed(relative)); }
    std::string FolderState(const std::string& relative) override { return inner_->FolderState(Placed(relative)); }
    bool RenameKeepsStoredCase() override { return inner_->RenameKeepsStoredCase(); }
    std::map<std::string, std::string> Files() override {
        std::map<std::string, std::string> files;
        for (const auto& [path, contents] : inner_->Files()) {
            if (Starts(path, listed_)) {
                files[kName + path.substr(listed_.size())] = contents;
            } else if (!Starts(listed_, path)) {
                // The folders on the way to it are no entries of the table.
                files[path] = contents;
            }
        }
        return files;
    }
    bool SingleByteCodePage() override { return inner_->SingleByteCodePage(); }
    ContractTree& Inner() { return *inner_; }

private:
    static bool Starts(const std::string& path, const std::string& folder) {
        return path.compare(0, folder.size(), folder) == 0 &&
               (path.size() == folder.size() || path[folder.size()] == '\\');
    }
    inline static const std::string kName = "lista";
    std::unique_ptr<ContractTree> inner_;
    std::string listed_;
};
