#include "Win32FileOps.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "AnsiText.h"

namespace {

// The text a wide function writes into a buffer it names the size of,
// however long; empty when it fails.
template <typename Call>
std::wstring WideText(Call call) {
    std::wstring text(MAX_PATH, L'\0');
    DWORD length = call(static_cast<DWORD>(text.size()), text.data());
    if (length >= text.size()) {
        text.resize(length);
        length = call(static_cast<DWORD>(text.size()), text.data());
    }
    if (length == 0 || length >= text.size()) return {};
    text.resize(length);
    return text;
}

// Read through the wide function and converted without best fit: an ANSI
// function would fit every character the code page lacks to another one.
template <typename Call>
std::string WideResult(Call call) {
    return rtl::AnsiFromWide(WideText(call));
}

}  // namespace

std::string Win32FileOps::CurrentFolder() {
    return WideResult([](DWORD size, wchar_t* buffer) { return GetCurrentDirectoryW(size, buffer); });
}

bool Win32FileOps::FullPath(const std::string& path, std::string& full) {
    std::wstring wide;
    full.clear();
    if (!rtl::WideFromAnsi(path, wide) || wide.empty()) return false;
    full = WideResult([&](DWORD size, wchar_t* buffer) {
        return GetFullPathNameW(wide.c_str(), size, buffer, nullptr);
    });
    return !full.empty();
}

// The A functions serve where a path goes in: the system's conversion of an
// ANSI text to wide is exact.
bool Win32FileOps::EnterFolder(const std::string& path) { return SetCurrentDirectoryA(path.c_str()) != FALSE; }

bool Win32FileOps::ListEntries(const std::string& pattern, std::vector<DirEntry>& entries) {
    std::wstring wide;
    if (!rtl::WideFromAnsi(pattern, wide)) return false;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(wide.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return false;
    // Each name converted here: a name longer than an ANSI find record or
    // one the code page cannot hold is handed over all the same (with '?'),
    // and never ends the enumeration. The stored names are kept for the
    // paths of the Linux form.
    std::vector<std::wstring> names;
    do {
        entries.push_back(DirEntry{rtl::AnsiFromWide(data.cFileName), data.dwFileAttributes});
        if (paths_.On()) names.emplace_back(data.cFileName);
    } while (FindNextFileW(find, &data));
    const bool whole = GetLastError() == ERROR_NO_MORE_FILES;
    FindClose(find);
    paths_.Listed(wide, names, whole);
    return true;
}

bool Win32FileOps::IsFile(const std::string& path) {
    std::wstring wide;
    if (!rtl::WideFromAnsi(path, wide)) return false;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(wide.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return false;
    FindClose(find);
    return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

namespace {

// The code of the failure just reported: never 0, even if the system left
// none, so that a failure cannot read as success.
std::uint32_t LastFailure() {
    const DWORD code = GetLastError();
    return code != 0 ? code : ERROR_GEN_FAILURE;
}

// A text that is no exact text of the code page names nothing: it is never
// handed over with replacement characters.
bool ExactWide(const std::string& path, std::wstring& wide) { return rtl::WideFromAnsi(path, wide) && !wide.empty(); }

}  // namespace

bool Win32FileOps::WidePath(const std::string& path, std::wstring& wide) {
    if (!ExactWide(path, wide)) return false;
    paths_.Reach(wide);
    return true;
}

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

bool Win32FileOps::IsDevice(const std::string& path) {
    // The path as the user's text names it, in no other form.
    std::wstring wide;
    if (!ExactWide(path, wide)) return false;
    // The system's own reading of the path: a device comes back in the
    // device namespace, \\.\NUL.
    const std::wstring full = WideText([&](DWORD size, wchar_t* buffer) {
        return GetFullPathNameW(wide.c_str(), size, buffer, nullptr);
    });
    return full.compare(0, 4, L"\\\\.\\") == 0 && wide.compare(0, 4, L"\\\\.\\") != 0;
}

bool Win32FileOps::Attributes(const std::string& path, std::uint32_t& attributes) {
    std::wstring wide;
    if (!WidePath(path, wide)) return false;
    const DWORD found = GetFileAttributesW(wide.c_str());
    if (found == INVALID_FILE_ATTRIBUTES) return false;
    attributes = found;
    return true;
}

std::uint32_t Win32FileOps::CopyReplacing(const std::string& source, const std::string& target) {
    return Copy(source, target, false);
}

std::uint32_t Win32FileOps::CopyToNewFile(const std::string& source, const std::string& target) {
    return Copy(source, target, true);
}

namespace {

// The NT name of an extended-length path (\\?\C:\... becomes \??\C:\...),
// which a rename by handle takes; empty for any other text.
std::wstring NtName(const std::wstring& path) {
    if (path.compare(0, 4, L"\\\\?\\") != 0) return {};
    std::wstring nt = path;
    nt[1] = L'?';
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

class Win32Hold final : public FileHold {
public:
    explicit Win32Hold(HANDLE handle) : handle_(handle) {}
    ~Win32Hold() override { CloseHandle(handle_); }
    Win32Hold(const Win32Hold&) = delete;
    Win32Hold& operator=(const Win32Hold&) = delete;

private:
    HANDLE handle_;
};

// The owner and the access list of an open file, as bytes: the owner's SID,
// then each entry of the list as it stands. The list's own size may hold
// spare room, which grants nothing, so it is left out. Read as one
// self-relative descriptor: the security functions that hand out its parts
// cost several times as much under Wine.
bool SecurityBytes(HANDLE file, std::string& bytes) {
    constexpr SECURITY_INFORMATION kWhat = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    std::vector<unsigned char> buffer(1024);
    DWORD needed = 0;
    if (!GetKernelObjectSecurity(file, kWhat, buffer.data(), static_cast<DWORD>(buffer.size()), &needed)) {
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return false;
        buffer.resize(needed);
        if (!GetKernelObjectSecurity(file, kWhat, buffer.data(), static_cast<DWORD>(buffer.size()), &needed))
            return false;
    }
    const PSECURITY_DESCRIPTOR descriptor = buffer.data();
    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    BOOL present = FALSE;
    PACL dacl = nullptr;
    if (!GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) ||
        !GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted))
        return false;
    bytes.clear();
    if (owner != nullptr && IsValidSid(owner)) bytes.append(static_cast<const char*>(owner), GetLengthSid(owner));
    bytes.append(1, '|');
    if (!present || dacl == nullptr) {
        // No list at all: everyone may do everything.
        bytes.append("everyone");
        return true;
    }
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        if (!GetAce(dacl, i, &ace)) return false;
        bytes.append(static_cast<const char*>(ace), static_cast<const ACE_HEADER*>(ace)->AceSize);
    }
    return true;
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
        // Where the system cannot set it (Wine on Linux), the copy keeps its own.
        SetFileTime(file, &time, nullptr, nullptr);
    }
    std::uint32_t code = RenameOpen(file, ntTo, false);
    // Systems without that form (Wine, Windows before 10) refuse it with 87:
    // the plain rename's code stands.
    if (code == ERROR_ACCESS_DENIED && RenameOpen(file, ntTo, true) == 0) code = 0;
    CloseHandle(file);
    if (code == 0) paths_.Made(to);
    return code;
}

std::uint32_t Win32FileOps::MoveToNewName(const std::string& from, const std::string& to) {
    if (!WinePaths::UnderWine()) return Move(from, to, 0);
    // Wine takes a symbolic link that leads to no file yet for no entry,
    // and its rename would replace the link. Making the name first finds
    // every entry, that link too; the rename then replaces only the empty
    // file made for it.
    std::wstring wideTo;
    if (!WidePath(to, wideTo)) return ERROR_INVALID_NAME;
    const HANDLE made = CreateFileW(wideTo.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                    nullptr);
    if (made == INVALID_HANDLE_VALUE) {
        // A taken name, as the plain rename answers it.
        const std::uint32_t code = LastFailure();
        return code == ERROR_FILE_EXISTS ? ERROR_ALREADY_EXISTS : code;
    }
    CloseHandle(made);
    paths_.Made(to);
    const std::uint32_t moved = MoveReplacing(from, to, 0);
    if (moved != 0) DeleteFileW(wideTo.c_str());
    return moved;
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

namespace {

// The first bytes of an open file, up to `most`; false when it cannot be read.
bool ReadStart(HANDLE file, std::size_t most, std::string& bytes) {
    bytes.assign(most, '\0');
    DWORD read = 0;
    if (!ReadFile(file, bytes.data(), static_cast<DWORD>(most), &read, nullptr)) return false;
    bytes.resize(read);
    return true;
}

constexpr std::size_t kMostMarkBytes = 512;

}  // namespace

std::unique_ptr<FileHold> Win32FileOps::HoldFile(const std::string& path, const std::string& mark, bool makeNew,
                                                 std::uint32_t& code) {
    std::wstring wide;
    if (!WidePath(path, wide)) {
        code = ERROR_INVALID_NAME;
        return nullptr;
    }
    // Open for writing and shared for reading only, so that no one removes,
    // renames or writes it, and a reading that shares no writing is refused.
    const HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    makeNew ? CREATE_NEW : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (makeNew) paths_.Made(path);
    if (file == INVALID_HANDLE_VALUE) {
        code = LastFailure();
        return nullptr;
    }
    std::string bytes;
    DWORD written = 0;
    const bool marked = makeNew ? WriteFile(file, mark.data(), static_cast<DWORD>(mark.size()), &written, nullptr) &&
                                      written == mark.size()
                                : ReadStart(file, mark.size() + 1, bytes) && bytes == mark;
    if (!marked) {
        code = makeNew ? LastFailure() : static_cast<std::uint32_t>(ERROR_INVALID_DATA);
        CloseHandle(file);
        // A file made here without its whole mark is no one's: removed.
        if (makeNew) DeleteFileW(wide.c_str());
        return nullptr;
    }
    code = 0;
    return std::make_unique<Win32Hold>(file);
}

std::uint32_t Win32FileOps::ReadMark(const std::string& path, std::string& bytes) {
    std::wstring wide;
    if (!WidePath(path, wide)) return ERROR_INVALID_NAME;
    const HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return LastFailure();
    const bool read = ReadStart(file, kMostMarkBytes, bytes);
    const std::uint32_t code = read ? 0 : LastFailure();
    CloseHandle(file);
    return code;
}

namespace {

// The path of an open file, links followed, as the system names it: as
// opened, for the normalized one costs a share a round trip per name on the
// path, and the link check compares names ignoring letter case anyway.
// Wine's GetFinalPathNameByHandleW answers 234 past MAX_PATH, whatever the
// buffer; its name information holds the same path without the volume,
// which is taken from the path as `named` (not in Wine's Linux form).
std::wstring FinalPath(HANDLE file, const std::wstring& named) {
    std::wstring final = WideText([&](DWORD size, wchar_t* buffer) {
        return GetFinalPathNameByHandleW(file, buffer, size, FILE_NAME_OPENED | VOLUME_NAME_DOS);
    });
    if (!final.empty()) return final;
    std::vector<unsigned char> buffer(sizeof(FILE_NAME_INFO) + 32768 * sizeof(wchar_t));
    if (!GetFileInformationByHandleEx(file, FileNameInfo, buffer.data(), static_cast<DWORD>(buffer.size()))) return {};
    const auto* name = reinterpret_cast<const FILE_NAME_INFO*>(buffer.data());
    const std::wstring inVolume(name->FileName, name->FileNameLength / sizeof(wchar_t));
    if (named.compare(0, 8, L"\\\\?\\UNC\\") == 0) return L"\\\\?\\UNC" + inVolume;
    if (named.compare(0, 4, L"\\\\?\\") == 0 && named.size() > 5 && named[5] == L':')
        return named.substr(0, 6) + inVolume;
    return {};
}

}  // namespace

bool Win32FileOps::Identify(const std::string& path, FileIdentity& identity) {
    std::wstring wide;
    std::wstring named;  // as the caller named it, for its volume
    if (!ExactWide(path, named) || !WidePath(path, wide)) return false;
    // Neither reading nor writing: such an open shares with any other, and
    // follows a link to the file it leads to. A folder needs the backup flag.
    const HANDLE file = CreateFileW(wide.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    // The standard information holds the count of links; the full file
    // information asks the volume for its serial number too, which costs
    // Wine a round trip to its mount manager.
    FILE_STANDARD_INFO information;
    const bool known = GetFileInformationByHandleEx(file, FileStandardInfo, &information, sizeof information) != FALSE;
    const std::wstring final = FinalPath(file, named);
    const bool secured = SecurityBytes(file, identity.security);
    FILETIME created{};
    identity.created = GetFileTime(file, &created, nullptr, nullptr)
                           ? (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime
                           : 0;
    CloseHandle(file);
    if (!known || final.empty() || !secured) return false;
    identity.links = information.NumberOfLinks;
    identity.finalPath = rtl::AnsiFromWide(final);
    return true;
}

void Win32FileOps::Wait(std::uint32_t milliseconds) { Sleep(milliseconds); }

std::uint32_t Win32FileOps::RemoveFile(const std::string& path) {
    std::wstring wide;
    if (!WidePath(path, wide)) return ERROR_INVALID_NAME;
    // A copy of a read-only source is read-only too, and the system removes
    // no read-only file.
    SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
    return DeleteFileW(wide.c_str()) ? 0 : LastFailure();
}

std::string Win32FileOps::ErrorText(std::uint32_t code) {
    // 256 characters, as the wide function counts them: under the UTF-8
    // code page an ANSI buffer of 256 bytes would hold fewer, and cut a
    // Spanish text with accents that fits.
    wchar_t buffer[256];
    // Inserts are left as they stand: the run has no arguments for them.
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                        buffer, static_cast<DWORD>(std::size(buffer)), nullptr);
    return rtl::AnsiFromWide(std::wstring_view(buffer, length));
}

// The locale functions read an A text in the locale's own code page unless
// told to take the process's: under the UTF-8 code page "ABC" would sort
// after "\xC3\xA9t\xC3\xA9" read as code page 1252.
int Win32FileOps::CompareNoCase(const std::string& a, const std::string& b) {
    const int result = CompareStringA(locale_, NORM_IGNORECASE | LOCALE_USE_CP_ACP, a.data(),
                                      static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()));
    // A comparison that fails reads as the order of the bytes: still an
    // order, so that the sort stays well defined, and "equal" only for the
    // same bytes, so that no name is taken for another.
    if (result == 0) return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    return result - CSTR_EQUAL;
}

bool Win32FileOps::SortKey(const std::string& name, std::string& key) {
    // The key of the same locale and flags as CompareNoCase: comparing two
    // keys byte by byte gives what CompareStringA gives for the names.
    const DWORD flags = LCMAP_SORTKEY | NORM_IGNORECASE | LOCALE_USE_CP_ACP;
    const int length = static_cast<int>(name.size());
    // LCMapStringA refuses an empty text; its key sorts before every other.
    if (length == 0) {
        key.clear();
        return true;
    }
    key.resize(name.size() * 4 + 16);
    int size = LCMapStringA(locale_, flags, name.data(), length, key.data(), static_cast<int>(key.size()));
    if (size == 0 && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        size = LCMapStringA(locale_, flags, name.data(), length, nullptr, 0);
        key.resize(static_cast<std::size_t>(size > 0 ? size : 0));
        size = LCMapStringA(locale_, flags, name.data(), length, key.data(), size);
    }
    if (size <= 0) {
        key.clear();
        return false;
    }
    key.resize(static_cast<std::size_t>(size));
    return true;
}

bool Win32FileOps::SameNameIgnoringCase(const std::string& a, const std::string& b) {
    std::wstring wa;
    std::wstring wb;
    if (!rtl::WideFromAnsi(a, wa) || !rtl::WideFromAnsi(b, wb)) return a == b;
    return CompareStringOrdinal(wa.data(), static_cast<int>(wa.size()), wb.data(), static_cast<int>(wb.size()), TRUE) ==
           CSTR_EQUAL;
}

CodePage Win32FileOps::LeadBytes() {
    // ASCII bytes never begin a character of two in an ANSI code page.
    CodePage codePage;
    for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
        const auto b = static_cast<unsigned char>(byte);
        if (IsDBCSLeadByte(b)) codePage.AddLeadBytes(b, b);
    }
    return codePage;
}
