// The run's own folder where the file system is not the ordinary one: the
// test command prepares, as root, a ramfs (no extended attributes, so no
// hidden bit) and a folder that takes new entries but no removal (Linux's
// append-only bit) below QUORVANE_RUN_FOLDERS, for this program alone. Also
// a link to a file not made yet, which Wine does not list.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <optional>
#include <vector>

#include "CopyRun.h"
#include "Paths.h"
#include "RecordingWindow.h"
#include "RunHelpers.h"
#include "TargetCopy.h"
#include "TempTree.h"
#include "Win32FileOps.h"
#include "WorkFolder.h"

namespace {

// Wine shows the Linux root as drive Z:.
std::string Prepared(const char* name) {
    std::string path = std::string("Z:") + QUORVANE_RUN_FOLDERS + "/" + name;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

::testing::AssertionResult IsPrepared(const std::string& folder) {
    const DWORD attributes = GetFileAttributesA(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "\n\n*** NO FOLDER PREPARED AT " << folder << " ***\n"
           << "scripts/test.sh prepares it when it runs as root; this test does not pass without it.\n";
}

// The entries of a folder by name, with the bytes of each file.
std::map<std::string, std::string> Entries(const TempTree& tree, const std::string& relative) {
    std::map<std::string, std::string> entries;
    for (const auto& [path, bytes] : tree.Take()) {
        if (path.compare(0, relative.size() + 1, relative + "\\") != 0) continue;
        const std::string name = path.substr(relative.size() + 1);
        if (name.find('\\') == std::string::npos) entries[name] = bytes.value_or("<folder>");
    }
    return entries;
}

std::string RunName(int number) { return kWorkFolderName + std::to_string(number); }

class RunFolders : public FilesTest {};

// On a file system that keeps no hidden bit another run's folder is listed
// as an ordinary folder: a second run started while the first one copies
// must neither copy from it nor touch it, and a stopped run's folder there
// is no subfolder either, and goes.
TEST_F(RunFolders, WhereNoHiddenBitIsKeptARunsFolderIsNoSubfolderOfAnotherRun) {
    const std::string ramfs = Prepared("ramfs");
    ASSERT_TRUE(IsPrepared(ramfs));
    TempTree t(ramfs);
    for (const std::string& folder : std::vector<std::string>{"d", "d\\a", "d\\b", "d\\" + RunName(3)})
        t.Folder(folder);
    t.File("d\\a\\acta.pdf", "pdf a");
    t.File("d\\b\\acta.pdf", "pdf b");
    t.File("d\\" + RunName(3) + "\\7.tmp", "fragmento");
    t.File("d\\" + RunName(3) + "\\" + kHoldName, kHoldMark);
    const std::string folder = t.Path("d");

    RecordingWindow second(folder, "acta.pdf");
    struct SecondRun final : CopyObserver {
        RecordingWindow& window;
        bool started = false;
        std::map<std::string, std::string> during;
        const TempTree& tree;
        SecondRun(RecordingWindow& w, const TempTree& t) : window(w), tree(t) {}
        void BeforeCopy(const std::string&, const std::string&) override {}
        void AfterCopy(const std::string&, const std::string&, const CopyOutcome&) override {
            if (started) return;
            started = true;
            during = Entries(tree, "d");
            Win32FileOps other;
            RunCopy(window, other);
        }
    } observer(second, t);
    RecordingWindow first(folder, "acta.pdf");
    RunCopy(first, fs, &observer);

    ASSERT_TRUE(observer.started);
    EXPECT_EQ(observer.during.count(RunName(1)), 1u) << "the first run's folder, visible";
    EXPECT_EQ(observer.during.count(RunName(3)), 0u) << "the stopped run's folder is gone";
    const std::vector<std::string> lines = {expected::CopiedLine(folder + "\\a\\acta.pdf", folder + "\\a.pdf"),
                                            expected::CopiedLine(folder + "\\b\\acta.pdf", folder + "\\b.pdf")};
    EXPECT_EQ(first.log, lines);
    EXPECT_EQ(second.log, lines) << "the second run lists no run's folder";
    EXPECT_EQ(Entries(t, "d"), (std::map<std::string, std::string>{
                                   {"a", "<folder>"}, {"b", "<folder>"}, {"a.pdf", "pdf a"}, {"b.pdf", "pdf b"}}));
}

// A folder that takes new entries but no removal: every copy reaches its
// target by the system's copy, and two runs in a row leave one folder of
// their own, holding nothing but its mark.
TEST_F(RunFolders, AFolderThatTakesNoRemovalGetsEveryCopyAndOneFolderOfTheRuns) {
    const std::string appendOnly = Prepared("append-only");
    ASSERT_TRUE(IsPrepared(appendOnly));
    const std::string folder = appendOnly;
    // The folder itself takes no removal: what the test makes in it stays
    // there until the test command clears it.
    TempTree sources;
    const std::string unique = std::to_string(GetCurrentProcessId());
    const std::string a = "a" + unique;
    const std::string b = "b" + unique;
    ASSERT_TRUE(CreateDirectoryA((folder + "\\" + a).c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((folder + "\\" + b).c_str(), nullptr));
    for (const std::string& name : {a, b}) {
        HANDLE file = CreateFileA((folder + "\\" + name + "\\acta.pdf").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        const std::string bytes = "pdf " + name;
        DWORD written = 0;
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(file);
    }
    HANDLE old = CreateFileA((folder + "\\" + a + ".pdf").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(old, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(old, "vieja", 5, &written, nullptr);
    CloseHandle(old);

    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        CopyRecorder recorder;
        RecordingWindow window(folder, "acta.pdf", &recorder);
        RunCopy(window, fs, &recorder);
        EXPECT_EQ(window.panels[0], expected::Counts(2, 0));
        for (const CopyCall& copy : recorder.Copies()) {
            EXPECT_EQ(CopyWayOf(copy.way).name, std::string(CopyWayOf(CopyWay::kNoRemoval).name)) << copy.target;
        }
        std::vector<std::string> runFolders;
        std::vector<std::string> probes;
        WIN32_FIND_DATAA data;
        HANDLE find = FindFirstFileA((folder + "\\" + kWorkFolderName + "*").c_str(), &data);
        if (find != INVALID_HANDLE_VALUE) {
            do
                ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? runFolders : probes)
                    .push_back(data.cFileName);
            while (FindNextFileA(find, &data));
            FindClose(find);
        }
        ASSERT_EQ(runFolders.size(), 1u) << "one folder of the runs";
        // The probe made beside the first run's folder, whose removal the
        // folder refused, stays with the mark; the next run makes no other.
        ASSERT_EQ(probes.size(), 1u) << "one probe beside it";
        EXPECT_TRUE(IsProbeName(probes.front())) << probes.front();
        std::string mark;
        EXPECT_EQ(fs.ReadMark(folder + "\\" + probes.front(), mark), 0u);
        EXPECT_EQ(mark, kHoldMark);
        std::vector<std::string> inside;
        find = FindFirstFileA((folder + "\\" + runFolders.front() + "\\*").c_str(), &data);
        if (find != INVALID_HANDLE_VALUE) {
            do inside.push_back(data.cFileName);
            while (FindNextFileA(find, &data));
            FindClose(find);
        }
        std::sort(inside.begin(), inside.end());
        EXPECT_EQ(inside, (std::vector<std::string>{".", "..", kHoldName})) << "no temporary";
    }
    for (const std::string& name : {a, b}) {
        HANDLE file = CreateFileA((folder + "\\" + name + ".pdf").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << name;
        char buffer[64];
        DWORD read = 0;
        ReadFile(file, buffer, sizeof buffer, &read, nullptr);
        CloseHandle(file);
        EXPECT_EQ(std::string(buffer, read), "pdf " + name);
    }
}

// The last-write times of a folder and of each entry in it, as its listing
// shows them.
std::map<std::string, std::uint64_t> Times(const std::string& folder) {
    std::map<std::string, std::uint64_t> times;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(folder.c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        times["."] = (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                     data.ftLastWriteTime.dwLowDateTime;
        FindClose(find);
    }
    find = FindFirstFileA((folder + "\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return times;
    do {
        if (std::string(data.cFileName) == "." || std::string(data.cFileName) == "..") continue;
        times[data.cFileName] = (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                                data.ftLastWriteTime.dwLowDateTime;
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return times;
}

// A last-write time long past (1 January 2001), which a write now would not
// keep, however coarse the file system's times.
constexpr std::uint64_t kLongAgo = 126227808000000000ull;

// Gives `path`, a file or a folder, the last-write time kLongAgo.
bool SetLongAgo(const std::string& path) {
    HANDLE handle = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    FILETIME time;
    time.dwLowDateTime = static_cast<DWORD>(kLongAgo & 0xFFFFFFFFu);
    time.dwHighDateTime = static_cast<DWORD>(kLongAgo >> 32);
    const bool set = SetFileTime(handle, nullptr, nullptr, &time) != FALSE;
    CloseHandle(handle);
    return set;
}

// A user's folder of the run's folder's name, holding files named like a
// temporary and like the hold file: a subfolder like any other, copied from,
// its bytes and dates kept, also when the file name names such a file.
TEST_F(RunFolders, AUsersFolderNamedLikeTheRunsKeepsEveryByteAndDate) {
    const std::string user = "d\\" + RunName(1);
    tree.Folder("d");
    tree.Folder(user);
    tree.File(user + "\\1.tmp", "mio 1");
    tree.File(user + "\\" + kHoldName, "mio en uso");
    tree.File(user + "\\" + kOldHoldName, "mio en uso viejo");
    // The files first: a file made or changed in the folder would give it a
    // time of now again.
    for (const std::string& entry : {user + "\\1.tmp", user + "\\" + kHoldName, user + "\\" + kOldHoldName, user})
        ASSERT_TRUE(SetLongAgo(tree.Path(entry))) << entry;
    const std::map<std::string, std::uint64_t> before = {
        {".", kLongAgo}, {"1.tmp", kLongAgo}, {kHoldName, kLongAgo}, {kOldHoldName, kLongAgo}};
    ASSERT_EQ(Times(tree.Path(user)), before) << "the times set";
    // Each ".tmp" file goes to the one target beside the folder, of a
    // probe's name but without the mark: "en uso.tmp" first, then "1.tmp".
    const struct {
        const char* fileName;
        int copied;  // "en uso" has no extension: its target is the folder itself, never replaced
    } rows[] = {{kHoldName, 1}, {"1.tmp", 1}, {kOldHoldName, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fileName);
        RecordingWindow window(tree.Path("d"), row.fileName);
        RunCopy(window, fs);
        EXPECT_EQ(window.panels[0], expected::Counts(row.copied, 1 - row.copied));
        EXPECT_EQ(tree.Read(user + "\\1.tmp"), std::optional<std::string>("mio 1"));
        EXPECT_EQ(tree.Read(user + "\\" + kHoldName), std::optional<std::string>("mio en uso"));
        EXPECT_EQ(tree.Read(user + "\\" + kOldHoldName), std::optional<std::string>("mio en uso viejo"));
        EXPECT_EQ(Times(tree.Path(user)), before) << "the folder and its files are not written";
    }
    EXPECT_EQ(tree.Read("d\\" + RunName(1) + ".tmp"), std::optional<std::string>("mio 1"));
}

// The names of the entries of a folder, without the dot entries, sorted.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = data.cFileName;
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(find, &data));
    FindClose(find);
    std::sort(names.begin(), names.end());
    return names;
}

// The run holds its folder by "en uso.tmp", a name sync clients skip, and
// removes what earlier runs left that it proves its own: a stopped run's
// folder of an earlier version, held by "en uso", and a probe beside a
// run's folder, holding the mark; a user's file of a probe's name that
// holds anything else stays.
TEST_F(RunFolders, TheRunHoldsEnUsoTmpAndRemovesWhatEarlierRunsLeft) {
    tree.Folder("d");
    tree.Folder("d\\a");
    tree.File("d\\a\\acta.pdf", "pdf a");
    tree.Folder("d\\" + RunName(1));
    tree.SetAttributes("d\\" + RunName(1), FILE_ATTRIBUTE_HIDDEN);
    tree.File("d\\" + RunName(1) + "\\3.tmp", "fragmento");
    tree.File("d\\" + RunName(1) + "\\" + kOldHoldName, kHoldMark);
    tree.File("d\\" + RunName(2) + kTemporaryExtension, kHoldMark);
    tree.File("d\\" + RunName(3) + kTemporaryExtension, "mio");

    struct During final : CopyObserver {
        std::string folder;
        std::vector<std::string> inside;
        std::uint32_t read = 0;
        std::vector<std::string> beside;
        FileOps& fs;
        During(std::string f, FileOps& files) : folder(std::move(f)), fs(files) {}
        void BeforeCopy(const std::string&, const std::string&) override {}
        void AfterCopy(const std::string&, const std::string&, const CopyOutcome&) override {
            inside = Names(folder + "\\" + RunName(1));
            std::string bytes;
            read = fs.ReadMark(folder + "\\" + RunName(1) + "\\" + kHoldName, bytes);
            beside = Names(folder);
        }
    } during(tree.Path("d"), fs);
    RecordingWindow window(tree.Path("d"), "acta.pdf");
    RunCopy(window, fs, &during);

    EXPECT_EQ(window.panels[0], expected::Counts(1, 0));
    EXPECT_EQ(during.inside, std::vector<std::string>{kHoldName}) << "the run's folder holds its hold file alone";
    EXPECT_EQ(during.read, static_cast<std::uint32_t>(ERROR_SHARING_VIOLATION)) << "held while the run lasts";
    EXPECT_EQ(during.beside, (std::vector<std::string>{RunName(1), RunName(3) + kTemporaryExtension, "a", "a.pdf"}))
        << "no probe stays, and the earlier version's folder went before the run made its own";
    EXPECT_EQ(Names(tree.Path("d")), (std::vector<std::string>{RunName(3) + kTemporaryExtension, "a", "a.pdf"}));
    EXPECT_EQ(tree.Read("d\\" + RunName(3) + kTemporaryExtension), std::optional<std::string>("mio"));
}

// Wine lists no symbolic link that leads to a file not made yet; a rename
// onto its name would replace the link. The link stays, and the file it
// leads to gets the copy, as the system's own copy through a link makes it.
TEST_F(RunFolders, ALinkToAFileNotMadeYetStaysALinkAndItsFileGetsTheCopy) {
    tree.Folder("d");
    tree.Folder("d\\2023");
    tree.File("d\\2023\\acta.pdf", "pdf 2023");
    // The link is made to a file that Wine then shows through it, and the
    // file goes afterwards: a wait that makes nothing, so that no file of
    // its own can take the name before the link does.
    tree.Folder("fuera");
    tree.File("fuera\\falta.pdf", "");
    const std::string link = tree.Path("d\\2023.pdf");
    ASSERT_TRUE(tree.RunLinux("ln", "-s ../fuera/falta.pdf", "d\\2023.pdf",
                              [&] { return GetFileAttributesA(link.c_str()) != INVALID_FILE_ATTRIBUTES; }));
    ASSERT_TRUE(DeleteFileA(tree.Path("fuera\\falta.pdf").c_str()));
    ASSERT_EQ(GetFileAttributesA(link.c_str()), INVALID_FILE_ATTRIBUTES) << "the link leads to no file";
    CopyRecorder recorder;
    RecordingWindow window(tree.Path("d"), "acta.pdf", &recorder);
    RunCopy(window, fs, &recorder);

    ASSERT_EQ(recorder.Copies().size(), 1u);
    EXPECT_EQ(CopyWayOf(recorder.Copies().front().way).name, std::string(CopyWayOf(CopyWay::kLinkToNothing).name));
    EXPECT_EQ(window.panels[0], expected::Counts(1, 0));
    EXPECT_EQ(tree.Read("fuera\\falta.pdf"), std::optional<std::string>("pdf 2023"));
    EXPECT_EQ(tree.Read("d\\2023.pdf"), std::optional<std::string>("pdf 2023")) << "read through the link";
    // Still a link: the name leads to the file elsewhere.
    FileIdentity identity;
    ASSERT_TRUE(fs.Identify(ExtendedLength(tree.Path("d\\2023.pdf")), identity));
    const std::string leadsTo = "\\fuera\\falta.pdf";
    ASSERT_GE(identity.finalPath.size(), leadsTo.size());
    EXPECT_EQ(identity.finalPath.substr(identity.finalPath.size() - leadsTo.size()), leadsTo);
}

}  // namespace
