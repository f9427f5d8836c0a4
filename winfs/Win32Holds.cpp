// Win32FileOps: files held open against other programs, their marks, and
// the wait for another program's lock.
#include "Win32FileOps.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <memory>

#include "Win32Calls.h"

namespace {

class Win32Hold final : public FileHold {
public:
    explicit Win32Hold(HANDLE handle) : handle_(handle) {}
    ~Win32Hold() override { CloseHandle(handle_); }
    Win32Hold(const Win32Hold&) = delete;
    Win32Hold& operator=(const Win32Hold&) = delete;

private:
    HANDLE handle_;
};

constexpr std::size_t kMostMarkBytes = 512;

}  // namespace

std::unique_ptr<FileHold> Win32FileOps::HoldFile(const std::string& path, const std::string& mark, bool makeNew,
                                                 std::uint32_t& code) {
    std::wstring wide;
    if (!WidePath(path, wide)) {
        code = ERROR_INVALID_NAME;
        return nullptr;
    }
    // Open for writing and shared for reading only, so that no one removes,
    // renames or writes it, and a reading that shares no writing is refused.
    // A file made here may be removed through this handle alone.
    const HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE | (makeNew ? DELETE : 0),
                                    FILE_SHARE_READ, nullptr, makeNew ? CREATE_NEW : OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (makeNew) paths_.Made(path);
    if (file == INVALID_HANDLE_VALUE) {
        code = LastFailure();
        return nullptr;
    }
    std::string bytes;
    DWORD written = 0;
    const bool marked = makeNew ? WriteFile(file, mark.data(), static_cast<DWORD>(mark.size()), &written, nullptr) &&
                                      written == mark.size()
                                : ReadStart(file, mark.size() + 1, bytes) && bytes == mark;
    if (!marked) {
        code = makeNew ? LastFailure() : static_cast<std::uint32_t>(ERROR_INVALID_DATA);
        // A file made here without its whole mark is no one's: removed,
        // through the handle that made it.
        if (makeNew) RemoveOpen(file);
        CloseHandle(file);
        return nullptr;
    }
    code = 0;
    return std::make_unique<Win32Hold>(file);
}

std::uint32_t Win32FileOps::ReadMark(const std::string& path, std::string& bytes) {
    std::wstring wide;
    if (!WidePath(path, wide)) return ERROR_INVALID_NAME;
    const HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return LastFailure();
    const bool read = ReadStart(file, kMostMarkBytes, bytes);
    const std::uint32_t code = read ? 0 : LastFailure();
    CloseHandle(file);
    return code;
}

void Win32FileOps::Wait(std::uint32_t milliseconds) { Sleep(milliseconds); }
