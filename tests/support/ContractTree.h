// A small tree of folders and files made the same way on each backend of
// FileOps, for the tests that hold both to one table of cases.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CopyCall.h"
#include "FileOps.h"

// A small tree of folders and files made on one backend, below a root folder
// of its own.
class ContractTree {
public:
    virtual ~ContractTree() = default;

    virtual FileOps& Fs() = 0;
    // The folder the tree lives in: absolute, from a drive root, without a
    // trailing backslash.
    virtual std::string Root() = 0;
    std::string Path(const std::string& relative) { return Root() + "\\" + Placed(relative); }
    // Where a relative path of the tables stands in this tree: as given,
    // unless the tree puts its folders elsewhere (FolderFormTree.h).
    virtual std::string Placed(const std::string& relative) { return relative; }

    // Attributes are FILE_ATTRIBUTE_* bits (hidden, system, read-only).
    virtual void Folder(const std::string& relative, std::uint32_t attributes = 0) = 0;
    virtual void File(const std::string& relative, const std::string& contents, std::uint32_t attributes = 0) = 0;
    // From now on the file is held open by another program that shares no
    // writing, until the tree goes away.
    virtual void HoldOpen(const std::string& relative) = 0;
    // The folder can neither be entered nor listed; false when this system
    // offers no way to do that.
    virtual bool Lock(const std::string& relative) = 0;
    // No entry of the folder can be added, removed or renamed from now on,
    // as in a folder the user may read but not write; false when this
    // system offers no way to do that.
    virtual bool DenyWrites(const std::string& relative) = 0;
    // Another name `relative` of the tree's file `existing`: a hard link.
    virtual void HardLink(const std::string& relative, const std::string& existing) = 0;
    // A symbolic link `relative` that leads to the tree's file `pointsTo`;
    // false when this system makes none here.
    virtual bool SymbolicLink(const std::string& relative, const std::string& pointsTo) = 0;
    // The file gets rights other than a new file in its folder gets: only
    // its owner may use it.
    virtual void OtherRights(const std::string& relative) = 0;
    // What a write of the folder changes: its entries, and its last-write
    // time (on real files) or its count of changes (in memory).
    virtual std::string FolderState(const std::string& relative) = 0;
    // Whether a rename onto a name that stands in another letter case keeps
    // the stored name, as Wine does; Windows gives the entry the name given.
    virtual bool RenameKeepsStoredCase() = 0;
    // Every file and folder below the root by its relative path: a file
    // with its bytes, a folder with kFolderEntry.
    virtual std::map<std::string, std::string> Files() = 0;
    // Whether the ANSI code page is a single-byte one (no lead bytes).
    virtual bool SingleByteCodePage() = 0;
    // The record of the copies of the runs that pass it to RunCopy.
    CopyRecorder& Recorder() { return recorder_; }
    const std::vector<CopyCall>& Copies() { return recorder_.Copies(); }

private:
    CopyRecorder recorder_;
};

// `text` with each '@' replaced by `root`: the tables name their paths
// below the tree's root so.
inline std::string Expand(const std::string& text, const std::string& root) {
    std::string expanded;
    for (const char c : text) {
        if (c == '@') {
            expanded += root;
        } else {
            expanded += c;
        }
    }
    return expanded;
}

// What Files() holds for a folder: no file's bytes in these tests.
inline const std::string kFolderEntry = "<folder>";

using ContractTreeFactory = std::unique_ptr<ContractTree> (*)();
