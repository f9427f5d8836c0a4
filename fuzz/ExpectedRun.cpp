#include "ExpectedRun.h"

#include "PlainPathRules.h"
#include "RunTexts.h"

namespace fuzz {

NameList ExpectedListing(const std::vector<DirEntry>& entries, MemFileSystem& fs, bool dbcs) {
    NameList expected;
    for (const DirEntry& e : entries) {
        if ((e.attributes & (attr::kHidden | attr::kSystem | attr::kVolume)) != 0) continue;
        if ((e.attributes & attr::kDirectory) == 0 || e.name == "." || e.name == "..") continue;
        // Dropped when an earlier kept name is equal to it and the same name
        // but for letter case, unless either holds a wildcard. Otherwise
        // inserted at its place, after equal names that are not longer.
        bool variant = false;
        for (const std::string& kept : expected) {
            if (fs.CompareNoCase(e.name, kept) == 0 && SameNoCase(e.name, kept, dbcs) && !HoldsWildcard(e.name) &&
                !HoldsWildcard(kept)) {
                variant = true;
                break;
            }
        }
        if (variant) continue;
        std::size_t at = 0;
        for (; at < expected.size(); ++at) {
            const int c = fs.CompareNoCase(e.name, expected[at]);
            if (c < 0 || (c == 0 && e.name.size() < expected[at].size())) break;
        }
        expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(at), e.name);
    }
    return expected;
}

bool CopyIsMade(const std::string& name, const std::string& extension, const std::string& source,
                const std::string& target, MemFileSystem& fs, bool dbcs) {
    return IsPlainName(name, dbcs) && IsPlainName(name + extension, dbcs) && !fs.IsDevice(source) &&
           !fs.IsDevice(target);
}

std::string CopiedLine(const std::string& source, const std::string& target) {
    return runtext::kCopied + source + runtext::kArrow + target;
}

std::string FailedLine(const std::string& source, const std::string& target, std::uint32_t code, MemFileSystem& fs) {
    return runtext::kError + source + runtext::kArrow + target + runtext::kSystemTextMark +
           PlainTrim(fs.ErrorText(code));
}

std::string CountsPanel(std::size_t copied, std::size_t failed) {
    return runtext::kCopiedCount + std::to_string(copied) + runtext::kFailedCount + std::to_string(failed);
}

}  // namespace fuzz
