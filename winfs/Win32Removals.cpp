// The look-up and the removal that the run's own folder proves its removals
// by (FileOps.h): a look-up that tells a name being removed from a missing
// one, and a removal of a file by its mark through the handle that read it.
#include "Win32FileOps.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "Win32Calls.h"

std::uint32_t Win32FileOps::LookUp(const std::string& path, std::uint32_t& attributes) {
    std::wstring wide;
    if (!WidePath(path, wide)) return ERROR_INVALID_NAME;
    const DWORD found = GetFileAttributesW(wide.c_str());
    if (found == INVALID_FILE_ATTRIBUTES) return LastFailure();
    attributes = found;
    return 0;
}

std::uint32_t Win32FileOps::RemoveMarked(const std::string& path, const std::string& mark) {
    std::wstring wide;
    if (!WidePath(path, wide)) return ERROR_INVALID_NAME;
    // Shared for reading only: no one writes, renames or removes it between
    // the reading and the removal. A link's own entry, not what it leads
    // to, whose bytes are then no mark.
    const HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return LastFailure();
    // One byte more than the mark, so that a longer file is no mark.
    std::string bytes;
    std::uint32_t code = 0;
    if (!ReadStart(file, mark.size() + 1, bytes)) {
        code = LastFailure();
    } else if (bytes != mark) {
        code = ERROR_INVALID_DATA;
    } else if (!RemoveOpen(file)) {
        code = LastFailure();
    }
    CloseHandle(file);
    return code;
}
