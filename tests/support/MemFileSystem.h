// An in-memory file system behind FileOps, for what real files cannot show
// here: drive letters and shares, attribute bits, the order of enumeration,
// folders that refuse to be entered or listed, injected failures, and what
// Windows does but Wine hides (names left delete pending, reparse tags, a
// right to write without the right to remove). It answers as the Win32 calls
// behind Win32FileOps do; where it models a choice, the note above its
// FileOps calls says so, and each setting-up call says what it sets up.
// Setting-up calls throw std::invalid_argument for a path they cannot use.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "MemPaths.h"
#include "FileOps.h"

class MemFileSystem final : public FileOps {
public:
    static constexpr std::uint32_t kReadOnly = attr::kReadOnly;
    // A failure injected for every attempt.
    static constexpr std::uint32_t kAlways = 0xFFFFFFFF;

    // Starts with the empty drive C: as current drive, at C:\.
    MemFileSystem();
    ~MemFileSystem() override;
    MemFileSystem(const MemFileSystem&) = delete;
    MemFileSystem& operator=(const MemFileSystem&) = delete;

    // --- Setting up. Paths are absolute: from a drive root or a share. The
    // drive or share and missing folders on the way are created. On the way
    // a folder of exactly the name given is preferred to the first one that
    // matches ignoring case, so that case-only duplicates can be filled.

    // Adds the folder unless an entry of exactly that name (same bytes)
    // exists, in which case its attributes are set. kDirectory is implied.
    void AddFolder(const std::string& path, std::uint32_t attributes = 0);
    // Adds a file, or replaces the contents and attributes of the entry of
    // exactly that name.
    void AddFile(const std::string& path, const std::string& contents = {}, std::uint32_t attributes = 0);
    // Enters the folder (EnterFolder); throws when it cannot be entered.
    void SetCurrentFolder(const std::string& path);
    // The folder refuses to be entered / to be enumerated.
    void DenyEnter(const std::string& path);
    void DenyList(const std::string& path);
    // No entry of the folder can be added, removed or renamed (5), as in a
    // folder the user may read but not write; its files can still be
    // written.
    void DenyWrites(const std::string& path);
    // The folders made in it take no new entry, as where an access list
    // lets a user make folders but passes to them no right to add files.
    void DenyWritesInNewFolders(const std::string& path);
    // Entries can be added but not removed (see above); with `answerDone`
    // a removal answers 0 and the entry stays.
    void DenyRemovals(const std::string& path, bool answerDone);
    // A copy or a rename onto this target fails with `code` before it
    // writes (32 for a locked target, 5 for a read-only one, ...), whether
    // or not the target exists.
    void FailCopiesTo(const std::string& target, std::uint32_t code);
    // A copy from this source breaks part-way with `code` (112 for a full
    // disk, 59 for a share that drops, ...): the file it was writing holds
    // the first half of the source, as the system leaves it.
    void BreakCopiesFrom(const std::string& source, std::uint32_t code);
    // A rename onto this target fails with `code`, the first `times`
    // attempts only when given (a moment's lock); copies onto it do not.
    void FailMovesTo(const std::string& target, std::uint32_t code, std::uint32_t times = kAlways);
    // Another program writes the source while each of the first `times`
    // copies from it reads it: the copy holds the bytes as they were, and
    // the source then holds other bytes with a later last-write time.
    void RewriteWhileCopied(const std::string& source, std::uint32_t times);
    // A removal of this file fails with `code`, the first `times` attempts
    // only when given.
    void FailRemovesOf(const std::string& path, std::uint32_t code, std::uint32_t times = kAlways);
    // A symbolic link at `path` that leads to the absolute path `pointsTo`
    // (which need not exist), listed with `attributes`: 0 as under Wine, or
    // attr::kReparsePoint as on Windows.
    void AddLink(const std::string& path, const std::string& pointsTo, std::uint32_t attributes = 0);
    // Another name of the existing file `existing`, with its bits.
    void AddHardLink(const std::string& path, const std::string& existing);
    // The security label of the file or folder (links followed).
    void SetSecurity(const std::string& path, const std::string& label);
    // The label a folder made in the folder `path` gets (by MakeFolder),
    // where an entry of the folder's rights passes to its own files only.
    void SetNewFolderSecurity(const std::string& path, const std::string& label);
    // The file is held by another program from now on, as a live run holds
    // its own: made empty when it is missing.
    void Hold(const std::string& path);
    // Another program holds the entry open with delete sharing from now on
    // (an indexer, a scanner, a sync client), or from when one is made
    // there: its removal leaves it delete pending until LetGo.
    void HoldWithDeleteSharing(const std::string& path);
    void LetGo(const std::string& path);
    // Every removal from now on stays delete pending for that many FileOps
    // calls (0: none does).
    void KeepRemovalsPending(std::uint32_t operations);
    // The file may be written but not removed, renamed away or replaced by a
    // rename: an open that asks for removal gets 5.
    void DenyRemovalOf(const std::string& path);
    // The entry is listed as a reparse point of `tag` (reparse::kCloud, ...).
    void SetReparseTag(const std::string& path, std::uint32_t tag);
    // The text that ErrorText gives for `code`; "" means none.
    void SetErrorText(std::uint32_t code, const std::string& text);
    // Replaces the comparison of CompareNoCase, e.g. with one that, like a
    // real locale, takes "\xDF" for "ss" or ignores a soft hyphen.
    void SetComparison(std::function<int(const std::string&, const std::string&)> compare);
    // Makes SortKey give keys, so that the listing sorts by them: `key` of
    // the name, or without one the lower-case bytes, which order like the
    // default CompareNoCase. Without this call SortKey gives none.
    void UseSortKeys(std::function<std::string(const std::string&)> key = {});
    // ListEntries hands out `render` of each stored name, as a conversion
    // from wide names would: one with best fit can turn a character into a
    // backslash, a slash or a colon; one without it gives '?' for what the
    // code page lacks. The stored names stay what they are.
    void HandOutNamesAs(std::function<std::string(const std::string&)> render);
    // Bytes first..last begin a double-byte character. Letter case is then
    // never folded in a character's second byte. Set before names are added.
    void AddLeadByteRange(unsigned char first, unsigned char last);
    // The lead bytes of code page 932: 0x81-0x9F and 0xE0-0xFC.
    void UseCodePage932();

    // --- Looking at the result.

    // The contents of the file at `path` (resolved like FullPath), if it is
    // a file.
    std::optional<std::string> Contents(const std::string& path) const;
    bool IsFolder(const std::string& path) const;
    // Every file: full path with stored names -> contents; a link with
    // what reading it gives, a link that leads nowhere left out.
    std::map<std::string, std::string> Files() const;
    // Every folder below a root: full paths with stored names.
    std::vector<std::string> Folders() const;
    // The name of the entry at `path` as stored, and where it leads if it
    // is a symbolic link (links not followed); nothing when there is none.
    std::optional<std::string> StoredName(const std::string& path) const;
    std::optional<std::string> LinkOf(const std::string& path) const;
    // Every symbolic link: full path with stored names -> where it leads.
    std::map<std::string, std::string> Links() const;
    // The changes to the entries of the folder at `path` so far.
    std::uint64_t Changes(const std::string& path) const;
    // Every folder, roots included: full path with stored names -> Changes.
    std::map<std::string, std::uint64_t> FolderChanges() const;
    // All the time the copies waited (Wait), in milliseconds.
    std::uint64_t Waited() const { return waited_; }
    // Whether the entry at `path` is removed but still delete pending.
    bool IsPending(const std::string& path) const;

    // --- FileOps
    // How the calls answer, as the Win32 functions behind Win32FileOps do:
    // - Names are found with letter case folded as MemCase.h folds it; entries
    //   keep the order in which they were added, so Alfa and alfa can stand
    //   side by side, as under Wine on Linux folders: a lookup takes the
    //   entry of exactly the name given, else the first one added that
    //   matches. A rename onto an
    //   entry replaces it where it stands in that order.
    // - Paths follow the rules of MemPaths.h, as GetFullPathName resolves them.
    // - Entering a folder makes its drive the current drive and remembers it as
    //   that drive's current directory. CurrentFolder() gives it in the letter
    //   case in which it was entered, with a backslash only at a root.
    // - Non-root folders enumerate "." and ".." first, like FindFirstFile.
    // - Paths in the extended-length form (\\?\C:\...) are taken as they stand,
    //   except by FullPath, which reads their names as GetFullPathName does.
    // - CopyReplacing gives the codes of CopyFileW: 2 missing source, 3 missing
    //   folder on a path, 5 source or target is a folder, 5 read-only target,
    //   32 a file onto itself, and any code injected with FailCopiesTo; a copy
    //   that breaks (BreakCopiesFrom) leaves its fragment. A hidden or system
    //   target is replaced and keeps that attribute, as under Wine (Windows
    //   refuses it with 5). CopyToNewFile gives 80 for any entry of the
    //   target's name, before any other refusal. MoveReplacing gives 17 from
    //   one drive or share to another, 5 onto a folder or a read-only file.
    // - IsDevice knows the names of devices of Windows 10.
    // - MakeFolder, RemoveFolder, HoldFile and MoveToNewName as their Win32
    //   counterparts: 183 for a taken name (MakeFolder, MoveToNewName), 145 for
    //   a folder that is not empty, 267 for a file; a held file (HoldFile, or
    //   Hold for another program's) can be read, but not by ReadMark (32), and
    //   neither removed (32) nor renamed (32) nor replaced by a rename (5) or a
    //   copy (32); it stays when its hold ends. Wait only adds up the time
    //   waited.
    // - Each file has a creation time, a count that grows with every file or
    //   folder made; the system's copy onto a file keeps the target's, a rename
    //   keeps the file's own unless MoveReplacing is given one.
    // - A folder set up with DenyRemovals takes new entries but refuses (5) to
    //   remove, rename away or replace one by a rename, or answers a removal
    //   as done and keeps the entry, as Wine does in an append-only folder;
    //   folders made in it take the same.
    // - Symbolic links to files (AddLink): reading or copying from a link, and
    //   the system's copy onto one, reach the file it leads to, and the link
    //   stays; a rename or a removal takes the link's own entry, and a rename
    //   onto a link replaces that entry. The listing shows a link with the bits
    //   it was set up with: none, as Wine shows a link to a file, or the
    //   reparse-point bit, as Windows does (Wine lists no link that leads to a
    //   missing file; FailMovesTo with 183 shows what its rename then does). A link that leads nowhere reads
    //   as no file (2), and the system's copy onto it makes the file it names;
    //   links that lead to one another without end give 1921.
    // - Hard links (AddHardLink): several names of one file, its bytes and its
    //   security; the system's copy onto one name writes the file all of them
    //   show, and a rename onto one name replaces that name alone. Attribute
    //   bits stay each name's own.
    // - A rename onto a name that stands in another letter case (onto
    //   Acta2023.pdf where ACTA2023.PDF is) replaces that entry, which takes the
    //   name given, as Windows does (Wine keeps the stored name); the system's
    //   copy onto it writes into the entry, which keeps its stored name.
    // - Security is a label (SetSecurity): a new file or folder takes its
    //   folder's label, set up or made by a copy, a folder or a held file; a
    //   rename keeps the file's own; the system's copy onto a file keeps the
    //   target's. Identify gives the links, the path with every name as stored
    //   in the extended-length form, links followed, and the label.
    // - Each folder counts the changes to its entries (Changes): an entry
    //   added, removed or renamed, set up or made by a FileOps call; writing a
    //   file's bytes changes no folder.
    // - ErrorText gives English texts ending in ".\r\n" for 2, 3, 5, 32, 123 and
    //   206, "" for other codes, unless SetErrorText says otherwise.
    // - CompareNoCase orders ASCII case-insensitively by byte value, unless
    //   SetComparison gives another order.
    // - SameNameIgnoringCase and FoldedName are the lookup's own rule (MemCase.h),
    //   never folded in the second byte of a double-byte character
    //   (in code page 932 "\x83\x41" and "\x83\x61" are two names).
    // - ListEntries hands out the stored names, unless HandOutNamesAs says how
    //   a conversion to the code page renders them.
    // - LeadBytes holds no byte until lead-byte ranges are added.
    // - What Windows does and Wine hides: a removal of an entry that another
    //   program holds open with delete sharing (HoldWithDeleteSharing), or of
    //   any entry while KeepRemovalsPending says so (FAT32, exFAT, ReFS, shares,
    //   Windows before 10 1903 with a scanner or an indexer at work), answers 0
    //   and leaves the entry "delete pending": still listed, and in its folder,
    //   which is not empty (145); its name refuses to be made again, looked up
    //   or opened with 5 (LookUp, MakeFolder, HoldFile, CopyToNewFile,
    //   MoveToNewName), and Attributes and Identify find nothing. It goes when
    //   the other program lets go (LetGo), or once that many FileOps calls have
    //   been made. The looks at the result (Files, Folders, Contents, IsFolder,
    //   StoredName) show the tree as it is once it went.
    // - RemoveMarked opens for removal and reads: 5 for a file that may be
    //   written but not removed (DenyRemovalOf), 32 for a held one, 13 for one
    //   that holds anything but the mark, then removes as RemoveFile does.
    // - SetReparseTag lists an entry as a reparse point of that tag.
    std::string CurrentFolder() override;
    bool FullPath(const std::string& path, std::string& full) override;
    bool EnterFolder(const std::string& path) override;
    bool ListEntries(const std::string& pattern, std::vector<DirEntry>& entries) override;
    bool IsFile(const std::string& path) override;
    bool IsDevice(const std::string& path) override;
    bool Attributes(const std::string& path, std::uint32_t& attributes) override;
    std::uint32_t CopyReplacing(const std::string& source, const std::string& target) override;
    std::uint32_t CopyToNewFile(const std::string& source, const std::string& target) override;
    std::uint32_t MoveReplacing(const std::string& from, const std::string& to, std::uint64_t created) override;
    std::uint32_t MoveToNewName(const std::string& from, const std::string& to) override;
    std::uint32_t MakeFolder(const std::string& path, std::uint32_t attributes) override;
    std::uint32_t RemoveFolder(const std::string& path) override;
    std::unique_ptr<FileHold> HoldFile(const std::string& path, const std::string& mark, bool makeNew,
                                       std::uint32_t& code) override;
    std::uint32_t ReadMark(const std::string& path, std::string& bytes) override;
    bool Identify(const std::string& path, FileIdentity& identity) override;
    void Wait(std::uint32_t milliseconds) override;
    std::uint32_t RemoveFile(const std::string& path) override;
    std::string ErrorText(std::uint32_t code) override;
    int CompareNoCase(const std::string& a, const std::string& b) override;
    bool SortKey(const std::string& name, std::string& key) override;
    bool SameNameIgnoringCase(const std::string& a, const std::string& b) override;
    std::string FoldedName(const std::string& name) override;
    std::uint32_t FileIdOf(const std::string& path, FileId& id) override;
    std::uint32_t StampOf(const std::string& path, FileStamp& stamp) override;
    std::uint32_t MakeEmptyFile(const std::string& path, FileId& id) override;
    std::uint32_t RemoveIfSameFile(const std::string& path, const FileId& id) override;
    std::uint32_t RemovalRight(const std::string& path) override;
    CodePage LeadBytes() override;
    std::uint32_t LookUp(const std::string& path, std::uint32_t& attributes) override;
    std::uint32_t RemoveMarked(const std::string& path, const std::string& mark) override;

private:
    struct Node;
    std::unique_ptr<Node> NewNode() const;
    using Path = mempath::Path;

    std::optional<Path> Resolve(const std::string& text) const;
    Path AbsoluteForSetUp(const std::string& text) const;
    Node* Find(const Path& path) const;
    Node& Make(const Path& path, std::size_t depth);
    Node& ExistingFolder(const std::string& path) const;
    struct Destination;
    // With `followLinks`, a link's destination is the file it leads to.
    std::uint32_t FindDestination(const std::string& target, Destination& destination, bool followLinks) const;
    std::uint32_t Copy(const std::string& source, const std::string& target, bool failIfExists);
    std::uint32_t Move(const std::string& from, const std::string& to, bool replace, std::uint64_t created);
    struct Located;
    template <typename Visit>
    void EveryEntry(Visit visit) const;
    std::optional<Located> Locate(const Path& path) const;
    std::optional<Located> Followed(const Path& path, int depth = 0, bool* loop = nullptr) const;
    struct Injected {
        std::uint32_t code;
        std::uint32_t times;
    };
    static std::uint32_t Injection(std::map<std::string, Injected>& failures, const std::string& key);

    std::vector<std::unique_ptr<Node>> roots_;
    Path current_;
    mempath::DriveFolders driveCurrent_;
    std::map<std::string, std::uint32_t> writeFailures_;
    std::map<std::string, std::uint32_t> copyBreaks_;
    std::map<std::string, Injected> moveFailures_;
    std::map<std::string, Injected> removeFailures_;
    std::map<std::string, Injected> rewrites_;
    std::map<std::uint32_t, std::string> errorTexts_;
    CodePage codePage_;
    std::function<int(const std::string&, const std::string&)> compare_;
    bool sortKeys_ = false;
    std::function<std::string(const std::string&)> sortKey_;
    std::function<std::string(const std::string&)> render_;
    std::uint64_t waited_ = 0;
    mutable std::uint64_t clock_ = 0;
    class HeldFile;
    // Removes `entry` from `folder`, or leaves it delete pending.
    void Drop(Node& folder, Node* entry);
    // Counts a FileOps call, and lets go the pending entries whose time is
    // up.
    void LetPendingGo();
    std::uint32_t pendingOperations_ = 0;
    std::uint64_t operations_ = 0;
    std::uint64_t pendingEntries_ = 0;
    std::set<std::string> heldWhenMade_;
};
