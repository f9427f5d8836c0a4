// The subfolder listing: the names of a folder's immediate subfolders, sorted
// ignoring letter case, hidden and system folders left out.
#pragma once

#include <string>
#include <vector>

#include "CodePage.h"
#include "Paths.h"

class FileOps;
struct DirEntry;

using NameList = std::vector<std::string>;

// A folder text as one run uses it: resolved once (ResolveFolderText), then
// listed and joined to the names, so that the paths of the copies lie in the
// folder that was listed although the listing moves the current directory.
struct ResolvedFolder {
    std::string text;
};

// A relative, rooted (\Datos) or drive-relative (C:Datos) folder text, and
// any text that holds a slash, made absolute against the current directory of
// this moment; a text from a drive root or a share without a slash, and an
// empty text, are kept as they are.
ResolvedFolder ResolveFolderText(const std::string& carpeta, FileOps& fs);

// The subfolders of the folder that the resolved text names. Leaves the
// current directory at the folder listed; when that folder cannot be entered
// the list is empty and the current directory stays where it was. `entries`,
// when given, receives every entry of the folder listed, hidden ones too, as
// enumerated; none when nothing was enumerated.
NameList ListSubfolders(const ResolvedFolder& folder, const CodePage& codePage, FileOps& fs,
                        std::vector<DirEntry>* entries = nullptr);

// The listing of a folder text as typed: resolved, then listed as above.
NameList ObtenerSubcarpetas(const std::string& carpeta, FileOps& fs);
