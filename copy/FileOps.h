// The file-system operations that the listing and the copy run need. The
// Win32 implementation lives in winfs/; tests supply their own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CodePage.h"

struct DirEntry {
    std::string name;          // stored name, ANSI bytes; '?' for a character the code page lacks
    std::uint32_t attributes;  // FILE_ATTRIBUTE_* bits
    // What kind of reparse point the entry is (IO_REPARSE_TAG_*), where
    // attributes hold kReparsePoint; 0 otherwise.
    std::uint32_t reparseTag = 0;
};

namespace attr {
inline constexpr std::uint32_t kReadOnly = 0x1;
inline constexpr std::uint32_t kHidden = 0x2;
inline constexpr std::uint32_t kSystem = 0x4;
inline constexpr std::uint32_t kVolume = 0x8;
inline constexpr std::uint32_t kDirectory = 0x10;
// Left out of the system's search index.
inline constexpr std::uint32_t kNotContentIndexed = 0x2000;
// The name leads elsewhere: a symbolic link, a junction or another
// reparse point.
inline constexpr std::uint32_t kReparsePoint = 0x400;
inline constexpr std::uint32_t kCompressed = 0x800;
inline constexpr std::uint32_t kEncrypted = 0x4000;
}  // namespace attr

// The kinds of reparse point the copy tells apart. Only a name surrogate
// (a symbolic link, a junction, a mount point) makes a name lead elsewhere;
// a cloud placeholder, a deduplicated or a compressed file (WOF) is the
// file it names, which the system hands to every program as a plain file.
namespace reparse {
inline constexpr std::uint32_t kMountPoint = 0xA0000003;
inline constexpr std::uint32_t kSymbolicLink = 0xA000000C;
inline constexpr std::uint32_t kDeduplicated = 0x80000013;
inline constexpr std::uint32_t kCompressed = 0x80000017;
// The cloud tag (its sixteen variants are 0x9000?01A).
inline constexpr std::uint32_t kCloud = 0x9000001A;
inline constexpr std::uint32_t kNameSurrogate = 0x20000000;

// Whether an entry leads elsewhere: a reparse point of a name-surrogate
// tag, or of a tag the system did not give (an unknown reparse point is
// taken for a link, the safe reading).
inline constexpr bool LeadsElsewhere(const DirEntry& entry) {
    if ((entry.attributes & attr::kReparsePoint) == 0) return false;
    return entry.reparseTag == 0 || (entry.reparseTag & kNameSurrogate) != 0;
}
}  // namespace reparse

// The system's error codes that the copy logic tells apart.
namespace code {
inline constexpr std::uint32_t kFileNotFound = 2;
inline constexpr std::uint32_t kPathNotFound = 3;
inline constexpr std::uint32_t kAccessDenied = 5;
// A file whose bytes are not what was asked for.
inline constexpr std::uint32_t kInvalidData = 13;
inline constexpr std::uint32_t kWriteProtected = 19;
inline constexpr std::uint32_t kSharingViolation = 32;
inline constexpr std::uint32_t kLockViolation = 33;
inline constexpr std::uint32_t kFileExists = 80;
// A name that cannot be a file name.
inline constexpr std::uint32_t kInvalidName = 123;
inline constexpr std::uint32_t kFolderNotEmpty = 145;
inline constexpr std::uint32_t kAlreadyExists = 183;
// A file that another program has mapped into its memory.
inline constexpr std::uint32_t kUserMappedFile = 1224;
}  // namespace code

// What a replacement must keep of an existing file, as the system tells it.
struct FileIdentity {
    // The names the file has: more than one for a file with hard links.
    std::uint32_t links = 1;
    // The file (or folder) that the path leads to, links followed, as the
    // system names it; comparable between two answers of the same system.
    std::string finalPath;
    // Who may do what with it: its owner and its access list, as bytes.
    // Equal bytes grant equal rights.
    std::string security;
    // When it was made, in 100-nanosecond steps since 1601 (a FILETIME);
    // 0 when the system does not say.
    std::uint64_t created = 0;
};

// Which file a path reaches, whichever of its names or links leads there:
// its volume and its index on that volume. Equal ids are one file.
struct FileId {
    std::uint64_t volume = 0;
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    bool operator==(const FileId&) const = default;
};

// What a copy of a file takes from it: its size and its last-write time (a
// FILETIME), which the system's copy gives the new file too. A file written
// since it was copied has another stamp.
struct FileStamp {
    std::uint64_t size = 0;
    std::uint64_t written = 0;
    bool operator==(const FileStamp&) const = default;
};

// A file held open by the process for writing, shared for reading only:
// while the hold lasts, no one can remove, rename or write the file, and a
// reading that shares no writing (ReadMark) is refused with 32. When the
// hold ends, even by the end of the process, the file stays as it is.
class FileHold {
public:
    virtual ~FileHold() = default;
};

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

    // The primitives of the copy (TargetCopy.h) and of the run's own folder
    // (WorkFolder.h). Each returns 0 or the system's error code read at once.

    // The system's own copy: source over target, replacing an existing
    // file, writing into it (truncated first) where it exists.
    virtual std::uint32_t CopyReplacing(const std::string& source, const std::string& target) = 0;
    // The same copy to a name where no file may stand yet (code 80 when one
    // does).
    virtual std::uint32_t CopyToNewFile(const std::string& source, const std::string& target) = 0;
    // Renames the file `from` to `to` in one step, replacing a file there:
    // the entry `to` then is the file `from` was, given the creation time
    // `created` first unless it is 0.
    virtual std::uint32_t MoveReplacing(const std::string& from, const std::string& to, std::uint64_t created) = 0;
    // The same rename where no entry of that name may stand (80 or 183 when
    // one does).
    virtual std::uint32_t MoveToNewName(const std::string& from, const std::string& to) = 0;
    // Makes a new folder with these attribute bits (183 when an entry of
    // that name exists).
    virtual std::uint32_t MakeFolder(const std::string& path, std::uint32_t attributes) = 0;
    // Removes the folder if it is empty.
    virtual std::uint32_t RemoveFolder(const std::string& path) = 0;
    // Holds the file `path` (FileHold): with `makeNew`, a new file made to
    // hold `mark`; else the existing file, which must hold `mark` exactly
    // (13 when it holds anything else). Null with `code` set when it cannot.
    virtual std::unique_ptr<FileHold> HoldFile(const std::string& path, const std::string& mark, bool makeNew,
                                               std::uint32_t& code) = 0;
    // Reads the first bytes of the file `path` (a few hundred at most),
    // sharing no writing: 32 while a hold (or any writer) has it open.
    virtual std::uint32_t ReadMark(const std::string& path, std::string& bytes) = 0;
    // What the file or folder at `path` is (FileIdentity); false when the
    // system cannot tell.
    virtual bool Identify(const std::string& path, FileIdentity& identity) = 0;
    // Waits that long: a moment's lock by another program is waited out.
    virtual void Wait(std::uint32_t milliseconds) = 0;
    // Removes the file, read-only or not.
    virtual std::uint32_t RemoveFile(const std::string& path) = 0;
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
    // The name with letter case folded as the file system folds it when it
    // looks a name up (every letter of every script, not ASCII alone): two
    // names are one but for case exactly when their folded forms are equal.
    virtual std::string FoldedName(const std::string& name) = 0;
    // The file `path` reaches, links followed: 0, 2 or 3 when nothing is
    // there, or the code of why the system cannot tell.
    virtual std::uint32_t FileIdOf(const std::string& path, FileId& id) = 0;
    // The size and last-write time of the file `path` reaches.
    virtual std::uint32_t StampOf(const std::string& path, FileStamp& stamp) = 0;
    // Makes a new empty file at `path` (80 when any entry of that name
    // stands, a link that leads nowhere too) and tells which file it is on
    // its volume (`id`'s volume may be left 0).
    virtual std::uint32_t MakeEmptyFile(const std::string& path, FileId& id) = 0;
    // Removes the entry `path` only while it is still the file `id` that
    // MakeEmptyFile made there, and no link, proven through the handle that
    // removes it: 0 when removed, else the code of why not (13 for another
    // file there now).
    virtual std::uint32_t RemoveIfSameFile(const std::string& path, const FileId& id) = 0;
    // Whether the entry `path` may be removed or replaced: 0, 5 without the
    // right to (an open asking for removal is refused), 32 while another
    // program holds it so that it cannot.
    virtual std::uint32_t RemovalRight(const std::string& path) = 0;
    // Which bytes begin a double-byte character in the ANSI code page, as
    // one value for the text rules: asked once per run.
    virtual CodePage LeadBytes() = 0;

    // What the run's own folder proves before it takes an entry for gone or
    // removes one (WorkFolder.h).

    // Looks `path` up: 0 with its attributes, else the system's code. Only 2
    // and 3 say that no entry of that name stands: 5 is also a name that
    // another program keeps taken after its removal, holding the entry open
    // with delete sharing ("delete pending").
    virtual std::uint32_t LookUp(const std::string& path, std::uint32_t& attributes) = 0;
    // Removes the file `path` only if it holds exactly `mark`: opened for
    // reading and removal, sharing neither writing nor removal, read,
    // compared and removed through that one handle, so that what goes is
    // what was read. 13 when it holds anything else; else the system's code.
    virtual std::uint32_t RemoveMarked(const std::string& path, const std::string& mark) = 0;
};
