#include "WinePaths.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "AnsiText.h"
#include "Win32Calls.h"

namespace {

constexpr std::wstring_view kLinuxPrefix = L"\\\\?\\unix";
// The longest name Wine looks up in a folder.
constexpr std::size_t kLongestName = 255;

// A name that Wine turns into these same Linux bytes whichever way it is
// looked up, and that it can take for no other entry of the folder. A
// replacement character or a lone surrogate stands for Linux bytes that are
// no text; the private-use characters are where Wine may put characters
// that no Windows name holds; a '~' may make it a short name of another
// entry, which only the ordinary look-up finds.
bool KeepsItsLinuxBytes(const std::wstring& name) {
    if (name.empty() || name.size() > kLongestName || name == L"." || name == L"..") return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const wchar_t c = name[i];
        if (c < 0x20 || std::wcschr(L"\\/:*?\"<>|~", c) != nullptr || c == 0xFFFD || (c >= 0xE000 && c <= 0xF8FF))
            return false;
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= name.size() || name[i + 1] < 0xDC00 || name[i + 1] > 0xDFFF) return false;
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

// The folder part of a path, with its backslash, and the name after it.
bool Split(const std::wstring& path, std::wstring& folder, std::wstring& name) {
    const std::size_t cut = path.rfind(L'\\');
    if (cut == std::wstring::npos) return false;
    folder.assign(path, 0, cut + 1);
    name.assign(path, cut + 1);
    return true;
}

}  // namespace

// Wine's ntdll alone exports its version.
bool WinePaths::UnderWine() {
    static const bool wine = [] {
        const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
    }();
    return wine;
}

WinePaths::WinePaths(bool wanted) {
    if (!wanted || !UnderWine()) return;
    const HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
    if (kernel32 == nullptr) return;
    unixFileName_ = reinterpret_cast<UnixFileName>(
        reinterpret_cast<void (*)()>(GetProcAddress(kernel32, "wine_get_unix_file_name")));
    on_ = unixFileName_ != nullptr;
}

bool WinePaths::Wanted() {
    static const bool wanted = [] {
        const char* value = std::getenv("QUORVANE_WINE_UNIX_PATHS");
        return value == nullptr || std::strcmp(value, "0") != 0;
    }();
    return wanted;
}

std::wstring WinePaths::LinuxForm(const std::wstring& folder) const {
    // Asked for without its last backslash, but for a root.
    std::wstring asked = folder;
    if (asked.size() > 1 && asked.back() == L'\\' && asked[asked.size() - 2] != L':') asked.pop_back();
    char* linux = unixFileName_(asked.c_str());
    if (linux == nullptr) return {};
    const std::string bytes = linux;
    HeapFree(GetProcessHeap(), 0, linux);
    // Wine's own Linux paths are UTF-8; bytes that are no UTF-8 give up the
    // form.
    const int length = static_cast<int>(bytes.size());
    const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), length, nullptr, 0);
    if (bytes.empty() || bytes.front() != '/' || size <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), length, wide.data(), size);
    for (wchar_t& c : wide)
        if (c == L'/') c = L'\\';
    std::wstring form = std::wstring(kLinuxPrefix) + wide;
    if (form.back() != L'\\') form += L'\\';
    // The same folder both ways, or no form at all: a share that Wine does
    // not serve from a Linux folder, a path the conversion did not keep.
    FileId ordinary;
    FileId viaLinux;
    if (FileIdOfPath(asked, ordinary) != 0 || FileIdOfPath(form, viaLinux) != 0) return {};
    return ordinary == viaLinux ? form : std::wstring();
}

bool WinePaths::Add(Folder& folder, const std::wstring& name) {
    std::wstring upper;
    if (!UpperCaseName(name, upper)) return false;
    const auto [at, added] = folder.byClass.emplace(std::move(upper), name);
    if (!added && at->second != name) at->second.clear();
    return true;
}

void WinePaths::Listed(const std::wstring& pattern, const std::vector<std::wstring>& names, bool whole) {
    std::wstring folder;
    std::wstring mask;
    if (!on_ || !Split(pattern, folder, mask) || (mask != L"*" && mask != L"*.*")) return;
    folders_.erase(folder);
    if (!whole) return;
    Folder listed{LinuxForm(folder), {}};
    if (listed.linuxForm.empty()) return;
    listed.byClass.reserve(names.size());
    for (const std::wstring& name : names) {
        // A name without a class could be any other name's variant.
        if (!Add(listed, name)) return;
    }
    folders_.emplace(folder, std::move(listed));
}

WinePaths::Folders::iterator WinePaths::FolderOf(const std::wstring& path, std::wstring& name) {
    std::wstring folder;
    return Split(path, folder, name) ? folders_.find(folder) : folders_.end();
}

void WinePaths::Made(const std::string& path) {
    std::wstring wide;
    std::wstring name;
    if (!on_ || !rtl::WideFromAnsi(path, wide)) return;
    const auto folder = FolderOf(wide, name);
    // A name made there that cannot be classed leaves nothing known of it.
    if (folder != folders_.end() && !name.empty() && !Add(folder->second, name)) folders_.erase(folder);
}

void WinePaths::MadeFolder(const std::string& path) {
    Made(path);
    std::wstring wide;
    std::wstring name;
    if (!on_ || !rtl::WideFromAnsi(path, wide)) return;
    const auto parent = FolderOf(wide, name);
    if (parent == folders_.end() || !KeepsItsLinuxBytes(name)) return;
    folders_[wide + L'\\'] = Folder{parent->second.linuxForm + name + L'\\', {}};
}

void WinePaths::RemovedFolder(const std::string& path) {
    std::wstring wide;
    if (on_ && rtl::WideFromAnsi(path, wide)) folders_.erase(wide + L'\\');
}

void WinePaths::UseLinuxFormWhereItReaches(std::wstring& path) {
    if (folders_.empty()) return;
    std::wstring name;
    std::wstring upper;
    const auto folder = FolderOf(path, name);
    if (folder == folders_.end() || !KeepsItsLinuxBytes(name) || !UpperCaseName(name, upper)) return;
    const auto at = folder->second.byClass.find(upper);
    if (at != folder->second.byClass.end() && at->second != name) return;
    path = folder->second.linuxForm + name;
}
