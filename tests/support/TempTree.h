// A folder tree on real files for one test: made fresh under the user's temp
// folder, removed with everything in it when the test ends. Paths are ANSI
// byte strings; the tree itself is built and read through the wide functions
// with the \\?\ prefix, so that names the plain functions would alter
// (trailing dots and blanks) and paths beyond MAX_PATH can be set up and
// checked exactly.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Every entry below the root by its path relative to the root: a folder has
// no contents, a file has its bytes.
using Snapshot = std::map<std::string, std::optional<std::string>>;

class TempTree {
public:
    TempTree();
    // The tree in `parent` (a folder from a drive root, on a share, or on a
    // small file system) instead of the temp folder.
    explicit TempTree(const std::string& parent);
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    // The root folder, without a trailing backslash.
    const std::string& Root() const { return root_; }
    // The root joined to a relative path.
    std::string Path(const std::string& relative) const;

    // Throw std::runtime_error when the system refuses.
    void Folder(const std::string& relative);
    void File(const std::string& relative, const std::string& contents);
    // The same for names the ANSI code page cannot hold.
    void Folder(const std::wstring& relative);
    void File(const std::wstring& relative, const std::string& contents);
    void SetAttributes(const std::string& relative, unsigned long attributes);
    void Remove(const std::string& relative);  // a file, or a folder with all it holds

    Snapshot Take() const;
    // The bytes of the file `relative`; nothing when there is no such file.
    std::optional<std::string> Read(const std::string& relative) const;

    // Makes a folder through Linux, which can hold a name that differs from
    // an existing one only in letter case (plain ASCII names). Under Wine
    // only: false elsewhere.
    bool LinuxFolder(const std::string& relative);
    // Makes `relative` a symbolic link through Linux, leading to the existing
    // `target` (a full path, on any file system), which Wine cannot make.
    // Under Wine only: false elsewhere. The tree removes the link, never what
    // it leads to.
    bool LinuxLink(const std::string& relative, const std::string& target);

    // Runs the Linux program /bin/PROGRAM with `argument` and the Linux path
    // of `relative` (whose last name need not exist yet), and waits until
    // `done` holds. Under Wine only: false elsewhere, or when `done` never
    // holds.
    bool RunLinux(const char* program, const std::string& argument, const std::string& relative,
                  const std::function<bool()>& done);

    // Makes a folder unreadable and unenterable for the test's user, and back.
    // Under Wine only: false when the system offers no way to do it or does
    // not honour it (as for root).
    bool Lock(const std::string& relative);
    void Unlock(const std::string& relative);

private:
    std::string root_;
    std::vector<std::string> locked_;
    std::vector<std::string> links_;
};

// Checks that `after` equals `before` except for the files in `written`,
// which must hold exactly the given bytes, and for the entries in `removed`
// (taken away by the test itself), which must be gone.
void ExpectOnlyWritten(const Snapshot& before, const Snapshot& after, const std::map<std::string, std::string>& written,
                       const std::vector<std::string>& removed = {});

// Distinct bytes for a test file, with line breaks, NULs and high bytes.
std::string Contents(const std::string& seed, std::size_t size = 600);

// The current directory as the system reports it.
std::string CurrentDirectory();
