// Win32FileOps: the paths it hands to the system, and the current folder.
#include "Win32FileOps.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "AnsiText.h"
#include "Win32Calls.h"

namespace {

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

bool Win32FileOps::WidePath(const std::string& path, std::wstring& wide) {
    if (!ExactWide(path, wide)) return false;
    paths_.UseLinuxFormWhereItReaches(wide);
    return true;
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
