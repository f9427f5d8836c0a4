// The file operations of the listing and the copy run over Win32. Names
// come from the wide functions and are converted to the ANSI code page
// without best fit; the copies go to the wide functions, which take the
// extended-length paths of the run.
#pragma once

#include <cstdint>

#include "FileOps.h"
#include "WinePaths.h"

class Win32FileOps final : public FileOps {
public:
    // The comparisons and sort keys of the user's locale; tests name another.
    // Under Wine, names of listed folders take Wine's Linux form where that
    // reaches the same entry (WinePaths.h), unless `winePaths` is false; by
    // default as the environment says (WinePaths::Wanted).
    explicit Win32FileOps(std::uint32_t locale = kUserLocale, bool winePaths = WinePaths::Wanted())
        : locale_(locale), paths_(winePaths) {}
    std::string CurrentFolder() override;
    bool FullPath(const std::string& path, std::string& full) override;
    bool EnterFolder(const std::string& path) override;
    bool ListEntries(const std::string& pattern, std::vector<DirEntry>& entries) override;
    bool IsFile(const std::string& path) override;
    bool IsDevice(const std::string& path) override;
    bool Attributes(const std::string& path, std::uint32_t& attributes) override;
    std::uint32_t CopyReplacing(const std::string& source, const std::string& target) override;
    std::uint32_t CopyToNewFile(const std::string& source, const std::string& target) override;
    std::uint32_t MoveReplacing(const std::string& from, const std::string& to, std::uint64_t created) override;
    std::uint32_t MoveToNewName(const std::string& from, const std::string& to) override;
    std::uint32_t MakeFolder(const std::string& path, std::uint32_t attributes) override;
    std::uint32_t RemoveFolder(const std::string& path) override;
    std::unique_ptr<FileHold> HoldFile(const std::string& path, const std::string& mark, bool makeNew,
                                       std::uint32_t& code) override;
    std::uint32_t ReadMark(const std::string& path, std::string& bytes) override;
    bool Identify(const std::string& path, FileIdentity& identity) override;
    void Wait(std::uint32_t milliseconds) override;
    std::uint32_t RemoveFile(const std::string& path) override;
    std::string ErrorText(std::uint32_t code) override;
    int CompareNoCase(const std::string& a, const std::string& b) override;
    bool SortKey(const std::string& name, std::string& key) override;
    bool SameNameIgnoringCase(const std::string& a, const std::string& b) override;
    std::string FoldedName(const std::string& name) override;
    std::uint32_t FileIdOf(const std::string& path, FileId& id) override;
    std::uint32_t StampOf(const std::string& path, FileStamp& stamp) override;
    std::uint32_t MakeEmptyFile(const std::string& path, FileId& id) override;
    std::uint32_t RemoveIfSameFile(const std::string& path, const FileId& id) override;
    std::uint32_t RemovalRight(const std::string& path) override;
    CodePage LeadBytes() override;

    // LOCALE_USER_DEFAULT.
    static constexpr std::uint32_t kUserLocale = 0x0400;
    // Win32Removals.cpp.
    std::uint32_t LookUp(const std::string& path, std::uint32_t& attributes) override;
    std::uint32_t RemoveMarked(const std::string& path, const std::string& mark) override;

private:
    // A path for a W function that names a file or folder.
    bool WidePath(const std::string& path, std::wstring& wide);
    std::uint32_t Copy(const std::string& source, const std::string& target, bool failIfExists);
    std::uint32_t Move(const std::string& from, const std::string& to, std::uint32_t flags);

    std::uint32_t locale_;
    WinePaths paths_;
};
