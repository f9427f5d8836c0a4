#include "RunHelpers.h"

#include <map>

void CheckNameCase(TempTree& tree, FileOps& fs, const NameCase& row, CopyObserver* recorder) {
    SCOPED_TRACE(row.what);
    tree.Folder(row.folder);
    for (const std::string& folder : row.folders) tree.Folder(row.folder + "\\" + folder);
    for (const std::string& file : row.files) tree.File(row.folder + "\\" + file, Contents(row.folder + file));
    const Snapshot before = tree.Take();

    const std::string l = tree.Path(row.folder);
    RecordingWindow window(row.trailingBackslash ? l + "\\" : l, row.fileName);
    RunCopy(window, fs, recorder);

    std::vector<std::string> expected;
    std::map<std::string, std::string> written;
    int failed = 0;
    for (const Expect& line : row.lines) {
        const std::string source = l + "\\" + line.name + "\\" + row.fileName;
        const std::string target = l + "\\" + line.target;
        if (line.error) {
            expected.push_back(ErrorLine(source, target, line.error));
            ++failed;
            continue;
        }
        expected.push_back(CopiedLine(source, target));
        const std::string from = line.readFrom.empty() ? line.name + "\\" + row.fileName : line.readFrom;
        written[row.folder + "\\" + (line.written.empty() ? line.target : line.written)] = Contents(row.folder + from);
    }
    EXPECT_EQ(window.log, expected);
    EXPECT_EQ(window.panels[0], CountsText(static_cast<int>(expected.size()) - failed, failed));
    EXPECT_EQ(window.panels[1], "Copia finalizada");
    ExpectOnlyWritten(before, tree.Take(), written);
}
