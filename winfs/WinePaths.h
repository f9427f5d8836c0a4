// Under Wine, the paths of names in folders that the process listed whole,
// in Wine's own form for a Linux path: \\?\unix\ and the Linux path. Wine
// looks a name of the ordinary form up in every letter case: a name that
// does not exist yet (every target of a first run) costs a read of the whole
// folder, and a run that makes one name per subfolder grows with the square
// of the folder. A name of the Linux form is looked up as it stands.
//
// A path goes the Linux way only where Wine's ordinary look-up would reach
// the same entry: its folder was listed whole (or made by the process), and
// its last name is either the one name stored there in its letter-case
// class, or has no stored name of its class at all. The listing holds every
// stored name, case variants included, and the names the process made there
// since are added; a name of a class that holds another name keeps the
// ordinary form, and Wine finds the stored entry as it does now. What the
// listing cannot show: a case variant made there by another program since
// the listing (or a symbolic link that leads nowhere, which Wine does not
// list) is not found by a name of the Linux form, which then makes its own
// entry beside it, where the ordinary form would have reached it.
//
// Never on Windows: there the Linux form does not exist.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

class WinePaths {
public:
    // On under Wine when `wanted`; off on Windows whatever it says.
    explicit WinePaths(bool wanted);
    bool On() const { return on_; }

    // Whether the program runs under Wine.
    static bool UnderWine();
    // Whether the environment leaves the form on for this process:
    // QUORVANE_WINE_UNIX_PATHS=0 turns it off. Read once per process.
    static bool Wanted();

    // The stored names of a whole listing of a folder: `pattern` names the
    // folder followed by \* or \*.*; any other pattern is not a whole
    // listing and changes nothing.
    // A listing that stopped part-way (`whole` false) leaves nothing known
    // of the folder.
    void Listed(const std::wstring& pattern, const std::vector<std::wstring>& names, bool whole);
    // The process made, or tried to make, the entry `path` (a path as the
    // file operations take it); a folder it made holds nothing yet.
    void Made(const std::string& path);
    void MadeFolder(const std::string& path);
    // The folder `path` was removed: nothing is known of it any more.
    void RemovedFolder(const std::string& path);

    // `path` in the Linux form where that reaches what the ordinary form
    // would; otherwise as it stands.
    void UseLinuxFormWhereItReaches(std::wstring& path);

private:
    struct Folder {
        // \\?\unix\ and the folder's Linux path, ending in a backslash.
        std::wstring linuxForm;
        // Every stored name by its letter-case class (its upper case); the
        // name itself, or empty when the class holds several names.
        std::unordered_map<std::wstring, std::wstring> byClass;
    };
    using Folders = std::unordered_map<std::wstring, Folder>;
    // False when the system gives the name no class.
    static bool Add(Folder& folder, const std::wstring& name);
    // The known folder of a path, and its last name after the last backslash.
    Folders::iterator FolderOf(const std::wstring& path, std::wstring& name);
    // The Linux form of a folder whose path ends in a backslash, checked to
    // reach the same folder; empty when it cannot be had.
    std::wstring LinuxForm(const std::wstring& folder) const;

    bool on_ = false;
    // wine_get_unix_file_name of kernel32, under Wine.
    using UnixFileName = char*(__cdecl*)(const wchar_t*);
    UnixFileName unixFileName_ = nullptr;
    Folders folders_;
};
