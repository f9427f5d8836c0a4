// The file-system operations that the listing and the copy run need. The
// Win32 implementation lives in winfs/; tests supply their own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CodePage.h"

struct DirEntry {
    std::string name;          // stored name, ANSI bytes; '?' for a character the code page lacks
    std::uint32_t attributes;  // FILE_ATTRIBUTE_* bits
};

namespace attr {
inline constexpr std::uint32_t kReadOnly = 0x1;
inline constexpr std::uint32_t kHidden = 0x2;
inline constexpr std::uint32_t kSystem = 0x4;
inline constexpr std::uint32_t kVolume = 0x8;
inline constexpr std::uint32_t kDirectory = 0x10;
}  // namespace attr

// The system's error codes that the copy logic tells apart.
namespace code {
inline constexpr std::uint32_t kFileNotFound = 2;
inline constexpr std::uint32_t kPathNotFound = 3;
inline constexpr std::uint32_t kAccessDenied = 5;
inline constexpr std::uint32_t kWriteProtected = 19;
inline constexpr std::uint32_t kFileExists = 80;
// A name that cannot be a file name.
inline constexpr std::uint32_t kInvalidName = 123;
}  // namespace code

class FileOps {
public:
    virtual ~FileOps() = default;

    // The process's current directory, as the system reports it.
    virtual std::string CurrentFolder() = 0;
    // The full path of a relative, rooted or drive-relative text, resolved
    // against the current directory (and the named drive's own one).
    virtual bool FullPath(const std::string& path, std::string& full) = 0;
    // Makes `path` the current directory; on failure nothing changes.
    virtual bool EnterFolder(const std::string& path) = 0;
    // Every entry matching `pattern`, in the order the system gives them.
    // False when the enumeration cannot start.
    virtual bool ListEntries(const std::string& pattern, std::vector<DirEntry>& entries) = 0;
    // Whether `path` names an existing file (not a folder).
    virtual bool IsFile(const std::string& path) = 0;
    // Whether the system, reading `path` by its ordinary rules, takes it for
    // a device (nul, con, com1.pdf, ...) rather than for a file.
    virtual bool IsDevice(const std::string& path) = 0;
    // The attributes of the file or folder at `path`; false when there is none.
    virtual bool Attributes(const std::string& path, std::uint32_t& attributes) = 0;

    // The copy of one subfolder's file: source over target, replacing an
    // existing file, so that a copy that fails for any reason leaves the
    // target exactly as it was (or still absent) and no fragment anywhere.
    // `temporary` names a file beside the source folder's own files where
    // the copy is made before it takes the target's place. Returns 0 when
    // the copy succeeded, otherwise the system's error code. Built on the
    // operations below (KeptCopy.cpp); overridden only to record the calls.
    virtual std::uint32_t CopyKeepingTarget(const std::string& source, const std::string& target,
                                            const std::string& temporary);

    // The system's own copy: source over target, replacing an existing
    // file. Returns 0 or the system's error code read at once.
    virtual std::uint32_t CopyReplacing(const std::string& source, const std::string& target) = 0;
    // The same copy to a name where no file may stand yet (code 80 when one
    // does).
    virtual std::uint32_t CopyToNewFile(const std::string& source, const std::string& target) = 0;
    // Renames the file `from` to `to` in one step, replacing a file there.
    virtual std::uint32_t MoveReplacing(const std::string& from, const std::string& to) = 0;
    // Removes the file, read-only or not; false when it could not.
    virtual bool RemoveFile(const std::string& path) = 0;
    // The system's text for an error code, as it stands; empty when there is none.
    virtual std::string ErrorText(std::uint32_t code) = 0;
    // Three-way comparison in the user's locale, ignoring letter case.
    virtual int CompareNoCase(const std::string& a, const std::string& b) = 0;
    // A key for `name` whose byte order is the order of CompareNoCase, equal
    // keys standing for names that compare equal; false when there is none,
    // and the listing then sorts with CompareNoCase itself. Keys spare the
    // sort a call into the locale for every one of its comparisons.
    virtual bool SortKey(const std::string& name, std::string& key) {
        (void)name;
        key.clear();
        return false;
    }
    // Whether two names are the same name but for letter case, as the file
    // system compares names: a case-insensitive ordinal comparison. Names
    // the locale merely sorts as equal (another normalisation form, a soft
    // hyphen elsewhere) are not the same.
    virtual bool SameNameIgnoringCase(const std::string& a, const std::string& b) = 0;
    // Which bytes begin a double-byte character in the ANSI code page, as
    // one value for the text rules: asked once per run.
    virtual CodePage LeadBytes() = 0;
};
