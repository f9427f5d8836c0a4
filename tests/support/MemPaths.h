// The path rules of the in-memory file system, on their own: how a text
// becomes a path as GetFullPathName makes it, how a path is written back,
// and how a name matches a FindFirstFile pattern. Pure functions of their
// arguments.
//
// - "\" and "/" separate names, "." and ".." are resolved, runs of
//   separators count as one; in a double-byte code page a trail byte is no
//   separator. A name that a separator follows loses one trailing dot, the
//   last name all its trailing dots and blanks.
// - An extended-length path (\\?\C:\..., \\?\UNC\server\share\...) is
//   taken as it stands: only backslashes separate, and no name changes;
//   only GetFullPathName reads its names by the ordinary rules.
// - Drive-relative texts (C:x) start from that drive's own current
//   directory, rooted ones (\x) from the root of the current drive or share,
//   relative ones from the current directory.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CodePage.h"
#include "Paths.h"

namespace mempath {

// A resolved path: the root ("C:" or "\\SERVER\SHARE", as typed) and the
// names below it.
struct Path {
    std::string root;
    std::vector<std::string> names;
    bool trailingBackslash = false;
    // Named in the extended-length form (\\?\C:\..., \\?\UNC\...).
    bool extended = false;
    // The code page the names were read in, which Key folds them by.
    CodePage codePage;
    bool IsShare() const { return root.size() > 2 && root[0] == '\\'; }
};

// Upper-case drive letter -> that drive's current directory.
using DriveFolders = std::map<char, Path>;

// Where resolving starts: the current directory and each drive's own.
struct Base {
    const Path& current;
    const DriveFolders& drives;
    const CodePage& codePage;
};

// The path `text` names; nothing for an empty text or a share path without
// server or share name.
std::optional<Path> Resolve(const std::string& text, const Base& base);

// The path as GetFullPathName reads `text`: like Resolve, except that an
// extended-length path keeps its form but has its names read by the
// ordinary rules ("." and "..", trailing dots and blanks), as the system
// reads it here although it opens it as it stands.
std::optional<Path> ResolveFull(const std::string& text, const Base& base);

// Whether the system takes `text` for a device: the last name of an
// ordinary path, before its extension and without trailing blanks or colon,
// is con, prn, aux, nul, com1-com9, lpt1-lpt9, conin$ or conout$.
bool IsDevice(const std::string& text, const Base& base);

// The path as GetFullPathName writes it: a root keeps its backslash, a share
// root only when `rootBackslash` (the current directory) or the text had one.
std::string Format(const Path& path, bool rootBackslash);

// Equal for paths that name the same entry: letter case ignored as the
// look-up of a name ignores it, never inside a double-byte character.
std::string Key(const Path& path);

// Whether the text starts at a drive root ("C:\") or is a share ("\\").
inline bool IsAbsolute(const std::string& text) { return IsFromDriveRoot(text) || IsShare(text); }

// "*" and "?" as FindFirstFile takes them, letter case ignored (never in
// the second byte of a double-byte character); "*.*" matches every name.
bool Matches(const std::string& name, const std::string& pattern, const CodePage& codePage);

// The lead bytes of code page 932: 0x81-0x9F and 0xE0-0xFC.
CodePage CodePage932();

}  // namespace mempath
