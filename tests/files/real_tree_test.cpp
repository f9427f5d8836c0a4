// A whole run over a tree that holds every kind of target a replace must
// keep: plain targets present and absent, targets of modes 0600, 0640, 0644,
// 0660 and 0666, a symbolic link, a file of two names, a case variant, a
// subfolder on another file system, and leftovers of stopped runs. The tree
// is made and checked from the Linux side (real_tree.py, run by ctest before
// and after this program), where modes, links and inodes are plain facts;
// this program runs the copy and checks what each copy did and what the log
// says.
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <string>

#include "CopyCall.h"
#include "RunHelpers.h"
#include "WorkFolder.h"

namespace {

// Wine shows the Linux root as drive Z:.
std::string WindowsPath(std::string path) {
    for (char& c : path)
        if (c == '/') c = '\\';
    return "Z:" + path;
}

struct Way {
    CopyWay way;
    std::uint32_t code;
};

TEST(RealTree, EachTargetIsCopiedTheWayThatKeepsWhatItIs) {
    const std::string root = WindowsPath(QUORVANE_REAL_TREE);
    const std::string d = root + "\\d";
    ASSERT_NE(GetFileAttributesA(d.c_str()), INVALID_FILE_ATTRIBUTES)
        << "no tree at " << d << ": ctest makes it with real_tree.py before this program (fixture real_tree)";
    // The leftovers are hidden, as a run makes its folder, so the listing
    // does not take them for subfolders.
    for (const int number : {1, 2, 3}) {
        const std::string leftover = d + "\\" + kWorkFolderName + std::to_string(number);
        const DWORD attributes = GetFileAttributesA(leftover.c_str());
        ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << leftover;
        EXPECT_NE(attributes & FILE_ATTRIBUTE_HIDDEN, 0u) << leftover;
    }

    const std::map<std::string, Way> expected = {
        {"presente", {CopyWay::kReplaced, 0}}, {"ausente", {CopyWay::kNew, 0}},
        {"m600", {CopyWay::kOtherRights, 0}},  {"m640", {CopyWay::kOtherRights, 0}},
        {"m644", {CopyWay::kReplaced, 0}},     {"m660", {CopyWay::kOtherRights, 0}},
        {"m666", {CopyWay::kOtherRights, 0}},  {"vinculo", {CopyWay::kLink, 0}},
        {"duro", {CopyWay::kHardLinks, 0}},    {"Acta2023", {CopyWay::kReplaced, 0}},
        {"otro", {CopyWay::kNew, 0}},          {"sinacta", {CopyWay::kNotCopied, ERROR_FILE_NOT_FOUND}},
    };

    Win32FileOps fs;
    const std::string start = CurrentDirectory();
    CopyRecorder recorder;
    RecordingWindow window(d, "acta.pdf", &recorder);
    RunCopy(window, fs, &recorder);
    ASSERT_TRUE(fs.EnterFolder(start));

    std::map<std::string, Way> seen;
    for (const CopyCall& copy : recorder.Copies()) {
        const std::string source = WithoutExtendedPrefix(copy.source);
        const std::string prefix = d + "\\";
        const std::string suffix = "\\acta.pdf";
        ASSERT_EQ(source.rfind(prefix, 0), 0u) << source;
        ASSERT_GT(source.size(), prefix.size() + suffix.size()) << source;
        const std::string name = source.substr(prefix.size(), source.size() - prefix.size() - suffix.size());
        SCOPED_TRACE(name);
        EXPECT_EQ(WithoutExtendedPrefix(copy.target), prefix + name + ".pdf");
        EXPECT_TRUE(seen.emplace(name, Way{copy.way, copy.result}).second) << "copied twice";
    }
    for (const auto& [name, way] : expected) {
        SCOPED_TRACE(name);
        const auto at = seen.find(name);
        ASSERT_NE(at, seen.end()) << "no copy";
        EXPECT_EQ(CopyWayOf(at->second.way).name, std::string(CopyWayOf(way.way).name));
        EXPECT_EQ(at->second.code, way.code);
    }
    EXPECT_EQ(seen.size(), expected.size());

    EXPECT_EQ(window.log.size(), expected.size());
    EXPECT_EQ(window.panels[0], expected::Counts(11, 1));
    EXPECT_EQ(window.panels[1], expected::kFinished);
    EXPECT_NE(std::find(window.log.begin(), window.log.end(),
                        expected::ErrorLine(d + "\\sinacta\\acta.pdf", d + "\\sinacta.pdf", expected::kFileNotFound)),
              window.log.end());
    EXPECT_NE(std::find(window.log.begin(), window.log.end(),
                        expected::CopiedLine(d + "\\Acta2023\\acta.pdf", d + "\\Acta2023.pdf")),
              window.log.end());
}

}  // namespace
