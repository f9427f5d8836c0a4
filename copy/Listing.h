// The subfolder listing: the names of a folder's immediate subfolders, sorted
// ignoring letter case, hidden and system folders left out.
#pragma once

#include <string>
#include <vector>

class FileOps;

using NameList = std::vector<std::string>;

// The characters after the last backslash of `ruta`; all of it without one.
std::string UltimaCarpeta(const std::string& ruta, FileOps& fs);

// A relative, rooted (\Datos) or drive-relative (C:Datos) folder text, and
// any text that holds a slash, made absolute against the current directory of
// this moment; a text from a drive root or a share without a slash, and an
// empty text, are returned as they are.
std::string ResolveFolderText(const std::string& carpeta, FileOps& fs);

// The subfolders of the folder that `carpeta` names. Leaves the current
// directory at the folder listed; when that folder cannot be entered the list
// is empty and the current directory stays where it was.
NameList ObtenerSubcarpetas(const std::string& carpeta, FileOps& fs);
