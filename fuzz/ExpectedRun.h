// What the listing and the run should give, told from the plain path rules
// and the file system's own answers: the names listed, which names the run
// copies and where to, each line of its log and its counts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Listing.h"
#include "MemFileSystem.h"

namespace fuzz {

// The listing of a folder whose entries are `entries`, in enumeration order:
// its visible subfolders in CompareNoCase order, the first enumerated of
// names that differ only in letter case, and every name that holds a
// wildcard.
NameList ExpectedListing(const std::vector<DirEntry>& entries, MemFileSystem& fs, bool dbcs);

// Whether the run copies for `name`, whose source and target paths as its
// line shows them are `source` and `target`: not for a name or a target that
// would reach elsewhere, nor for what the system takes for a device.
bool CopyIsMade(const std::string& name, const std::string& extension, const std::string& source,
                const std::string& target, MemFileSystem& fs, bool dbcs);

// The line of a copy made, and of one that failed with `code` (123, an
// invalid name, for one not made).
std::string CopiedLine(const std::string& source, const std::string& target);
std::string FailedLine(const std::string& source, const std::string& target, std::uint32_t code, MemFileSystem& fs);

// The counts panel at the end of the run.
std::string CountsPanel(std::size_t copied, std::size_t failed);

}  // namespace fuzz
