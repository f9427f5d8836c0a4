// The tree of the shared FileOps and copy-run tables in memory, below a root
// folder of the in-memory file system.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ContractTree.h"
#include "FolderFormTree.h"
#include "MemFileSystem.h"
#include "SystemPaths.h"

class MemContractTree final : public ContractTree {
public:
    // `doubleByte`: the code page is 932, as on a Japanese system.
    // `pendingRemovals`: every removal leaves its name taken for that many
    // calls of the file system (MemFileSystem::KeepRemovalsPending).
    explicit MemContractTree(std::string root, bool doubleByte = false, std::uint32_t pendingRemovals = 0)
        : root_(std::move(root)), doubleByte_(doubleByte) {
        if (doubleByte_) fs_.UseCodePage932();
        fs_.KeepRemovalsPending(pendingRemovals);
        fs_.AddFolder(root_ + "\\");
        fs_.UseSortKeys();
    }
    MemFileSystem& Mem() { return fs_; }

    FileOps& Fs() override { return fs_; }
    std::string Root() override { return root_; }
    // Made in the extended-length form, as the tree on real files is made:
    // every name exactly as given, trailing dots and blanks included.
    void Folder(const std::string& relative, std::uint32_t attributes) override {
        fs_.AddFolder(ExtendedLength(Path(relative)), attributes);
    }
    void File(const std::string& relative, const std::string& contents, std::uint32_t attributes) override {
        fs_.AddFile(ExtendedLength(Path(relative)), contents, attributes);
    }
    void HoldOpen(const std::string& relative) override { fs_.Hold(ExtendedLength(Path(relative))); }
    bool Lock(const std::string& relative) override {
        fs_.DenyEnter(Path(relative));
        fs_.DenyList(Path(relative));
        return true;
    }
    bool DenyWrites(const std::string& relative) override {
        fs_.DenyWrites(ExtendedLength(Path(relative)));
        return true;
    }
    void HardLink(const std::string& relative, const std::string& existing) override {
        fs_.AddHardLink(ExtendedLength(Path(relative)), ExtendedLength(Path(existing)));
    }
    bool SymbolicLink(const std::string& relative, const std::string& pointsTo) override {
        fs_.AddLink(ExtendedLength(Path(relative)), ExtendedLength(Path(pointsTo)));
        return true;
    }
    void OtherRights(const std::string& relative) override {
        fs_.SetSecurity(ExtendedLength(Path(relative)), "only the owner");
    }
    std::string FolderState(const std::string& relative) override {
        const std::string folder = ExtendedLength(Path(relative));
        std::vector<DirEntry> entries;
        fs_.ListEntries(folder + "\\*.*", entries);
        std::string state = "changes " + std::to_string(fs_.Changes(folder));
        for (const DirEntry& entry : entries) state += " | " + entry.name;
        return state;
    }
    bool RenameKeepsStoredCase() override { return false; }
    std::map<std::string, std::string> Files() override {
        const std::string prefix = root_ + "\\";
        std::map<std::string, std::string> files;
        for (const auto& [path, contents] : fs_.Files()) {
            if (path.compare(0, prefix.size(), prefix) == 0) files[path.substr(prefix.size())] = contents;
        }
        for (const std::string& path : fs_.Folders()) {
            if (path.compare(0, prefix.size(), prefix) == 0) files[path.substr(prefix.size())] = kFolderEntry;
        }
        return files;
    }
    bool SingleByteCodePage() override { return !doubleByte_; }

private:
    std::string root_;
    bool doubleByte_;
    MemFileSystem fs_;
};

// The in-memory file system behind a tree, or null on real files: for the
// rows that need what only the model can inject.
inline MemFileSystem* MemOf(ContractTree& tree) {
    if (auto* form = dynamic_cast<FolderFormTree*>(&tree)) return MemOf(form->Inner());
    auto* mem = dynamic_cast<MemContractTree*>(&tree);
    return mem != nullptr ? &mem->Mem() : nullptr;
}
