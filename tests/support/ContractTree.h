// A small tree of folders and files made the same way on each backend of
// FileOps, for the tests that hold both to one table of cases.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CopyCall.h"
#include "copy/FileOps.h"

// A small tree of folders and files made on one backend, below a root folder
// of its own.
class ContractTree {
public:
    virtual ~ContractTree() = default;

    virtual FileOps& Fs() = 0;
    // The folder the tree lives in: absolute, from a drive root, without a
    // trailing backslash.
    virtual std::string Root() = 0;
    std::string Path(const std::string& relative) { return Root() + "\\" + relative; }

    // Attributes are FILE_ATTRIBUTE_* bits (hidden, system, read-only).
    virtual void Folder(const std::string& relative, std::uint32_t attributes = 0) = 0;
    virtual void File(const std::string& relative, const std::string& contents, std::uint32_t attributes = 0) = 0;
    // From now on the file is held open by another program that shares no
    // writing, until the tree goes away.
    virtual void HoldOpen(const std::string& relative) = 0;
    // The folder can neither be entered nor listed; false when this system
    // offers no way to do that.
    virtual bool Lock(const std::string& relative) = 0;
    // Every file and folder below the root by its relative path: a file
    // with its bytes, a folder with kFolderEntry.
    virtual std::map<std::string, std::string> Files() = 0;
    // Whether the ANSI code page is a single-byte one (no lead bytes).
    virtual bool SingleByteCodePage() = 0;
    // Every copy of a subfolder's file (CopyKeepingTarget) made through
    // Fs(), in order.
    virtual const std::vector<CopyCall>& Copies() = 0;
};

// What Files() holds for a folder: no file's bytes in these tests.
inline const std::string kFolderEntry = "<folder>";

using ContractTreeFactory = std::unique_ptr<ContractTree> (*)();
