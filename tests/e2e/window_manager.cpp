#include "window_manager.h"

#include <vector>

#include "quorvane_process.h"

namespace e2e {
namespace {

constexpr wchar_t kAppSettings[] = L"Software\\Wine\\AppDefaults\\Quorvane.exe";
constexpr wchar_t kAppX11Settings[] = L"Software\\Wine\\AppDefaults\\Quorvane.exe\\X11 Driver";

std::wstring Wide(const std::string& text) {
    std::wstring wide(text.size(), L'\0');
    wide.resize(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                                             wide.data(), static_cast<int>(wide.size()))));
    return wide;
}

bool Exists(const std::string& path) { return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

bool StartLinuxProgram(const std::wstring& commandLine, const std::wstring& folder) {
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    line.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup, &process))
        return false;
    if (process.hThread) CloseHandle(process.hThread);
    if (process.hProcess) CloseHandle(process.hProcess);
    return true;
}

ManagedWindows::ManagedWindows() {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kAppX11Settings, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    static const wchar_t yes[] = L"Y";
    set_ = RegSetValueExW(key, L"Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>(yes), sizeof yes) == ERROR_SUCCESS;
    RegCloseKey(key);
}

ManagedWindows::~ManagedWindows() {
    RegDeleteKeyW(HKEY_CURRENT_USER, kAppX11Settings);
    RegDeleteKeyW(HKEY_CURRENT_USER, kAppSettings);
}

WindowManager::WindowManager(const std::string& folder) : folder_(folder) {
    // The shell says when openbox has started and when it has ended.
    started_ = StartLinuxProgram(
        L"Z:\\bin\\sh -c \"/usr/bin/openbox --startup '/usr/bin/touch started'; /usr/bin/touch ended\"", Wide(folder_));
}

WindowManager::~WindowManager() {
    if (!started_ || !Ready()) return;
    StartLinuxProgram(L"Z:\\usr\\bin\\openbox --exit", Wide(folder_));
    WaitUntil(kStepTimeoutMs, [&] { return Exists(folder_ + "\\ended"); });
}

bool WindowManager::Ready() const {
    return started_ && WaitUntil(kStartTimeoutMs, [&] { return Exists(folder_ + "\\started"); });
}

bool ClickThenMove(POINT at, POINT after) {
    const std::wstring command = L"Z:\\usr\\bin\\xdotool mousemove " + std::to_wstring(at.x) + L" " +
                                 std::to_wstring(at.y) + L" click 1 mousemove " + std::to_wstring(after.x) + L" " +
                                 std::to_wstring(after.y);
    wchar_t folder[MAX_PATH] = L"";
    GetCurrentDirectoryW(MAX_PATH, folder);
    if (!StartLinuxProgram(command, folder)) return false;
    return WaitUntil(kStepTimeoutMs, [&] {
        POINT now{};
        return GetCursorPos(&now) && now.x == after.x && now.y == after.y;
    });
}

}  // namespace e2e
