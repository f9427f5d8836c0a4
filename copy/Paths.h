// Text rules of the listing and the copy run. Texts are ANSI byte strings; in
// a double-byte code page the second byte of a character is never taken for
// a backslash, a dot or a colon.
#pragma once

#include <string>
#include <string_view>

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

// The length of "\\server\share" at the start of a share path, or 0.
std::size_t ShareRootLength(const std::string& path);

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
