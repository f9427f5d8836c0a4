// Win32FileOps: what identifies a file: its links, its final path, its
// rights and its creation time.
#include "Win32FileOps.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <vector>

#include "AnsiText.h"
#include "Win32Calls.h"

namespace {

// The entries of an access list as they stand: the list's own size may hold
// spare room, which grants nothing, so it is left out.
bool AppendAces(const ACL* list, std::string& bytes) {
    for (DWORD i = 0; i < list->AceCount; ++i) {
        void* ace = nullptr;
        if (!GetAce(const_cast<ACL*>(list), i, &ace)) return false;
        bytes.append(static_cast<const char*>(ace), static_cast<const ACE_HEADER*>(ace)->AceSize);
    }
    return true;
}

// The descriptor of an open file: `what` of it, self-relative.
bool ReadDescriptor(HANDLE file, SECURITY_INFORMATION what, std::vector<unsigned char>& buffer) {
    buffer.resize(1024);
    DWORD needed = 0;
    if (GetKernelObjectSecurity(file, what, buffer.data(), static_cast<DWORD>(buffer.size()), &needed)) return true;
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return false;
    buffer.resize(needed);
    return GetKernelObjectSecurity(file, what, buffer.data(), static_cast<DWORD>(buffer.size()), &needed) != FALSE;
}

// Who may do what with an open file, as bytes: the owner's SID, whether the
// access list is protected from its folder's and was inherited from it,
// each entry of the list, and the mandatory integrity label (a low-integrity
// file keeps low-integrity programs' rights to it). Read as one descriptor:
// the security functions that hand out its parts cost several times as much
// under Wine. A system that gives no label (Wine) is read without it.
bool SecurityBytes(HANDLE file, std::string& bytes) {
    constexpr SECURITY_INFORMATION kWhat = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    std::vector<unsigned char> buffer;
    const bool labelled = ReadDescriptor(file, kWhat | LABEL_SECURITY_INFORMATION, buffer);
    if (!labelled && !ReadDescriptor(file, kWhat, buffer)) return false;
    const PSECURITY_DESCRIPTOR descriptor = buffer.data();
    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    BOOL present = FALSE;
    PACL dacl = nullptr;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (!GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) ||
        !GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) ||
        !GetSecurityDescriptorControl(descriptor, &control, &revision))
        return false;
    bytes.clear();
    if (owner != nullptr && IsValidSid(owner)) bytes.append(static_cast<const char*>(owner), GetLengthSid(owner));
    bytes.append(1, '|');
    bytes.append(1, (control & SE_DACL_PROTECTED) != 0 ? 'P' : '-');
    bytes.append(1, (control & SE_DACL_AUTO_INHERITED) != 0 ? 'I' : '-');
    if (!present || dacl == nullptr) {
        // No list at all: everyone may do everything.
        bytes.append("everyone");
    } else if (!AppendAces(dacl, bytes)) {
        return false;
    }
    BOOL labelPresent = FALSE;
    PACL sacl = nullptr;
    bytes.append(1, '|');
    if (labelled && GetSecurityDescriptorSacl(descriptor, &labelPresent, &sacl, &defaulted) && labelPresent &&
        sacl != nullptr)
        return AppendAces(sacl, bytes);
    return true;
}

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

std::uint32_t Win32FileOps::FileIdOf(const std::string& path, FileId& id) {
    std::wstring wide;
    if (!WidePath(path, wide)) return ERROR_INVALID_NAME;
    return FileIdOfPath(wide, id);
}

std::uint32_t Win32FileOps::StampOf(const std::string& path, FileStamp& stamp) {
    std::wstring wide;
    if (!WidePath(path, wide)) return ERROR_INVALID_NAME;
    // By the path: no open, no request to Wine's server. A reparse point
    // shows its own stamp so, and is opened for the one it leads to.
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) return LastFailure();
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        const HANDLE file = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (file == INVALID_HANDLE_VALUE) return LastFailure();
        BY_HANDLE_FILE_INFORMATION information;
        const bool known = GetFileInformationByHandle(file, &information) != FALSE;
        const std::uint32_t code = known ? 0 : LastFailure();
        CloseHandle(file);
        if (!known) return code;
        data.nFileSizeHigh = information.nFileSizeHigh;
        data.nFileSizeLow = information.nFileSizeLow;
        data.ftLastWriteTime = information.ftLastWriteTime;
    }
    stamp.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    stamp.written = (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                    data.ftLastWriteTime.dwLowDateTime;
    return 0;
}
