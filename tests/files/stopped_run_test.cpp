// A run stopped part-way, in a process of its own (stopped_run_child.cpp)
// terminated while it copies a large file: the old target stays whole; a
// second run removes the first one's leftover before it copies, and stopped
// again leaves the old target whole once more; a third run to its end puts
// the copy in place and leaves nothing of its own.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "BuildPath.h"
#include "FilesTest.h"
#include "WorkFolder.h"

namespace {

// The source: large enough that its copy lasts long enough to be caught.
constexpr std::int64_t kSourceBytes = 400LL * 1024 * 1024;

// The run's folders (and leftovers) in `folder`, by name.
std::vector<std::string> WorkFolders(const std::string& folder) {
    std::vector<std::string> found;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((folder + "\\" + kWorkFolderName + "*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return found;
    do {
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) found.push_back(data.cFileName);
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return found;
}

// The largest temporary in any run folder of `folder`, in bytes; -1 when
// there is none.
std::int64_t LargestTemporary(const std::string& folder) {
    std::int64_t largest = -1;
    for (const std::string& work : WorkFolders(folder)) {
        WIN32_FIND_DATAA data;
        HANDLE find = FindFirstFileA((folder + "\\" + work + "\\*" + kTemporaryExtension).c_str(), &data);
        if (find == INVALID_HANDLE_VALUE) continue;
        do {
            const std::int64_t size = (static_cast<std::int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
            if (size > largest) largest = size;
        } while (FindNextFileA(find, &data));
        FindClose(find);
    }
    return largest;
}

class StoppedRunTest : public FilesTest {
protected:
    PROCESS_INFORMATION Start() {
        std::string command;
        command.append(1, '"')
            .append(WindowsBuildPath(QUORVANE_STOPPED_RUN_CHILD))
            .append("\" \"")
            .append(tree.Path("d"))
            .append("\" acta.pdf");
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
            ADD_FAILURE() << "cannot start " << command << ": " << GetLastError();
        CloseHandle(process.hThread);
        return process;
    }

    // Runs the copy in its own process and terminates it once its temporary
    // has grown past a few MiB but is not whole. True when it was caught so.
    bool RunAndStop() {
        const PROCESS_INFORMATION process = Start();
        if (process.hProcess == nullptr) return false;
        std::int64_t seen = -1;
        const DWORD deadline = GetTickCount() + 60000;
        while (GetTickCount() < deadline && WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) {
            seen = LargestTemporary(tree.Path("d"));
            if (seen > 4 * 1024 * 1024) break;
        }
        DWORD ended = STILL_ACTIVE;
        GetExitCodeProcess(process.hProcess, &ended);
        TerminateProcess(process.hProcess, 9);
        WaitForSingleObject(process.hProcess, INFINITE);
        CloseHandle(process.hProcess);
        const std::int64_t left = LargestTemporary(tree.Path("d"));
        EXPECT_GT(seen, 4 * 1024 * 1024) << "the temporary was never seen growing"
                                         << (ended == STILL_ACTIVE
                                                 ? std::string()
                                                 : "; the run ended by itself with " + std::to_string(ended));
        EXPECT_LT(left, kSourceBytes) << "the copy was whole before the run was stopped";
        return seen > 4 * 1024 * 1024 && left < kSourceBytes;
    }

    DWORD RunToItsEnd() {
        const PROCESS_INFORMATION process = Start();
        if (process.hProcess == nullptr) return 1;
        WaitForSingleObject(process.hProcess, 120000);
        DWORD code = 1;
        GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hProcess);
        return code;
    }

    // The source: zeros but for a head of its own, written sparse.
    void MakeSource(const std::string& relative) {
        tree.File(relative, Contents("nuevo", 64 * 1024));
        HANDLE file = CreateFileA(tree.Path(relative).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        LARGE_INTEGER size;
        size.QuadPart = kSourceBytes;
        EXPECT_TRUE(SetFilePointerEx(file, size, nullptr, FILE_BEGIN) && SetEndOfFile(file));
        CloseHandle(file);
    }

    // The file's size and whether its bytes equal `head` followed by zeros.
    bool HoldsSource(const std::string& relative, const std::string& head) {
        HANDLE file = CreateFileA(tree.Path(relative).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                  nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        std::vector<char> buffer(1 << 20);
        std::int64_t at = 0;
        bool same = true;
        DWORD got = 0;
        while (same && ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) && got > 0) {
            for (DWORD i = 0; i < got && same; ++i) {
                const char expected = at + i < static_cast<std::int64_t>(head.size()) ? head[at + i] : '\0';
                same = buffer[i] == expected;
            }
            at += got;
        }
        CloseHandle(file);
        return same && at == kSourceBytes;
    }
};

TEST_F(StoppedRunTest, TheOldTargetStaysWholeAndTheNextRunsRemoveTheLeftover) {
    const std::string old = Contents("el de antes", 100 * 1024);
    tree.Folder("d");
    tree.Folder("d\\grande");
    MakeSource("d\\grande\\acta.pdf");
    tree.File("d\\grande.pdf", old);
    const std::string d = tree.Path("d");

    // Stopped once: the old target is whole, and the run's folder stays
    // behind with the piece of its temporary.
    ASSERT_TRUE(RunAndStop());
    EXPECT_EQ(tree.Read("d\\grande.pdf"), old);
    const std::vector<std::string> first = WorkFolders(d);
    ASSERT_EQ(first.size(), 1u) << "the stopped run left no folder of its own";
    EXPECT_NE(GetFileAttributesA((d + "\\" + first[0]).c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);

    // Stopped again: the leftover of the first run was removed before the
    // second copied, so one folder stays, and the old target is whole.
    ASSERT_TRUE(RunAndStop());
    EXPECT_EQ(tree.Read("d\\grande.pdf"), old);
    EXPECT_EQ(WorkFolders(d).size(), 1u) << "the first run's leftover stayed beside the second's";

    // To its end: the copy in place, and nothing of the runs left.
    EXPECT_EQ(RunToItsEnd(), 0u);
    EXPECT_TRUE(HoldsSource("d\\grande.pdf", Contents("nuevo", 64 * 1024)));
    EXPECT_TRUE(WorkFolders(d).empty()) << "a run folder stayed after a whole run";
    WIN32_FIND_DATAA data;
    std::vector<std::string> entries;
    HANDLE find = FindFirstFileA((d + "\\*").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    do {
        const std::string name = data.cFileName;
        if (name != "." && name != "..") entries.push_back(name);
    } while (FindNextFileA(find, &data));
    FindClose(find);
    EXPECT_EQ(entries, (std::vector<std::string>{"grande", "grande.pdf"}));
    EXPECT_TRUE(HoldsSource("d\\grande\\acta.pdf", Contents("nuevo", 64 * 1024))) << "the source changed";
}

}  // namespace
