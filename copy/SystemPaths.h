// What the copy run hands the system: exact paths, built from the folder the
// listing enumerated, each listed name exactly as it was enumerated, and the
// file-name text as the system reads it. The system's ordinary path rules (a
// trailing dot dropped, "." and "..", a slash for a backslash) apply to what
// the user typed and never to a listed name: "2023." is the folder 2023.,
// not 2023. The paths take the extended-length form (\\?\C:\...,
// \\?\UNC\server\share\...), which the system uses as it stands and which
// has no 260-character limit.
#pragma once

#include <string>

#include "CodePage.h"
#include "Paths.h"

struct SystemPaths {
    // The listed folder, extended-length, ending in a backslash.
    std::string folder;
    // The file-name text below a subfolder: in the subfolder itself when
    // `climbs` is 0, else in `climbed`, its folder (1), that folder's folder
    // (2), ... `below` is what follows there, from its backslash on; empty
    // when the text names that folder itself.
    std::size_t climbs = 0;
    std::string climbed;
    std::string below;
    // The extension as the end of a file name: its trailing dots and blanks
    // dropped, so that "acta." still names the subfolder itself.
    std::string extension;
};

// Once per run, before any copy: the exact parts of the file-name text and
// its extension below `folder` (the listing's exact folder, ending in a
// backslash), read by the system's ordinary path rules (ReadNames).
SystemPaths ResolveSystemPaths(const std::string& folder, const std::string& fileName, const std::string& extension,
                               const CodePage& codePage);

// The exact source and target of listed name `name`.
std::string SystemSource(const SystemPaths& paths, const std::string& name);
std::string SystemTarget(const SystemPaths& paths, const std::string& name);
