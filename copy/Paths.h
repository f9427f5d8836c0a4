// Text rules of the listing and the copy run. Texts are ANSI byte strings; in
// a double-byte code page the second byte of a character is never taken for
// a backslash, a dot or a colon.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "CodePage.h"

// Index of the first character of `text` at or after `from` (where a
// character begins) that is one of `delimiters`, or npos.
std::size_t NextDelimiter(std::string_view text, std::size_t from, std::string_view delimiters,
                          const CodePage& codePage);

// Index of the last character of `text` that is one of `delimiters`, or npos.
std::size_t LastDelimiter(std::string_view text, std::string_view delimiters, const CodePage& codePage);

bool EndsWithBackslash(std::string_view text, const CodePage& codePage);

// The folder text with one backslash appended unless it already ends in one.
std::string FolderPrefix(const std::string& folder, const CodePage& codePage);

// From the last dot to the end, when that dot comes after every backslash,
// slash and colon; otherwise empty.
std::string Extension(const std::string& fileName, const CodePage& codePage);

// A text from a drive root ("C:\...") or a share ("\\...").
bool IsFromDriveRoot(std::string_view text);
bool IsShare(std::string_view text);

// The prefixes of the extended-length form (\\?\C:\..., \\?\UNC\server\share\...),
// which the system takes as it stands, without its path rules and without
// the 260-character limit, and of the device namespace (\\.\NUL).
inline constexpr std::string_view kExtendedPrefix = "\\\\?\\";
inline constexpr std::string_view kExtendedSharePrefix = "\\\\?\\UNC\\";
inline constexpr std::string_view kDevicePrefix = "\\\\.\\";

// A text in the extended-length form or in the device namespace.
bool IsExtendedOrDevice(std::string_view text);

// The extended-length form of a full path from a drive root or a share;
// any other text as it stands.
std::string ExtendedLength(const std::string& full);

// The length of the root at the start of a full path, with the backslash
// that ends it: "C:\", "\\server\share\", "\\?\C:\" or
// "\\?\UNC\server\share\" (a share root may lack its backslash); 0 for any
// other text. A trail byte equal to a backslash is no separator.
std::size_t RootLength(std::string_view path, const CodePage& codePage);

// The name with its trailing dots and blanks dropped, as the system reads
// the last name of a path.
std::string WithoutTrailingDotsAndBlanks(std::string name);

// How the system reads the names of a relative text below a folder `depth`
// names deep (GetFullPathName): "\" and "/" separate and runs of them count
// as one; "." stays where it is; ".." goes up one name, never above the
// root; a name that a separator follows loses one trailing dot; the last
// name loses all its trailing dots and blanks and goes when nothing is left.
struct NamesRead {
    std::size_t kept = 0;            // of the folder's `depth` names
    std::vector<std::string> names;  // what follows them
    bool trailingSeparator = false;  // the path read ends in a separator
};
NamesRead ReadNames(std::string_view text, std::size_t depth, const CodePage& codePage);

std::string WithoutOneBackslash(const std::string& text, const CodePage& codePage);

// The folder that holds the last name of `path`.
std::string HoldingFolder(const std::string& path, const CodePage& codePage);

// The characters after the last backslash of `ruta`; all of it without one.
std::string UltimaCarpeta(const std::string& ruta, const CodePage& codePage);

// Whether a listed name names one entry of its own folder as a path: not
// empty nor a dot entry, without a separator, a drive colon or a wildcard.
// No stored Windows name holds one; a name converted from one the code page
// cannot hold can ('?').
bool IsPlainName(std::string_view name, const CodePage& codePage);
