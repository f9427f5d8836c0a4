/*
 * Gives a test a folder of its own below the temp folder and removes it with its contents when the
 * object is destroyed. Paths handed to the members are relative to that folder, and the parent
 * folders a file needs are made on the way. Failures while creating or writing throw
 * std::runtime_error; removal ignores them.
 */
#include "temp_folder.h"

#include <windows.h>

#include <atomic>
#include <stdexcept>

namespace e2e {
namespace {

// Works depth first, because RemoveDirectoryA takes only an empty folder. A file that cannot be
// deleted stays, and so do the folders above it.
void RemoveTree(const std::string& path) {
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((path + "\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = data.cFileName;
            if (name == "." || name == "..") continue;
            const std::string child = path + "\\" + name;
            // DeleteFileA fails on a read-only file, so the attribute is cleared first.
            SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(child);
            else
                DeleteFileA(child.c_str());
        } while (FindNextFileA(find, &data));
        // The open search handle would keep the folder from being removed.
        FindClose(find);
    }
    RemoveDirectoryA(path.c_str());
}

void MakeFolders(const std::string& path) {
    // The search starts behind a root such as "C:\": for C:\a\b the loop makes C:\a and the call
    // after it C:\a\b.
    for (std::size_t i = path.find('\\', 3); i != std::string::npos; i = path.find('\\', i + 1))
        CreateDirectoryA(path.substr(0, i).c_str(), nullptr);
    // CreateDirectoryA also fails when the folder exists, so only the check below decides.
    CreateDirectoryA(path.c_str(), nullptr);
    if (!IsFolder(path)) throw std::runtime_error("cannot create folder " + path);
}

}  // namespace

TempFolder::TempFolder() {
    static std::atomic<unsigned> counter{0};
    char temp[MAX_PATH + 1];
    const DWORD n = GetTempPathA(sizeof temp, temp);
    if (n == 0 || n > MAX_PATH) throw std::runtime_error("no temp folder");
    path_ = temp;
    if (path_.back() == '\\') path_.pop_back();
    // The process id separates programs running at once, the counter folders made within the same
    // tick.
    path_ += "\\quorvane-e2e-" + std::to_string(GetCurrentProcessId()) + "-" +
             std::to_string(GetTickCount()) + "-" + std::to_string(counter++);
    MakeFolders(path_);
}

TempFolder::~TempFolder() { RemoveTree(path_); }

std::string TempFolder::operator/(const std::string& relative) const {
    return path_ + "\\" + relative;
}

void TempFolder::MakeFolder(const std::string& relative) const { MakeFolders(*this / relative); }

void TempFolder::WriteFile(const std::string& relative, const std::string& contents) const {
    const std::string path = *this / relative;
    const std::size_t slash = path.rfind('\\');
    MakeFolders(path.substr(0, slash));
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create " + path);
    DWORD written = 0;
    // The :: reaches the Win32 function, which the member of the same name hides.
    const BOOL ok = ::WriteFile(file, contents.data(), static_cast<DWORD>(contents.size()),
                                &written, nullptr);
    CloseHandle(file);
    if (!ok || written != contents.size()) throw std::runtime_error("cannot write " + path);
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string contents;
    char buffer[4096];
    DWORD read = 0;
    // A successful read of 0 bytes marks the end of the file.
    while (::ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
        contents.append(buffer, read);
    CloseHandle(file);
    return contents;
}

bool IsFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, so it would pass the directory test alone.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace e2e
