#include "SystemPaths.h"

#include "Paths.h"

namespace {

// The names below the root of a full path that ends in a backslash.
std::size_t NameCount(const std::string& full, const CodePage& codePage) {
    std::size_t count = 0;
    const std::size_t root = RootLength(full, codePage);
    for (std::size_t at = NextDelimiter(full, root, "\\", codePage); at != std::string::npos;
         at = NextDelimiter(full, at + 1, "\\", codePage))
        ++count;
    return count;
}

// `folder` (ending in a backslash) without its last `count` names, without
// the backslash at its end.
std::string Climb(const std::string& folder, std::size_t count, const CodePage& codePage) {
    std::string path = folder.substr(0, folder.size() - 1);
    const std::size_t start = RootLength(folder, codePage);
    for (std::size_t i = 0; i < count && path.size() >= start; ++i) {
        const std::size_t cut = LastDelimiter(path, "\\", codePage);
        if (cut == std::string::npos || cut + 1 < start) break;
        path.resize(cut);
    }
    return path;
}

}  // namespace

SystemPaths ResolveSystemPaths(const std::string& folder, const std::string& fileName, const std::string& extension,
                               const CodePage& codePage) {
    SystemPaths paths;
    paths.folder = folder;
    // The file-name text is joined below a subfolder, one folder deeper than
    // the listed one.
    const std::size_t depth = NameCount(folder, codePage) + 1;
    const NamesRead read = ReadNames(fileName, depth, codePage);
    paths.climbs = depth - read.kept;
    for (const std::string& name : read.names) paths.below.append(1, '\\').append(name);
    if (read.trailingSeparator && (!read.names.empty() || read.kept > 0)) paths.below += '\\';
    paths.climbed = paths.climbs == 0 ? std::string() : Climb(paths.folder, paths.climbs - 1, codePage);
    // The extension ends the target's last name, whose own trailing dots and
    // blanks the system drops; the listed name before it keeps its own.
    paths.extension = WithoutTrailingDotsAndBlanks(extension);
    return paths;
}

std::string SystemSource(const SystemPaths& paths, const std::string& name) {
    return paths.climbs == 0 ? paths.folder + name + paths.below : paths.climbed + paths.below;
}

std::string SystemTarget(const SystemPaths& paths, const std::string& name) {
    return paths.folder + name + paths.extension;
}
