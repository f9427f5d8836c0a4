#include "SystemPaths.h"

#include <string_view>

#include "FileOps.h"
#include "Paths.h"

namespace {

constexpr std::string_view kExtended = kExtendedPrefix;
constexpr std::string_view kExtendedShare = kExtendedSharePrefix;
constexpr std::string_view kDevice = kDevicePrefix;

bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

// Where the names below the root begin in a full path: after "C:\",
// "\\server\share\", "\\?\C:\" or "\\?\UNC\server\share\".
std::size_t NamesStart(const std::string& full) {
    std::size_t at = 0;
    if (StartsWith(full, kExtendedShare)) {
        at = kExtendedShare.size();
    } else if (StartsWith(full, kExtended) || StartsWith(full, kDevice)) {
        return IsFromDriveRoot(std::string_view(full).substr(kExtended.size())) ? kExtended.size() + 3 : full.size();
    } else if (IsFromDriveRoot(full)) {
        return 3;
    } else if (IsShare(full)) {
        at = 2;
    } else {
        return full.size();
    }
    // Server and share: two names that the root holds.
    for (int part = 0; part < 2 && at < full.size(); ++part) {
        const std::size_t end = full.find('\\', at);
        at = end == std::string::npos ? full.size() : end + 1;
    }
    return at;
}

// The names below the root of a full path that ends in a backslash: its
// backslashes after the root, a trail byte of a double-byte character being
// no backslash.
std::size_t NameCount(const std::string& full, const CodePage& codePage) {
    std::size_t count = 0;
    const std::size_t start = NamesStart(full);
    for (std::size_t i = start; i < full.size(); ++i) {
        const auto byte = static_cast<unsigned char>(full[i]);
        if (full[i] == '\\') {
            ++count;
        } else if (codePage.IsLeadByte(byte)) {
            ++i;
        }
    }
    return count;
}

// How the system reads `typed` after `depth` folders below a drive root:
// it is joined to two paths of placeholder folders ("a" and "b"), which the
// system resolves alike; the placeholders left at the front of both are the
// folders the text stays in, and what follows them is the same in both.
struct Reading {
    std::size_t kept = 0;   // placeholder folders kept
    std::string rest;       // what follows them, from its backslash on; empty when nothing
};

bool ReadBelow(const std::string& typed, std::size_t depth, FileOps& fs, Reading& reading) {
    std::string resolved[2];
    const char placeholder[2] = {'a', 'b'};
    for (int i = 0; i < 2; ++i) {
        std::string probe = "C:";
        for (std::size_t d = 0; d < depth; ++d) probe.append(1, '\\').append(1, placeholder[i]);
        probe.append(1, '\\').append(typed);
        if (!fs.FullPath(probe, resolved[i]) || !StartsWith(resolved[i], "C:")) return false;
    }
    std::size_t at = 2;
    std::size_t kept = 0;
    while (kept < depth && at + 1 < resolved[0].size() && resolved[0][at] == '\\' && resolved[0][at + 1] == 'a' &&
           resolved[1].compare(at, 2, "\\b") == 0 &&
           (at + 2 == resolved[0].size() || resolved[0][at + 2] == '\\')) {
        at += 2;
        ++kept;
    }
    if (resolved[0].compare(at, std::string::npos, resolved[1], at) != 0) return false;
    reading.kept = kept;
    reading.rest = resolved[0].substr(at);
    // Below a drive root the system writes the root's own backslash.
    if (kept == 0 && reading.rest == "\\") reading.rest.clear();
    return true;
}

// The end of a file name as the system reads it: trailing dots and blanks
// dropped. Read after a placeholder name, so that the trimming stops at the
// listed name, which keeps its own. A trail byte equal to a backslash is no
// separator in it.
bool ReadExtension(const std::string& extension, const CodePage& codePage, FileOps& fs, std::string& read) {
    if (extension.empty()) {
        read.clear();
        return true;
    }
    std::string resolved[2];
    const char* placeholder[2] = {"C:\\a", "C:\\b"};
    for (int i = 0; i < 2; ++i) {
        if (!fs.FullPath(placeholder[i] + extension, resolved[i]) || !StartsWith(resolved[i], placeholder[i]))
            return false;
    }
    read = resolved[0].substr(4);
    return read == resolved[1].substr(4) && LastDelimiter(read, "\\", codePage) == std::string::npos;
}

// `folder` (ending in a backslash) without its last `count` names, without
// the backslash at its end.
std::string Climb(const std::string& folder, std::size_t count, const CodePage& codePage) {
    std::string path = folder.substr(0, folder.size() - 1);
    const std::size_t start = NamesStart(folder);
    for (std::size_t i = 0; i < count && path.size() >= start; ++i) {
        const std::size_t cut = LastDelimiter(path, "\\", codePage);
        if (cut == std::string::npos || cut + 1 < start) break;
        path.resize(cut);
    }
    return path;
}

}  // namespace

bool ResolveSystemPaths(const std::string& folderPrefix, const std::string& fileName, const std::string& extension,
                        const CodePage& codePage, FileOps& fs, SystemPaths& paths) {
    std::string full;
    if (!fs.FullPath(folderPrefix, full) || full.empty()) return false;
    if (full.back() != '\\') full += '\\';
    paths.folder = ExtendedLength(full);
    // The subfolder is one folder deeper than the listed one.
    const std::size_t depth = NameCount(full, codePage) + 1;
    Reading reading;
    if (!ReadBelow(fileName, depth, fs, reading)) return false;
    paths.climbs = depth - reading.kept;
    paths.below = reading.rest;
    paths.climbed = paths.climbs == 0 ? std::string() : Climb(paths.folder, paths.climbs - 1, codePage);
    return ReadExtension(extension, codePage, fs, paths.extension);
}

std::string SystemSource(const SystemPaths& paths, const std::string& name) {
    return paths.climbs == 0 ? paths.folder + name + paths.below : paths.climbed + paths.below;
}

std::string SystemTarget(const SystemPaths& paths, const std::string& name) {
    return paths.folder + name + paths.extension;
}

std::string SystemTemporary(const SystemPaths& paths, const std::string& name) {
    return paths.folder + name + '\\' + kTemporaryName;
}
