// The tree of the shared FileOps and copy-run tables on real files.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include <gtest/gtest.h>

#include "ContractTree.h"
#include "TempTree.h"
#include "copy/SystemPaths.h"
#include "winfs/Win32FileOps.h"

// The contract's tree on real files, under the user's temp folder; the
// current directory, the attributes and the held files are put back before
// the tree is removed.
class Win32ContractTree final : public ContractTree {
public:
    Win32ContractTree() : start_(CurrentDirectory()) {}
    ~Win32ContractTree() override {
        for (HANDLE held : held_) CloseHandle(held);
        std::uint32_t attributes = 0;
        for (const std::string& path : marked_) {
            // A test may have removed it.
            if (fs_.Attributes(ExtendedLength(tree_.Path(path)), attributes))
                tree_.SetAttributes(path, FILE_ATTRIBUTE_NORMAL);
        }
        fs_.EnterFolder(start_);
    }
    Win32ContractTree(const Win32ContractTree&) = delete;
    Win32ContractTree& operator=(const Win32ContractTree&) = delete;

    FileOps& Fs() override { return fs_; }
    std::string Root() override { return tree_.Root(); }
    void Folder(const std::string& relative, std::uint32_t attributes) override {
        MakeParents(relative);
        tree_.Folder(relative);
        Mark(relative, attributes);
    }
    void File(const std::string& relative, const std::string& contents, std::uint32_t attributes) override {
        MakeParents(relative);
        tree_.File(relative, contents);
        Mark(relative, attributes);
    }
    void HoldOpen(const std::string& relative) override {
        HANDLE held = CreateFileA(tree_.Path(relative).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE) << relative;
        held_.push_back(held);
    }
    bool Lock(const std::string& relative) override { return tree_.Lock(relative); }
    std::map<std::string, std::string> Files() override {
        std::map<std::string, std::string> files;
        for (const auto& [path, contents] : tree_.Take()) files[path] = contents ? *contents : kFolderEntry;
        return files;
    }
    bool SingleByteCodePage() override { return GetACP() == 1252; }

private:
    // The folders on the way are made as the in-memory file system makes them,
    // each name exactly as given.
    void MakeParents(const std::string& relative) {
        for (std::size_t at = relative.find('\\'); at != std::string::npos; at = relative.find('\\', at + 1)) {
            const std::string folder = relative.substr(0, at);
            std::uint32_t attributes = 0;
            if (!fs_.Attributes(ExtendedLength(tree_.Path(folder)), attributes)) tree_.Folder(folder);
        }
    }
    void Mark(const std::string& relative, std::uint32_t attributes) {
        if (attributes == 0) return;
        tree_.SetAttributes(relative, attributes);
        marked_.push_back(relative);
    }

    TempTree tree_;
    Win32FileOps fs_;
    std::string start_;
    std::vector<HANDLE> held_;
    std::vector<std::string> marked_;
};

inline std::unique_ptr<ContractTree> MakeWin32ContractTree() { return std::make_unique<Win32ContractTree>(); }
