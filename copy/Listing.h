// The subfolder listing: the names of a folder's immediate subfolders, sorted
// ignoring letter case, hidden and system folders left out.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "CodePage.h"
#include "FileOps.h"
#include "Paths.h"

using NameList = std::vector<std::string>;

// A folder text as one run uses it: resolved once (ResolveFolderText), then
// listed and joined to the names in the lines, so that the lines name the
// folder that was listed although the listing moves the current directory.
struct ResolvedFolder {
    std::string text;
};

// The folder text as the system reads it (FullPath), against the current
// directory of this moment: relative, rooted (\Datos) and drive-relative
// (C:Datos) texts made absolute, slashes, doubled backslashes, "." and ".."
// resolved, the trailing dots and blanks of its last name dropped. So the
// listing, the lines and the status bar all name the folder the system
// enters. An empty text, an extended-length (\\?\...) or device (\\.\...)
// text, which the system takes as it stands, and a text it cannot read are
// kept as typed.
ResolvedFolder ResolveFolderText(const std::string& carpeta, FileOps& fs);

// The longest folder path that Windows takes as the current directory
// without the long-path policy: MAX_PATH less the backslash it appends and
// the closing null. Counted in bytes, which are never fewer than characters.
inline constexpr std::size_t kLongestCurrentFolder = 258;

// What one listing did: the folder it listed (the current directory it left,
// or a folder too long to enter, listed by its exact path) and the names.
// Where it listed names, the folder is the one the text names, and `exact`
// and `entries` are what the run copies into: the folder's exact path
// (extended-length, ending in a backslash) and every entry enumerated there,
// as the system gave them (hidden ones included). Both are empty when no
// folder was enumerated.
struct FolderListing {
    std::string folder;
    NameList names;
    std::string exact;
    std::vector<DirEntry> entries;
};

// The subfolders of the folder that the resolved text names. Leaves the
// current directory at the folder listed; when that folder cannot be entered
// the list is empty and the current directory stays where it was, except for
// a folder longer than kLongestCurrentFolder: that one is listed by its
// exact path all the same, and the current directory stays where it was.
FolderListing ListFolder(const ResolvedFolder& folder, const CodePage& codePage, FileOps& fs);

// The listing of a folder text as typed: resolved, then listed as above.
NameList ObtenerSubcarpetas(const std::string& carpeta, FileOps& fs);
