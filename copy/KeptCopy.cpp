// A copy that costs nothing when it fails: the source is copied to a new
// file of our own beside the source folder's files, and only a whole copy
// takes the target's place, in one rename. The system's own copy opens the
// target first and truncates it: a disk that fills, a share that drops or a
// source that cannot be read to its end would leave the old target lost and
// a fragment under its name.
#include "FileOps.h"

namespace {

// Targets that the system's own copy refuses, or treats in a way of its
// own, before it writes anything: a folder, a read-only, hidden or system
// file. They keep exactly the result they always had.
constexpr std::uint32_t kCopiedAsAlways = attr::kDirectory | attr::kReadOnly | attr::kHidden | attr::kSystem;

// The temporary file could not be made where it was asked for: no right to
// create a file in the source's folder, or a medium that takes no writing.
// The code may also be the source's own; the system's copy then says so
// again without touching the target.
bool TemporaryRefused(std::uint32_t failure) {
    return failure == code::kAccessDenied || failure == code::kWriteProtected;
}

}  // namespace

std::uint32_t FileOps::CopyKeepingTarget(const std::string& source, const std::string& target,
                                         const std::string& temporary) {
    std::uint32_t attributes = 0;
    if (Attributes(target, attributes)) {
        if ((attributes & kCopiedAsAlways) != 0) return CopyReplacing(source, target);
        // A file copied onto itself: the system's copy refuses it (sharing
        // violation), and a rename would hide that.
        if (SameNameIgnoringCase(source, target)) return CopyReplacing(source, target);
    }

    const std::uint32_t copied = CopyToNewFile(source, temporary);
    if (copied == code::kFileExists) {
        // A file of that name is already there, an earlier run's that was
        // stopped or one of the user's own: it is left alone.
        return CopyReplacing(source, target);
    }
    if (copied != 0) {
        // The source is missing: nothing was written. Otherwise whatever
        // part of the copy was written is ours to remove. A temporary that
        // was made shows a copy that broke part-way, whatever its code: the
        // system's own copy would break there too, and cost the target.
        std::uint32_t ignored = 0;
        const bool made =
            copied != code::kFileNotFound && copied != code::kPathNotFound && Attributes(temporary, ignored);
        if (made) RemoveFile(temporary);
        return !made && TemporaryRefused(copied) ? CopyReplacing(source, target) : copied;
    }
    if (MoveReplacing(temporary, target) == 0) return 0;
    // No rename reaches the target from there (another volume behind a
    // junction), or the target is in use: the system's own copy, which
    // refuses a target in use before it writes.
    RemoveFile(temporary);
    return CopyReplacing(source, target);
}
