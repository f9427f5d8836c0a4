// The tree of the shared FileOps and copy-run tables on real files.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <windows.h>

#include <aclapi.h>

#include <gtest/gtest.h>

#include "ContractTree.h"
#include "AnsiText.h"
#include "TempTree.h"
#include "Paths.h"
#include "SystemPaths.h"
#include "TestEnvironment.h"
#include "Win32FileOps.h"

// The contract's tree on real files, under the user's temp folder; the
// current directory, the attributes and the held files are put back before
// the tree is removed.
class Win32ContractTree final : public ContractTree {
public:
    Win32ContractTree() : start_(CurrentDirectory()) {}
    // The tree in `parent` (a share, say) instead of the temp folder.
    explicit Win32ContractTree(const std::string& parent) : tree_(parent), start_(CurrentDirectory()) {}
    ~Win32ContractTree() override {
        for (HANDLE held : held_) CloseHandle(held);
        for (const auto& [relative, security] : unwritable_) {
            tree_.RunLinux("chmod", "755", relative, [&, &security = security] {
                FileIdentity now;
                return fs_.Identify(ExtendedLength(tree_.Path(relative)), now) && now.security == security;
            });
        }
        std::uint32_t attributes = 0;
        for (const std::string& path : marked_) {
            // A test may have removed it.
            if (fs_.Attributes(ExtendedLength(tree_.Path(path)), attributes))
                tree_.SetAttributes(path, FILE_ATTRIBUTE_NORMAL);
        }
        fs_.EnterFolder(start_);
    }
    Win32ContractTree(const Win32ContractTree&) = delete;
    Win32ContractTree& operator=(const Win32ContractTree&) = delete;

    FileOps& Fs() override { return fs_; }
    std::string Root() override { return tree_.Root(); }
    void Folder(const std::string& relative, std::uint32_t attributes) override {
        MakeParents(relative);
        tree_.Folder(relative);
        Mark(relative, attributes);
    }
    void File(const std::string& relative, const std::string& contents, std::uint32_t attributes) override {
        MakeParents(relative);
        tree_.File(relative, contents);
        Mark(relative, attributes);
    }
    void HoldOpen(const std::string& relative) override {
        // Open for writing, as a live run holds its own file.
        HANDLE held = CreateFileW(Wide(relative).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE) << relative;
        held_.push_back(held);
    }
    bool Lock(const std::string& relative) override { return tree_.Lock(relative); }
    bool DenyWrites(const std::string& relative) override {
        // Under Wine only: the folder's mode, set from Linux; done when its
        // rights show it (a probe folder made in it could stay behind).
        FileIdentity before;
        if (!fs_.Identify(ExtendedLength(tree_.Path(relative)), before)) return false;
        const auto rights = [&] {
            FileIdentity now;
            fs_.Identify(ExtendedLength(tree_.Path(relative)), now);
            return now.security;
        };
        if (!tree_.RunLinux("chmod", "555", relative, [&] { return rights() != before.security; })) return false;
        unwritable_.emplace_back(relative, before.security);
        return true;
    }
    void HardLink(const std::string& relative, const std::string& existing) override {
        MakeParents(relative);
        ASSERT_TRUE(CreateHardLinkW(Wide(relative).c_str(), Wide(existing).c_str(), nullptr))
            << relative << ": " << GetLastError();
    }
    bool SymbolicLink(const std::string& relative, const std::string& pointsTo) override {
        MakeParents(relative);
        // Wine 8's CreateSymbolicLinkW answers TRUE and makes nothing: under
        // Wine the link is made from Linux, leading to the file by a path
        // relative to the link's folder.
        std::string target = pointsTo;
        for (char& c : target) c = c == '\\' ? '/' : c;
        for (const char c : relative) target = c == '\\' ? "../" + target : target;
        if (tree_.RunLinux("ln", "-s \"" + target + "\"", relative, [&] { return Listed(relative); })) return true;
        constexpr DWORD kUnprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
        return CreateSymbolicLinkW(Wide(relative).c_str(), Wide(pointsTo).c_str(), kUnprivileged) && Exists(relative);
    }
    void OtherRights(const std::string& relative) override {
        // Wine shows a file's rights as its mode, and a list set through the
        // security functions changes none that it shows: under Wine the
        // mode is set from Linux.
        FileIdentity before;
        ASSERT_TRUE(fs_.Identify(ExtendedLength(tree_.Path(relative)), before)) << relative;
        const auto changed = [&] {
            FileIdentity now;
            return fs_.Identify(ExtendedLength(tree_.Path(relative)), now) && now.security != before.security;
        };
        if (tree_.RunLinux("chmod", "600", relative, changed)) return;
        // Elsewhere one entry: the process's user, with every right.
        HANDLE token = nullptr;
        ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
        alignas(TOKEN_USER) unsigned char user[256];
        DWORD size = 0;
        const BOOL known = GetTokenInformation(token, TokenUser, user, sizeof user, &size);
        CloseHandle(token);
        ASSERT_TRUE(known);
        EXPLICIT_ACCESSW access = {};
        access.grfAccessPermissions = GENERIC_ALL;
        access.grfAccessMode = SET_ACCESS;
        access.grfInheritance = NO_INHERITANCE;
        access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
        access.Trustee.TrusteeType = TRUSTEE_IS_USER;
        access.Trustee.ptstrName = static_cast<LPWSTR>(reinterpret_cast<TOKEN_USER*>(user)->User.Sid);
        PACL acl = nullptr;
        ASSERT_EQ(SetEntriesInAclW(1, &access, nullptr, &acl), static_cast<DWORD>(ERROR_SUCCESS));
        std::wstring path = Wide(relative);
        const DWORD set = SetNamedSecurityInfoW(path.data(), SE_FILE_OBJECT,
                                                DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                                nullptr, nullptr, acl, nullptr);
        LocalFree(acl);
        ASSERT_EQ(set, static_cast<DWORD>(ERROR_SUCCESS)) << relative;
    }
    std::string FolderState(const std::string& relative) override {
        WIN32_FILE_ATTRIBUTE_DATA data = {};
        EXPECT_TRUE(GetFileAttributesExW(Wide(relative).c_str(), GetFileExInfoStandard, &data)) << relative;
        std::string state = "written " + std::to_string(data.ftLastWriteTime.dwHighDateTime) + ":" +
                            std::to_string(data.ftLastWriteTime.dwLowDateTime);
        std::vector<DirEntry> entries;
        fs_.ListEntries(ExtendedLength(tree_.Path(relative)) + "\\*.*", entries);
        for (const DirEntry& entry : entries) state += " | " + entry.name;
        return state;
    }
    bool RenameKeepsStoredCase() override { return UnderWine(); }
    std::map<std::string, std::string> Files() override {
        std::map<std::string, std::string> files;
        for (const auto& [path, contents] : tree_.Take()) files[path] = contents ? *contents : kFolderEntry;
        return files;
    }
    bool SingleByteCodePage() override { return GetACP() == 1252; }

private:
    // The folders on the way are made as the in-memory file system makes them,
    // each name exactly as given.
    void MakeParents(const std::string& relative) {
        // A trail byte equal to a backslash separates no folders.
        const CodePage codePage = fs_.LeadBytes();
        for (std::size_t at = NextDelimiter(relative, 0, "\\", codePage); at != std::string::npos;
             at = NextDelimiter(relative, at + 1, "\\", codePage)) {
            const std::string folder = relative.substr(0, at);
            std::uint32_t attributes = 0;
            if (!fs_.Attributes(ExtendedLength(tree_.Path(folder)), attributes)) tree_.Folder(folder);
        }
    }
    bool Exists(const std::string& relative) const {
        return GetFileAttributesW(Wide(relative).c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    // Whether the folder lists the entry, a link that leads nowhere too.
    bool Listed(const std::string& relative) {
        std::vector<DirEntry> entries;
        return fs_.ListEntries(ExtendedLength(tree_.Path(relative)), entries);
    }
    // The extended-length wide path of a path of the tree.
    std::wstring Wide(const std::string& relative) const {
        return rtl::WideFromAnsi(ExtendedLength(tree_.Path(relative)));
    }
    void Mark(const std::string& relative, std::uint32_t attributes) {
        if (attributes == 0) return;
        tree_.SetAttributes(relative, attributes);
        marked_.push_back(relative);
    }

    TempTree tree_;
    Win32FileOps fs_;
    std::string start_;
    std::vector<HANDLE> held_;
    std::vector<std::string> marked_;
    // Each folder that takes no writes, with its rights before.
    std::vector<std::pair<std::string, std::string>> unwritable_;
};

inline std::unique_ptr<ContractTree> MakeWin32ContractTree() { return std::make_unique<Win32ContractTree>(); }
