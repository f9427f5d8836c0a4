#include "RunHelpers.h"

#include <algorithm>
#include <map>

void ExpectFinishedRun(const RecordingWindow& window, const std::vector<std::string>& lines, const Snapshot& before,
                       const Snapshot& after, const std::map<std::string, std::string>& written) {
    EXPECT_EQ(window.log, lines);
    const auto copied = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind(expected::kCopiedPrefix, 0) == 0;
    });
    const int failed = static_cast<int>(lines.size()) - static_cast<int>(copied);
    EXPECT_EQ(window.panels[0], expected::Counts(static_cast<int>(copied), failed));
    EXPECT_EQ(window.panels[1], expected::kFinished);
    ExpectOnlyWritten(before, after, written);
}

void CheckNameCase(TempTree& tree, FileOps& fs, const NameCase& row, CopyObserver* recorder) {
    SCOPED_TRACE(row.what);
    tree.Folder(row.folder);
    for (const std::string& folder : row.folders) tree.Folder(row.folder + "\\" + folder);
    for (const std::string& file : row.files) tree.File(row.folder + "\\" + file, Contents(row.folder + file));
    const Snapshot before = tree.Take();

    const std::string l = tree.Path(row.folder);
    RecordingWindow window(row.trailingBackslash ? l + "\\" : l, row.fileName);
    RunCopy(window, fs, recorder);

    std::vector<std::string> lines;
    std::map<std::string, std::string> written;
    for (const Expect& line : row.lines) {
        const std::string source = l + "\\" + line.name + "\\" + row.fileName;
        const std::string target = l + "\\" + line.target;
        if (line.error) {
            lines.push_back(expected::ErrorLine(source, target, line.error));
            continue;
        }
        lines.push_back(expected::CopiedLine(source, target));
        const std::string from = line.readFrom.empty() ? line.name + "\\" + row.fileName : line.readFrom;
        written[row.folder + "\\" + (line.written.empty() ? line.target : line.written)] = Contents(row.folder + from);
    }
    ExpectFinishedRun(window, lines, before, tree.Take(), written);
}
