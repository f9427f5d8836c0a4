// A source that a Linux program cuts short while the run copies it, as a
// program outside Wine may, whatever the share mode of the copy: the run
// sees it in the size and last-write time of the source against its copy's,
// copies it again once, and keeps the old target if it changes again.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "CopyCall.h"
#include "ExpectedTexts.h"
#include "FilesTest.h"
#include "ForwardingFileOps.h"
#include "RecordingWindow.h"
#include "TestEnvironment.h"
#include "TargetCopy.h"
#include "CopyRun.h"

namespace {

class SourceRewritten : public FilesTest {};

// The run's file operations, with the source cut short from Linux right
// after each of the first `cuts` copies to a temporary took its bytes.
class CuttingFileOps final : public ForwardingFileOps {
public:
    CuttingFileOps(FileOps& inner, TempTree& tree, std::string source, int cuts)
        : ForwardingFileOps(inner), tree_(tree), source_(std::move(source)), cuts_(cuts) {}
    std::uint32_t CopyToNewFile(const std::string& source, const std::string& target) override {
        const std::uint32_t copied = ForwardingFileOps::CopyToNewFile(source, target);
        if (copied == 0 && cuts_ > 0) {
            const std::uint64_t size = 3 + static_cast<std::uint64_t>(cuts_--);
            const bool cut = tree_.RunLinux("truncate", "-s " + std::to_string(size), source_, [&] {
                WIN32_FILE_ATTRIBUTE_DATA data;
                return GetFileAttributesExA(tree_.Path(source_).c_str(), GetFileExInfoStandard, &data) &&
                       data.nFileSizeLow == size && data.nFileSizeHigh == 0;
            });
            EXPECT_TRUE(cut) << "the source cut short from Linux";
        }
        return copied;
    }

private:
    TempTree& tree_;
    std::string source_;
    int cuts_;
};

TEST_F(SourceRewritten, ASourceCutWhileItIsCopiedIsCopiedAgainOnceElseTheTargetStays) {
    ASSERT_TRUE(UnderWine()) << "a program outside Wine writes the source";
    const struct {
        const char* what;
        int cuts;
        const char* way;
        bool copied;
        std::string target;  // after the run
    } rows[] = {
        {"cut once: copied again, the target holds the source as it is now", 1, "replaced", true, "nnnn"},
        {"cut twice: the old target stays", 2, "source rewritten", false, "vieja"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        std::string listed = "d";
        listed += std::to_string(row.cuts);
        const std::string source = listed + "\\2023\\acta.pdf";
        tree.Folder(listed);
        tree.Folder(listed + "\\2023");
        std::string bytes(std::size_t{1} << 20, 'n');
        bytes.append("nueva");
        tree.File(source, bytes);
        tree.File(listed + "\\2023.pdf", "vieja");
        CuttingFileOps cutting(fs, tree, source, row.cuts);
        CopyRecorder recorder;
        RecordingWindow window(tree.Path(listed), "acta.pdf", &recorder);
        RunCopy(window, cutting, &recorder);
        ASSERT_EQ(recorder.Copies().size(), 1u);
        EXPECT_EQ(CopyWayOf(recorder.Copies().front().way).name, std::string(row.way));
        EXPECT_EQ(window.panels[kCountsPanel], expected::Counts(row.copied ? 1 : 0, row.copied ? 0 : 1));
        EXPECT_EQ(tree.Read(listed + "\\2023.pdf"), std::optional<std::string>(row.target));
    }
}

}  // namespace
