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
    // Copies source over target, replacing an existing file. Returns 0 when
    // the copy succeeded, otherwise the system's error code read at once.
    virtual std::uint32_t CopyReplacing(const std::string& source, const std::string& target) = 0;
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
    // Whether a byte begins a double-byte character in the ANSI code page.
    virtual bool IsLeadByte(unsigned char byte) = 0;

    // The lead bytes as one value for the text rules. ASCII bytes never
    // begin a character of two in an ANSI code page, so only the upper half
    // is asked.
    CodePage LeadBytes() {
        CodePage codePage;
        for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
            const auto b = static_cast<unsigned char>(byte);
            if (IsLeadByte(b)) codePage.AddLeadBytes(b, b);
        }
        return codePage;
    }
};
