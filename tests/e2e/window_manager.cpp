#include "window_manager.h"

#include <gtest/gtest.h>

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

// The Linux path of a Windows path, as Wine maps it; empty when it cannot.
std::string UnixPath(const std::string& windowsPath) {
    using ToUnix = char*(CDECL*)(const wchar_t*);
    const auto toUnix = reinterpret_cast<ToUnix>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!toUnix) return "";
    char* unix = toUnix(Wide(windowsPath).c_str());
    if (!unix) return "";
    std::string path = unix;
    HeapFree(GetProcessHeap(), 0, unix);
    return path;
}

// openbox's settings: only the click in a window, bound as by default
// (focus and raise), followed by the file that says the click was handled.
std::string OpenboxSettings(const std::string& unixFolder) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<openbox_config xmlns=\"http://openbox.org/3.4/rc\">\n"
           "  <mouse>\n"
           "    <context name=\"Client\">\n"
           "      <mousebind button=\"Left\" action=\"Press\">\n"
           "        <action name=\"Focus\"/>\n"
           "        <action name=\"Raise\"/>\n"
           "        <action name=\"Execute\"><command>/usr/bin/touch " +
           unixFolder +
           "/clicked</command></action>\n"
           "      </mousebind>\n"
           "    </context>\n"
           "  </mouse>\n"
           "</openbox_config>\n";
}

// xdotool with these arguments; true once it is done, and so its input has
// reached the X server.
bool Xdotool(const LinuxPrograms& programs, const std::string& arguments) {
    return programs.Run("/usr/bin/xdotool " + arguments + " && /usr/bin/touch $here/xdotool-done") &&
           programs.TakeFile("xdotool-done", kStepTimeoutMs);
}

}  // namespace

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

LinuxPrograms::LinuxPrograms(const std::string& folder) : folder_(folder), unixFolder_(UnixPath(folder)) {}

bool LinuxPrograms::Run(const std::string& command) const {
    if (unixFolder_.empty()) return false;
    std::wstring line = L"Z:\\bin\\sh -c \"here='" + Wide(unixFolder_) + L"'; " + Wide(command) + L"\"";
    std::vector<wchar_t> buffer(line.begin(), line.end());
    buffer.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    if (process.hThread) CloseHandle(process.hThread);
    if (process.hProcess) CloseHandle(process.hProcess);
    return true;
}

bool LinuxPrograms::Has(const std::string& name) const {
    return GetFileAttributesW(Wide(folder_ + "\\" + name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool LinuxPrograms::WaitForFile(const std::string& name, DWORD timeoutMs) const {
    return WaitUntil(timeoutMs, [&] { return Has(name); });
}

bool LinuxPrograms::TakeFile(const std::string& name, DWORD timeoutMs) const {
    return WaitForFile(name, timeoutMs) && DeleteFileW(Wide(folder_ + "\\" + name).c_str());
}

bool LinuxPrograms::Write(const std::string& name, const std::string& contents) const {
    HANDLE file = CreateFileW(Wide(folder_ + "\\" + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr) &&
                    written == contents.size();
    CloseHandle(file);
    return ok;
}

WindowManager::WindowManager(const LinuxPrograms& programs) : programs_(programs) {
    started_ = programs_.Write("rc.xml", OpenboxSettings(programs_.UnixFolder())) &&
               programs_.Run("/usr/bin/openbox --config-file $here/rc.xml --startup '/usr/bin/touch '$here'/started'; "
                             "/usr/bin/touch $here/ended");
}

WindowManager::~WindowManager() {
    if (!started_ || !programs_.Has("started")) return;
    programs_.Run("/usr/bin/openbox --exit");
    // Left running, it would manage the windows of the tests that follow.
    if (!programs_.WaitForFile("ended", kStepTimeoutMs)) ADD_FAILURE() << "openbox did not end";
}

bool WindowManager::Ready() const { return started_ && programs_.WaitForFile("started", kStartTimeoutMs); }

bool WindowManager::ClickHandled() const { return programs_.TakeFile("clicked", kStepTimeoutMs); }

bool ClickAt(const LinuxPrograms& programs, POINT at) {
    return Xdotool(programs, "mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) + " click 1");
}

bool PressKey(const LinuxPrograms& programs, const std::string& key) { return Xdotool(programs, "key " + key); }

}  // namespace e2e
