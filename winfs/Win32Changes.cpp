// Win32FileOps: what changes entries: copies, renames, folders made and
// removed, files removed.
#include "Win32FileOps.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <vector>

#include "Win32Calls.h"

std::uint32_t Win32FileOps::Copy(const std::string& source, const std::string& target, bool failIfExists) {
    std::wstring from;
    std::wstring to;
    if (!WidePath(source, from) || !WidePath(target, to)) return ERROR_INVALID_NAME;
    const BOOL copied = CopyFileW(from.c_str(), to.c_str(), failIfExists ? TRUE : FALSE);
    // Even a copy that failed may have made the target.
    const std::uint32_t code = copied ? 0 : LastFailure();
    paths_.Made(target);
    return code;
}

std::uint32_t Win32FileOps::CopyReplacing(const std::string& source, const std::string& target) {
    return Copy(source, target, false);
}

std::uint32_t Win32FileOps::CopyToNewFile(const std::string& source, const std::string& target) {
    return Copy(source, target, true);
}

namespace {

// The NT name of an extended-length or device path (\\?\C:\... and
// \\.\C:\... become \??\C:\...), which a rename by handle takes; empty for
// any other text.
std::wstring NtName(const std::wstring& path) {
    if (path.compare(0, 4, L"\\\\?\\") != 0 && path.compare(0, 4, L"\\\\.\\") != 0) return {};
    std::wstring nt = path;
    nt[1] = L'?';
    nt[2] = L'?';
    return nt;
}

// FILE_RENAME_INFO as the system reads it for FileRenameInfoEx: flags where
// the plain form has its replace byte.
struct RenameInfoEx {
    DWORD flags;
    HANDLE root;
    DWORD length;
    WCHAR name[1];
};
constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
constexpr DWORD kRenameReplace = 0x1;
constexpr DWORD kRenamePosix = 0x2;

// One rename of the open file onto the NT name `to`, replacing a file there;
// `posix`: the form in which a target open elsewhere with delete sharing is
// replaced all the same, which Windows 10 has.
std::uint32_t RenameOpen(HANDLE file, const std::wstring& to, bool posix) {
    const DWORD bytes = static_cast<DWORD>(to.size() * sizeof(wchar_t));
    std::vector<unsigned char> buffer(sizeof(RenameInfoEx) + bytes);
    auto* info = reinterpret_cast<RenameInfoEx*>(buffer.data());
    info->flags = posix ? kRenameReplace | kRenamePosix : 0;
    if (!posix) reinterpret_cast<FILE_RENAME_INFO*>(info)->ReplaceIfExists = TRUE;
    info->root = nullptr;
    info->length = bytes;
    std::copy(to.begin(), to.end(), info->name);
    const BOOL renamed = SetFileInformationByHandle(file, posix ? kFileRenameInfoEx : FileRenameInfo, info,
                                                    static_cast<DWORD>(buffer.size()));
    return renamed ? 0 : LastFailure();
}

}  // namespace

std::uint32_t Win32FileOps::Move(const std::string& from, const std::string& to, std::uint32_t flags) {
    std::wstring wideFrom;
    std::wstring wideTo;
    if (!WidePath(from, wideFrom) || !WidePath(to, wideTo)) return ERROR_INVALID_NAME;
    const std::uint32_t code = MoveFileExW(wideFrom.c_str(), wideTo.c_str(), flags) ? 0 : LastFailure();
    if (code == 0) paths_.Made(to);
    return code;
}

// By the handle of the file: the open that sets the creation time serves
// the rename too, and the rename can be tried in the form that replaces a
// target open elsewhere with delete sharing.
std::uint32_t Win32FileOps::MoveReplacing(const std::string& from, const std::string& to, std::uint64_t created) {
    std::wstring wideFrom;
    std::wstring wideTo;
    if (!WidePath(from, wideFrom) || !WidePath(to, wideTo)) return ERROR_INVALID_NAME;
    const std::wstring ntTo = NtName(wideTo);
    if (ntTo.empty()) return Move(from, to, MOVEFILE_REPLACE_EXISTING);
    const HANDLE file = CreateFileW(wideFrom.c_str(), DELETE | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return LastFailure();
    if (created != 0) {
        FILETIME time{static_cast<DWORD>(created), static_cast<DWORD>(created >> 32)};
        // A rename that could not keep the target's creation time would
        // change what the target is: not made. (Wine on Linux answers done
        // and keeps the copy's own.)
        if (!SetFileTime(file, &time, nullptr, nullptr)) {
            const std::uint32_t code = LastFailure();
            CloseHandle(file);
            return code;
        }
    }
    std::uint32_t code = RenameOpen(file, ntTo, false);
    // Systems without that form (Wine, Windows before 10) refuse it with 87:
    // the plain rename's code stands.
    if (code == ERROR_ACCESS_DENIED && RenameOpen(file, ntTo, true) == 0) code = 0;
    CloseHandle(file);
    if (code == 0) paths_.Made(to);
    return code;
}

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

std::uint32_t Win32FileOps::MoveToNewName(const std::string& from, const std::string& to) {
    if (!WinePaths::UnderWine()) return Move(from, to, 0);
    // Wine takes a symbolic link that leads to no file yet for no entry,
    // and its rename would replace the link. Making the name first finds
    // every entry, that link too; the rename then replaces only the empty
    // file made for it, and a rename that fails removes that file, proven by
    // its identity, and no other. (Wine refuses a rename onto a file still
    // open, whatever its sharing.)
    FileId id;
    const std::uint32_t made = MakeEmptyFile(to, id);
    // A taken name, as the plain rename answers it.
    if (made != 0) return made == ERROR_FILE_EXISTS ? ERROR_ALREADY_EXISTS : made;
    const std::uint32_t moved = MoveReplacing(from, to, 0);
    if (moved != 0) RemoveIfSameFile(to, id);
    return moved;
}

std::uint32_t Win32FileOps::MakeEmptyFile(const std::string& path, FileId& id) {
    std::wstring wide;
    if (!WidePath(path, wide)) return ERROR_INVALID_NAME;
    // With the right to remove it, through this handle alone.
    const HANDLE made = CreateFileW(wide.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                    nullptr);
    if (made == INVALID_HANDLE_VALUE) return LastFailure();
    paths_.Made(path);
    std::uint32_t code = FileIndexOfOpen(made, id) ? 0 : LastFailure();
    // A file whose identity is not known could not be proven the run's
    // own later: it goes at once, while the handle proves it.
    if (code != 0) RemoveOpen(made);
    CloseHandle(made);
    return code;
}

std::uint32_t Win32FileOps::RemoveIfSameFile(const std::string& path, const FileId& id) {
    std::wstring wide;
    if (!WidePath(path, wide)) return ERROR_INVALID_NAME;
    // The entry itself, not what a link there leads to.
    const HANDLE file = CreateFileW(wide.c_str(), DELETE | FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return LastFailure();
    FILE_BASIC_INFO basic;
    FileId now;
    std::uint32_t code = 0;
    if (!GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic) || !FileIndexOfOpen(file, now)) {
        code = LastFailure();
    } else if ((basic.FileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
               !(now == id)) {
        code = ERROR_INVALID_DATA;
    } else if (!RemoveOpen(file)) {
        code = LastFailure();
    }
    CloseHandle(file);
    return code;
}

std::uint32_t Win32FileOps::MakeFolder(const std::string& path, std::uint32_t attributes) {
    std::wstring wide;
    if (!WidePath(path, wide)) return ERROR_INVALID_NAME;
    if (!CreateDirectoryW(wide.c_str(), nullptr)) return LastFailure();
    paths_.MadeFolder(path);
    // A folder without the bits still serves; a listing then shows it.
    if (attributes != 0) SetFileAttributesW(wide.c_str(), attributes);
    return 0;
}

std::uint32_t Win32FileOps::RemoveFolder(const std::string& path) {
    std::wstring wide;
    if (!WidePath(path, wide)) return ERROR_INVALID_NAME;
    // Hidden or not: the system removes an empty folder all the same.
    if (!RemoveDirectoryW(wide.c_str())) return LastFailure();
    paths_.RemovedFolder(path);
    return 0;
}

std::uint32_t Win32FileOps::RemoveFile(const std::string& path) {
    std::wstring wide;
    if (!WidePath(path, wide)) return ERROR_INVALID_NAME;
    // A copy of a read-only source is read-only too, and the system removes
    // no read-only file.
    SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
    return DeleteFileW(wide.c_str()) ? 0 : LastFailure();
}

std::uint32_t Win32FileOps::RemovalRight(const std::string& path) {
    std::wstring wide;
    if (!WidePath(path, wide)) return ERROR_INVALID_NAME;
    const HANDLE file = CreateFileW(wide.c_str(), DELETE, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return LastFailure();
    CloseHandle(file);
    return 0;
}
