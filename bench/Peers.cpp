#include "Peers.h"

#include <windows.h>

#include <aclapi.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <utility>
#include <vector>

#include "Samples.h"
#include "CopyRun.h"
#include "ForwardingFileOps.h"
#include "CopyWindow.h"
#include "RunTexts.h"
#include "Win32FileOps.h"
#include "WinePaths.h"

namespace bench {

namespace {

// The run with a window that shows nothing: what the copy logic itself costs.
class NullWindow final : public CopyWindow {
public:
    NullWindow(std::string folder, std::string fileName) : folder_(std::move(folder)), fileName_(std::move(fileName)) {}
    std::string FolderText() override { return folder_; }
    std::string FileNameText() override { return fileName_; }
    void ClearLog() override {}
    void AddLogLine(const std::string& line) override {
        if (line.rfind(runtext::kCopied, 0) != 0) ++failed;
    }
    void SetPanelText(int, const std::string&) override {}
    void RepaintStatusBar() override {}
    void SetProgressMin(int) override {}
    void SetProgressMax(int) override {}
    void SetProgressPosition(int) override {}
    void RepaintProgressBar() override {}

    int failed = 0;

private:
    std::string folder_;
    std::string fileName_;
};

double RunAndWait(const std::string& commandLine) {
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::string line = commandLine;
    const double t0 = Now();
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        Fail("cannot start " + commandLine);
    WaitForSingleObject(pi.hProcess, INFINITE);
    const double t = Now() - t0;
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    if (code != 0) Fail(commandLine + " ended with " + std::to_string(code));
    return t;
}

}  // namespace

NameList Names(const std::string& folder) {
    Win32FileOps fs;
    return ObtenerSubcarpetas(folder, fs);
}

void DeleteTargets(const std::string& folder, const NameList& names) {
    for (const std::string& name : names) DeleteFileA((folder + "\\" + name + kExtension).c_str());
}

double TimeNullRun(const std::string& folder, bool winePaths) {
    Win32FileOps fs(Win32FileOps::kUserLocale, winePaths);
    NullWindow window(folder, kFileName);
    const double t0 = Now();
    RunCopy(window, fs);
    const double t = Now() - t0;
    if (window.failed != 0) Fail("the run had " + std::to_string(window.failed) + " failed copies in " + folder);
    return t;
}

double TimeBareLoop(const std::string& folder, const NameList& names) {
    const std::string prefix = folder + "\\";
    std::string source;
    std::string target;
    int failed = 0;
    const double t0 = Now();
    for (const std::string& name : names) {
        source.assign(prefix).append(name).append(1, '\\').append(kFileName);
        target.assign(prefix).append(name).append(kExtension);
        if (!CopyFileA(source.c_str(), target.c_str(), FALSE)) ++failed;
    }
    const double t = Now() - t0;
    if (failed != 0) Fail("the bare loop had " + std::to_string(failed) + " failed copies in " + folder);
    return t;
}

namespace {

// The loops' own folder for their temporaries, hidden like the run's.
constexpr const char* kTemporaries = "Quorvane bench temporales";

struct TemporaryFolder {
    explicit TemporaryFolder(const std::string& folder) : path(folder + "\\" + kTemporaries) {
        if (!CreateDirectoryA(path.c_str(), nullptr)) Fail("cannot make " + path);
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN);
    }
    ~TemporaryFolder() { RemoveDirectoryA(path.c_str()); }
    std::string path;
};

}  // namespace

double TimeTemporaryLoop(const std::string& folder, const NameList& names, bool replacing) {
    const std::string prefix = folder + "\\";
    std::string source;
    std::string temporary;
    std::string target;
    int failed = 0;
    const DWORD flags = replacing ? MOVEFILE_REPLACE_EXISTING : 0;
    const double t0 = Now();
    {
        const TemporaryFolder work(folder);
        std::size_t number = 0;
        for (const std::string& name : names) {
            source.assign(prefix).append(name).append(1, '\\').append(kFileName);
            temporary.assign(work.path).append(1, '\\').append(std::to_string(++number)).append(".tmp");
            target.assign(prefix).append(name).append(kExtension);
            if (!CopyFileA(source.c_str(), temporary.c_str(), TRUE) ||
                !MoveFileExA(temporary.c_str(), target.c_str(), flags)) {
                ++failed;
                DeleteFileA(temporary.c_str());
            }
        }
    }
    const double t = Now() - t0;
    if (failed != 0) Fail("the temporary loop had " + std::to_string(failed) + " failed copies in " + folder);
    return t;
}

namespace {

// The program's file operations on exact paths into `folder`, as the run
// hands them over: the folder listed whole and a hidden folder for the
// temporaries made in it, as the run's are, so that under Wine the names
// take the Linux form where the run's take it.
struct ListedFolder {
    explicit ListedFolder(const std::string& folder) : prefix("\\\\?\\" + folder + "\\"), work(prefix + kTemporaries) {
        if (!fs.ListEntries(prefix + "*.*", entries)) Fail("cannot list " + folder);
        if (fs.MakeFolder(work, FILE_ATTRIBUTE_HIDDEN) != 0) Fail("cannot make " + work);
    }
    ~ListedFolder() { fs.RemoveFolder(work); }
    ListedFolder(const ListedFolder&) = delete;
    ListedFolder& operator=(const ListedFolder&) = delete;

    Win32FileOps fs;
    const std::string prefix;  // the folder's, ending in a backslash
    const std::string work;
    std::vector<DirEntry> entries;
};

}  // namespace

double TimeExactTemporaryLoop(const std::string& folder, const NameList& names, bool identify) {
    int failed = 0;
    const double t0 = Now();
    {
        ListedFolder listed(folder);
        Win32FileOps& fs = listed.fs;
        std::size_t number = 0;
        for (const std::string& name : names) {
            const std::string source = listed.prefix + name + "\\" + kFileName;
            const std::string target = listed.prefix + name + kExtension;
            const std::string temporary = listed.work + "\\" + std::to_string(++number) + ".tmp";
            FileIdentity identity;
            if (identify && !fs.Identify(target, identity)) ++failed;
            if (fs.CopyToNewFile(source, temporary) != 0 || fs.MoveReplacing(temporary, target, identity.created) != 0)
                ++failed;
        }
    }
    const double t = Now() - t0;
    if (failed != 0) Fail("the exact temporary loop had " + std::to_string(failed) + " failures in " + folder);
    return t;
}

namespace {

// The trees' names are ASCII.
std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// The NT name of an extended-length path, which a rename by handle takes.
std::wstring NtName(std::wstring path) {
    path[1] = L'?';
    return path;
}

}  // namespace

void TimeParts(const std::string& key, const std::string& folder, const NameList& names) {
    ListedFolder listed(folder);
    Win32FileOps& fs = listed.fs;
    const std::string& prefix = listed.prefix;
    const std::string temporary = listed.work + "\\1.tmp";
    // The same forms for the calls made one by one below.
    WinePaths paths(WinePaths::Wanted());
    {
        std::vector<std::wstring> stored;
        for (const DirEntry& entry : listed.entries) stored.push_back(Wide(entry.name));
        paths.Listed(Wide(prefix + "*.*"), stored, true);
        paths.MadeFolder(listed.work);
        paths.Made(temporary);
    }
    const auto reached = [&](const std::string& path) {
        std::wstring wide = Wide(path);
        paths.UseLinuxFormWhereItReaches(wide);
        return wide;
    };
    const std::string first = prefix + names.front() + kExtension;
    Record(key + "/linuxform", reached(first) != Wide(first) ? 1 : 0);

    double identify = 0, copy = 0, rename = 0, inPlace = 0;
    int failed = 0;
    for (const std::string& name : names) {
        const std::string source = prefix + name + "\\" + kFileName;
        const std::string target = prefix + name + kExtension;
        FileIdentity identity;
        const double t0 = Now();
        if (!fs.Identify(target, identity)) ++failed;
        const double t1 = Now();
        if (fs.CopyToNewFile(source, temporary) != 0) ++failed;
        const double t2 = Now();
        if (fs.MoveReplacing(temporary, target, identity.created) != 0) ++failed;
        const double t3 = Now();
        if (fs.CopyReplacing(source, target) != 0) ++failed;
        const double t4 = Now();
        identify += t1 - t0;
        copy += t2 - t1;
        rename += t3 - t2;
        inPlace += t4 - t3;
    }

    // The look at the target call by call, as Identify makes them, and
    // beside them the costlier calls it avoids, on the same handle.
    double open = 0, standard = 0, finalPath = 0, security = 0, times = 0, close = 0;
    double information = 0, securityInfo = 0, normalized = 0;
    std::vector<wchar_t> buffer(32768);
    const DWORD size = static_cast<DWORD>(buffer.size());
    std::vector<unsigned char> descriptor(1024);
    for (const std::string& name : names) {
        const std::wstring target = reached(prefix + name + kExtension);
        const double t0 = Now();
        const HANDLE file = CreateFileW(target.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (file == INVALID_HANDLE_VALUE) Fail("cannot open " + prefix + name + kExtension);
        const double t1 = Now();
        FILE_STANDARD_INFO links;
        if (!GetFileInformationByHandleEx(file, FileStandardInfo, &links, sizeof links)) ++failed;
        const double t2 = Now();
        if (GetFinalPathNameByHandleW(file, buffer.data(), size, FILE_NAME_OPENED | VOLUME_NAME_DOS) == 0) ++failed;
        const double t3 = Now();
        DWORD needed = 0;
        if (!GetKernelObjectSecurity(file, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, descriptor.data(),
                                     static_cast<DWORD>(descriptor.size()), &needed))
            ++failed;
        const double t4 = Now();
        FILETIME created;
        if (!GetFileTime(file, &created, nullptr, nullptr)) ++failed;
        const double t5 = Now();
        BY_HANDLE_FILE_INFORMATION info;
        if (!GetFileInformationByHandle(file, &info)) ++failed;
        const double t6 = Now();
        PSID owner = nullptr;
        PACL dacl = nullptr;
        PSECURITY_DESCRIPTOR parts = nullptr;
        if (GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                            nullptr, &dacl, nullptr, &parts) != ERROR_SUCCESS)
            ++failed;
        LocalFree(parts);
        const double t7 = Now();
        if (GetFinalPathNameByHandleW(file, buffer.data(), size, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS) == 0) ++failed;
        const double t8 = Now();
        CloseHandle(file);
        const double t9 = Now();
        open += t1 - t0;
        standard += t2 - t1;
        finalPath += t3 - t2;
        security += t4 - t3;
        times += t5 - t4;
        information += t6 - t5;
        securityInfo += t7 - t6;
        normalized += t8 - t7;
        close += t9 - t8;
    }

    // The rename call by call, as MoveReplacing makes it, each time onto a
    // fresh copy in the temporary.
    double renameOpen = 0, setTime = 0, renameCall = 0, renameClose = 0;
    const std::wstring from = reached(temporary);
    for (const std::string& name : names) {
        const std::string target = prefix + name + kExtension;
        FileIdentity identity;
        if (!fs.Identify(target, identity) || fs.CopyToNewFile(prefix + name + "\\" + kFileName, temporary) != 0)
            ++failed;
        const std::wstring to = NtName(reached(target));
        std::vector<unsigned char> request(sizeof(FILE_RENAME_INFO) + to.size() * sizeof(wchar_t));
        auto* info = reinterpret_cast<FILE_RENAME_INFO*>(request.data());
        info->ReplaceIfExists = TRUE;
        info->RootDirectory = nullptr;
        info->FileNameLength = static_cast<DWORD>(to.size() * sizeof(wchar_t));
        std::copy(to.begin(), to.end(), info->FileName);
        const FILETIME created{static_cast<DWORD>(identity.created), static_cast<DWORD>(identity.created >> 32)};
        const double t0 = Now();
        const HANDLE file = CreateFileW(from.c_str(), DELETE | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) Fail("cannot open " + temporary);
        const double t1 = Now();
        SetFileTime(file, &created, nullptr, nullptr);  // refused under Wine on Linux, as in the run
        const double t2 = Now();
        if (!SetFileInformationByHandle(file, FileRenameInfo, info, static_cast<DWORD>(request.size()))) ++failed;
        const double t3 = Now();
        CloseHandle(file);
        const double t4 = Now();
        renameOpen += t1 - t0;
        setTime += t2 - t1;
        renameCall += t3 - t2;
        renameClose += t4 - t3;
    }
    if (failed != 0) Fail("the parts had " + std::to_string(failed) + " failures in " + folder);
    const double n = static_cast<double>(names.size()) / 1e6;
    const std::pair<const char*, double> perCopy[] = {
        {"identify", identify},
        {"temporary", copy},
        {"rename", rename},
        {"inplace", inPlace},
        {"open", open},
        {"standard", standard},
        {"finalpath", finalPath},
        {"security", security},
        {"times", times},
        {"close", close},
        {"information", information},
        {"securityinfo", securityInfo},
        {"normalized", normalized},
        {"rename-open", renameOpen},
        {"rename-time", setTime},
        {"rename-call", renameCall},
        {"rename-close", renameClose},
    };
    for (const auto& [what, seconds] : perCopy) Record(key + "/" + what, seconds / n);
}

namespace {

// The file operations of the run, each call timed by its name.
class TimedFileOps final : public ForwardingFileOps {
public:
    explicit TimedFileOps(FileOps& inner) : ForwardingFileOps(inner) {}
    std::map<std::string, std::pair<double, int>> spent;

    template <typename Call>
    auto Timed(const char* name, Call call) {
        const double t0 = Now();
        auto result = call();
        auto& [seconds, calls] = spent[name];
        seconds += Now() - t0;
        ++calls;
        return result;
    }

    bool ListEntries(const std::string& pattern, std::vector<DirEntry>& entries) override {
        return Timed("ListEntries", [&] { return ForwardingFileOps::ListEntries(pattern, entries); });
    }
    bool IsDevice(const std::string& path) override {
        return Timed("IsDevice", [&] { return ForwardingFileOps::IsDevice(path); });
    }
    bool Attributes(const std::string& path, std::uint32_t& attributes) override {
        return Timed("Attributes", [&] { return ForwardingFileOps::Attributes(path, attributes); });
    }
    std::uint32_t CopyReplacing(const std::string& source, const std::string& target) override {
        return Timed("CopyReplacing", [&] { return ForwardingFileOps::CopyReplacing(source, target); });
    }
    std::uint32_t CopyToNewFile(const std::string& source, const std::string& target) override {
        return Timed("CopyToNewFile", [&] { return ForwardingFileOps::CopyToNewFile(source, target); });
    }
    std::uint32_t MoveReplacing(const std::string& from, const std::string& to, std::uint64_t created) override {
        return Timed("MoveReplacing", [&] { return ForwardingFileOps::MoveReplacing(from, to, created); });
    }
    std::uint32_t MoveToNewName(const std::string& from, const std::string& to) override {
        return Timed("MoveToNewName", [&] { return ForwardingFileOps::MoveToNewName(from, to); });
    }
    bool Identify(const std::string& path, FileIdentity& identity) override {
        return Timed("Identify", [&] { return ForwardingFileOps::Identify(path, identity); });
    }
    std::uint32_t RemoveFile(const std::string& path) override {
        return Timed("RemoveFile", [&] { return ForwardingFileOps::RemoveFile(path); });
    }
    bool SameNameIgnoringCase(const std::string& a, const std::string& b) override {
        return Timed("SameNameIgnoringCase", [&] { return ForwardingFileOps::SameNameIgnoringCase(a, b); });
    }
    std::string FoldedName(const std::string& name) override {
        return Timed("FoldedName", [&] { return ForwardingFileOps::FoldedName(name); });
    }
    std::uint32_t FileIdOf(const std::string& path, FileId& id) override {
        return Timed("FileIdOf", [&] { return ForwardingFileOps::FileIdOf(path, id); });
    }
    std::uint32_t StampOf(const std::string& path, FileStamp& stamp) override {
        return Timed("StampOf", [&] { return ForwardingFileOps::StampOf(path, stamp); });
    }
    std::uint32_t MakeEmptyFile(const std::string& path, FileId& id) override {
        return Timed("MakeEmptyFile", [&] { return ForwardingFileOps::MakeEmptyFile(path, id); });
    }
    std::uint32_t RemoveIfSameFile(const std::string& path, const FileId& id) override {
        return Timed("RemoveIfSameFile", [&] { return ForwardingFileOps::RemoveIfSameFile(path, id); });
    }
    std::string ErrorText(std::uint32_t code) override {
        return Timed("ErrorText", [&] { return ForwardingFileOps::ErrorText(code); });
    }
};

}  // namespace

void TimeRunCalls(const std::string& key, const std::string& folder) {
    Win32FileOps win32;
    TimedFileOps fs(win32);
    NullWindow window(folder, kFileName);
    const double t0 = Now();
    RunCopy(window, fs);
    Record(key + "/run", Now() - t0);
    for (const auto& [name, spent] : fs.spent) {
        Record(key + "/" + name, spent.first);
        Record(key + "/" + name + "/calls", spent.second);
    }
}

double TimeCmdLoop(const std::string& batch, const std::string& folder) {
    {
        std::ofstream out(batch, std::ios::binary | std::ios::trunc);
        out << "@echo off\r\nfor /d %%d in (" << folder << "\\*) do copy /y \"%%d\\" << kFileName << "\" \"%%d"
            << kExtension << "\" >nul\r\n";
    }
    return RunAndWait("cmd.exe /c \"" + batch + "\"");
}

double TimeListing(const std::string& folder, std::size_t& count) {
    Win32FileOps fs;
    const double t0 = Now();
    const NameList names = ObtenerSubcarpetas(folder, fs);
    const double t = Now() - t0;
    count = names.size();
    return t;
}

double TimeEnumeration(const std::string& folder, std::size_t& count) {
    WIN32_FIND_DATAA data;
    count = 0;
    const double t0 = Now();
    HANDLE find = FindFirstFileA((folder + "\\*.*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) Fail("cannot enumerate " + folder);
    do {
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && std::strcmp(data.cFileName, ".") != 0 &&
            std::strcmp(data.cFileName, "..") != 0)
            ++count;
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return Now() - t0;
}

}  // namespace bench
