// Plain versions of the path rules, written again here, character by
// character, so that the fuzz target can hold the program's own against
// them. `dbcs`: the text is in code page 932, whose lead bytes start
// characters of two bytes. Like every part of the fuzz target they are in
// namespace fuzz, where they hide the program's functions of the same name
// (WithoutTrailingDotsAndBlanks).
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "MemFileSystem.h"

namespace fuzz {

bool IsLead(unsigned char byte, bool dbcs);

// The text cut into characters: (first byte, length) pairs.
std::vector<std::pair<std::size_t, std::size_t>> Characters(const std::string& text, bool dbcs);

bool IsChar(const std::string& text, std::pair<std::size_t, std::size_t> c, char what);

std::string PlainPrefix(const std::string& folder, bool dbcs);

// A slash separates folders as a backslash does.
std::string PlainExtension(const std::string& name, bool dbcs);

// The end of a file name as the system keeps it: no trailing dots or blanks.
std::string WithoutTrailingDotsAndBlanks(std::string text);

// A full path from a drive root or a share in extended-length form.
std::string ExtendedForm(const std::string& full);

// An extended-length path as the in-memory file system lists its files.
std::string OrdinaryForm(const std::string& path);

std::string PlainLastName(const std::string& path, bool dbcs);

bool HoldsBackslash(const std::string& text, bool dbcs);

// A name that as a path would name something else: empty or a dot entry
// (the folder itself or the one above), a separator, a colon or a wildcard
// in it.
bool IsPlainName(const std::string& name, bool dbcs);

// No stored name holds a wildcard; '?' stands for a character the code page
// lacks.
bool HoldsWildcard(const std::string& name);

// A system error text as a line shows it: without its trailing dots, blanks
// and control characters (its line end).
std::string PlainTrim(std::string text);

// Equal but for ASCII letter case; in code page 932 letter case is never
// folded in the second byte of a character.
bool SameNoCase(const std::string& a, const std::string& b, bool dbcs);

// Whether `path` lies in `folder` (ending in a backslash), letter case ignored.
bool Inside(const std::string& path, const std::string& folder, bool dbcs);

// A folder's path without its trailing backslash, in ordinary form.
std::string FolderKey(const std::string& folder);

// A folder text as the run shows it in its lines: as the system reads it,
// unless it is empty or in the extended-length or device form.
std::string ShownFolder(const std::string& text, MemFileSystem& fs);

// The folder that holds `path` as the system reads it: in ordinary form,
// ending in its separator, which in a double-byte code page is no trail
// byte of a character.
std::string ParentAsRead(const std::string& path, bool dbcs);

}  // namespace fuzz
