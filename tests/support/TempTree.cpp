#include "TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include <windows.h>

#include "AnsiText.h"

namespace {

std::wstring Wide(const std::string& ansi) {
    if (ansi.empty()) return {};
    const int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), wide.data(), n);
    return wide;
}

std::string Ansi(const std::wstring& wide) { return rtl::AnsiFromWide(wide); }

// The name as a snapshot key: its ANSI form when the code page holds it;
// otherwise its UTF-8 form behind a mark, so that no two names share a key
// and none equals the key of a name the code page holds.
std::string Key(const std::wstring& wide) {
    bool lossy = false;
    std::string ansi = rtl::AnsiFromWide(wide, &lossy);
    if (!lossy) return ansi;
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                      nullptr);
    std::string utf8(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), n, nullptr, nullptr);
    return "<utf-8>" + utf8;
}

// The path exactly as given: no dots or blanks dropped, no length limit.
std::wstring Verbatim(const std::string& path) {
    if (path.rfind("\\\\", 0) == 0) return L"\\\\?\\UNC\\" + Wide(path.substr(2));
    return L"\\\\?\\" + Wide(path);
}

[[noreturn]] void Fail(const std::string& what, const std::string& path) {
    throw std::runtime_error(what + " failed with " + std::to_string(GetLastError()) + ": " + path);
}

// The user's temp folder, without a trailing backslash.
std::string TempFolder() {
    char temp[MAX_PATH + 1];
    const DWORD length = GetTempPathA(sizeof temp, temp);
    if (length == 0 || length > MAX_PATH) Fail("GetTempPathA", "");
    std::string base(temp, length);
    if (base.back() == '\\') base.pop_back();
    return base;
}

template <typename Visit>
void ForEachEntry(const std::wstring& folder, Visit visit) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = data.cFileName;
        if (name != L"." && name != L"..") visit(name, data.dwFileAttributes);
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

void RemoveAll(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        DeleteFileW(path.c_str());
        return;
    }
    std::vector<std::wstring> names;
    ForEachEntry(path, [&names](const std::wstring& name, DWORD) { names.push_back(name); });
    for (const std::wstring& name : names) RemoveAll(path + L"\\" + name);
    RemoveDirectoryW(path.c_str());
}

void Walk(const std::wstring& folder, const std::string& relative, Snapshot& out) {
    ForEachEntry(folder, [&](const std::wstring& name, DWORD attributes) {
        const std::wstring full = folder + L"\\" + name;
        const std::string key = relative.empty() ? Key(name) : relative + "\\" + Key(name);
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            out[key] = std::nullopt;
            Walk(full, key, out);
            return;
        }
        std::string bytes;
        HANDLE file = CreateFileW(full.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            bytes = "<unreadable>";
        } else {
            char buffer[65536];
            DWORD got = 0;
            while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
            CloseHandle(file);
        }
        out[key] = std::move(bytes);
    });
}

bool FolderReadable(const std::string& path) {
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((path + "\\*.*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return false;
    FindClose(find);
    return true;
}

// The Linux path (UTF-8) of an existing file or folder under Wine; empty
// elsewhere.
std::string UnixPath(const std::wstring& path) {
    using UnixName = char*(CDECL*)(LPCWSTR);
    const auto unixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (unixName == nullptr) return {};
    char* name = unixName(path.c_str());
    if (name == nullptr) return {};
    std::string result = name;
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}

std::wstring FromUtf8(const std::string& text) {
    std::wstring wide(text.size(), L'\0');
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                                           static_cast<int>(wide.size()));
    wide.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return wide;
}

// Runs a Linux program on a path through Wine, which starts a Unix program
// like a Windows one, and waits until `done` holds (the program's handle
// tells nothing about its end). The path is split and handed over as wide
// text: in a double-byte code page a trail byte may equal a backslash, and
// the Linux path is UTF-8 whatever the code page.
template <typename Done>
bool RunUnix(const char* program, const std::string& argument, const std::string& path, Done done) {
    // The parent folder is converted: the last name may not exist yet.
    const std::wstring wide = Wide(path);
    const std::size_t slash = wide.rfind(L'\\');
    if (slash == std::wstring::npos) return false;
    const std::string parent = UnixPath(wide.substr(0, slash));
    if (parent.empty()) return false;
    std::wstring command = L"Z:\\bin\\" + Wide(program) + L" " + Wide(argument) + L" \"" + FromUtf8(parent) + L"/" +
                           wide.substr(slash + 1) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    for (int i = 0; i < 100; ++i) {
        if (done()) return true;
        Sleep(50);
    }
    return false;
}

bool UnixChmod(const std::string& path, const char* mode, bool wantReadable) {
    return RunUnix("chmod", mode, path, [&] { return FolderReadable(path) == wantReadable; });
}

bool HasEntry(const std::string& folder, const std::string& name) {
    bool found = false;
    ForEachEntry(Verbatim(folder), [&](const std::wstring& entry, DWORD) { found = found || Ansi(entry) == name; });
    return found;
}

}  // namespace

TempTree::TempTree() : TempTree(TempFolder()) {}

TempTree::TempTree(const std::string& parent) {
    std::string base = parent;
    if (!base.empty() && base.back() == '\\') base.pop_back();
    static unsigned serial = 0;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::string candidate = base + "\\qvf" + std::to_string(GetCurrentProcessId()) + "_" +
                                      std::to_string(++serial);
        if (CreateDirectoryA(candidate.c_str(), nullptr)) {
            root_ = candidate;
            return;
        }
    }
    Fail("CreateDirectoryA", base);
}

TempTree::~TempTree() {
    for (const std::string& relative : locked_) UnixChmod(Path(relative), "700", true);
    // A link goes first, so that the removal does not go through it.
    for (const std::string& relative : links_) {
        const std::string path = Path(relative);
        const std::size_t slash = path.rfind('\\');
        RunUnix("rm", "-f", path, [&] { return !HasEntry(path.substr(0, slash), path.substr(slash + 1)); });
    }
    RemoveAll(Verbatim(root_));
}

std::string TempTree::Path(const std::string& relative) const { return root_ + "\\" + relative; }

void TempTree::Folder(const std::string& relative) { Folder(Wide(relative)); }

void TempTree::File(const std::string& relative, const std::string& contents) { File(Wide(relative), contents); }

void TempTree::Folder(const std::wstring& relative) {
    if (!CreateDirectoryW((Verbatim(root_) + L"\\" + relative).c_str(), nullptr))
        Fail("CreateDirectoryW", Ansi(relative));
}

void TempTree::File(const std::wstring& relative, const std::string& contents) {
    HANDLE file = CreateFileW((Verbatim(root_) + L"\\" + relative).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) Fail("CreateFileW", Ansi(relative));
    DWORD written = 0;
    const BOOL ok = WriteFile(file, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr);
    CloseHandle(file);
    if (!ok || written != contents.size()) Fail("WriteFile", Ansi(relative));
}

void TempTree::SetAttributes(const std::string& relative, unsigned long attributes) {
    if (!SetFileAttributesW(Verbatim(Path(relative)).c_str(), attributes)) Fail("SetFileAttributesW", relative);
}

void TempTree::Remove(const std::string& relative) { RemoveAll(Verbatim(Path(relative))); }

Snapshot TempTree::Take() const {
    Snapshot snapshot;
    Walk(Verbatim(root_), "", snapshot);
    return snapshot;
}

std::optional<std::string> TempTree::Read(const std::string& relative) const {
    const Snapshot snapshot = Take();
    const auto at = snapshot.find(relative);
    return at == snapshot.end() ? std::nullopt : at->second;
}

bool TempTree::LinuxFolder(const std::string& relative) {
    const std::string path = Path(relative);
    const std::size_t slash = path.rfind('\\');
    return RunUnix("mkdir", "-m700", path, [&] { return HasEntry(path.substr(0, slash), path.substr(slash + 1)); });
}

bool TempTree::LinuxLink(const std::string& relative, const std::string& target) {
    const std::string to = UnixPath(Wide(target));
    if (to.empty()) return false;
    const std::string path = Path(relative);
    const std::size_t slash = path.rfind('\\');
    links_.push_back(relative);
    return RunUnix("ln", "-s \"" + to + "\"", path,
                   [&] { return HasEntry(path.substr(0, slash), path.substr(slash + 1)); });
}

bool TempTree::RunLinux(const char* program, const std::string& argument, const std::string& relative,
                        const std::function<bool()>& done) {
    return RunUnix(program, argument.c_str(), Path(relative), done);
}

bool TempTree::Lock(const std::string& relative) {
    locked_.push_back(relative);
    return UnixChmod(Path(relative), "000", false);
}

void TempTree::Unlock(const std::string& relative) {
    auto at = std::find(locked_.begin(), locked_.end(), relative);
    if (at == locked_.end()) return;
    locked_.erase(at);
    UnixChmod(Path(relative), "700", true);
}

void ExpectOnlyWritten(const Snapshot& before, const Snapshot& after, const std::map<std::string, std::string>& written,
                       const std::vector<std::string>& removed) {
    auto isRemoved = [&removed](const std::string& path) {
        return std::any_of(removed.begin(), removed.end(), [&path](const std::string& gone) {
            return path == gone || path.rfind(gone + "\\", 0) == 0;
        });
    };
    for (const auto& [path, bytes] : written) {
        const auto at = after.find(path);
        if (at == after.end()) {
            ADD_FAILURE() << "expected target missing: " << path;
        } else if (!at->second) {
            ADD_FAILURE() << "expected target is a folder: " << path;
        } else {
            EXPECT_TRUE(*at->second == bytes) << "target " << path << " differs from its source (" << at->second->size()
                                              << " bytes against " << bytes.size() << ")";
        }
    }
    for (const auto& [path, value] : before) {
        if (written.count(path) != 0) continue;
        const auto at = after.find(path);
        if (isRemoved(path)) {
            EXPECT_TRUE(at == after.end()) << "still there: " << path;
        } else if (at == after.end()) {
            ADD_FAILURE() << "gone: " << path;
        } else {
            EXPECT_TRUE(at->second == value) << "changed: " << path;
        }
    }
    for (const auto& [path, value] : after) {
        if (before.count(path) == 0 && written.count(path) == 0) ADD_FAILURE() << "unexpected new entry: " << path;
    }
}

std::string Contents(const std::string& seed, std::size_t size) {
    std::string bytes = seed + "\r\n";
    std::uint32_t state = 2166136261u;
    for (char c : seed) state = (state ^ static_cast<unsigned char>(c)) * 16777619u;
    while (bytes.size() < size) {
        state = state * 1664525u + 1013904223u;
        bytes.push_back(static_cast<char>(state >> 24));
    }
    return bytes;
}

std::string CurrentDirectory() {
    char buffer[MAX_PATH + 1];
    const DWORD length = GetCurrentDirectoryA(sizeof buffer, buffer);
    return length > 0 && length <= MAX_PATH ? std::string(buffer, length) : std::string();
}
