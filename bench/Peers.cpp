#include "Peers.h"

#include <windows.h>

#include <cstring>
#include <fstream>

#include "Samples.h"
#include "copy/CopyRun.h"
#include "copy/CopyWindow.h"
#include "winfs/Win32FileOps.h"

namespace bench {

namespace {

// The run with a window that shows nothing: what the copy logic itself costs.
class NullWindow final : public CopyWindow {
public:
    NullWindow(std::string folder, std::string fileName) : folder_(std::move(folder)), fileName_(std::move(fileName)) {}
    std::string FolderText() override { return folder_; }
    std::string FileNameText() override { return fileName_; }
    void ClearLog() override {}
    void AddLogLine(const std::string&) override {}
    void SetPanelText(int, const std::string&) override {}
    void RepaintStatusBar() override {}
    void SetProgressMin(int) override {}
    void SetProgressMax(int) override {}
    void SetProgressPosition(int) override {}
    void RepaintProgressBar() override {}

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

double TimeNullRun(const std::string& folder) {
    Win32FileOps fs;
    NullWindow window(folder, kFileName);
    const double t0 = Now();
    RunCopy(window, fs);
    return Now() - t0;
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
