#include "CopyRun.h"

#include <cstdint>
#include <string>

#include "CopyWindow.h"
#include "FileOps.h"
#include "Listing.h"
#include "Paths.h"
#include "RunTexts.h"
#include "SystemPaths.h"

namespace {

// The code of one copy. The paths the user sees are what the device check
// reads, since the system would read them so; the copy itself is handed the
// exact paths.
std::uint32_t CopyOne(FileOps& fs, const SystemPaths& exact, const std::string& name, const std::string& source,
                      const std::string& target, const CodePage& codePage) {
    // Every target lies directly in the listed folder: a name and an
    // extension that would make it reach elsewhere touch nothing.
    if (!IsPlainName(name, codePage) || !IsPlainName(name + exact.extension, codePage)) return code::kInvalidName;
    // A device would swallow the copy and report success for a file that
    // was never written.
    if (fs.IsDevice(source) || fs.IsDevice(target)) return code::kInvalidName;
    return fs.CopyKeepingTarget(SystemSource(exact, name), SystemTarget(exact, name), SystemTemporary(exact, name));
}

}  // namespace

void RunCopy(CopyWindow& window, FileOps& fs) {
    window.SetPanelText(kActionPanel, runtext::kStarting);
    window.RepaintStatusBar();
    window.ClearLog();

    // Both asked once: the folder text resolved, so that the copies happen in
    // the folder that is listed even though the listing moves the current
    // directory; the code page for every text rule of the run.
    const CodePage codePage = fs.LeadBytes();
    const ResolvedFolder folder = ResolveFolderText(window.FolderText(), fs);
    const std::string fileName = window.FileNameText();
    const NameList names = ListSubfolders(folder, codePage, fs);
    const int count = static_cast<int>(names.size());

    std::int32_t copied = 0;
    std::int32_t failed = 0;
    window.SetProgressMin(0);
    window.SetProgressMax(count - 1);
    window.SetProgressPosition(0);

    const std::string prefix = FolderPrefix(folder.text, codePage);
    const std::string extension = Extension(fileName, codePage);
    const SystemPaths exact = ResolveSystemPaths(prefix, fileName, extension, codePage, fs);
    std::string source;
    std::string target;
    std::string line;
    for (int i = 0; i < count; ++i) {
        window.SetProgressPosition(i);
        window.RepaintProgressBar();

        const std::string& name = names[static_cast<std::size_t>(i)];
        source.assign(prefix).append(name).append(1, '\\').append(fileName);
        target.assign(prefix).append(name).append(extension);
        window.SetPanelText(kActionPanel, runtext::kCopyingTo + target);
        window.RepaintStatusBar();

        const std::uint32_t code = CopyOne(fs, exact, name, source, target, codePage);
        if (code == 0) {
            runtext::CopiedLine(line, source, target);
            ++copied;
        } else {
            runtext::ErrorLine(line, source, target, fs.ErrorText(code));
            ++failed;
        }
        window.AddLogLine(line);
    }

    window.SetPanelText(kCountsPanel, runtext::Counts(copied, failed));
    window.SetPanelText(kActionPanel, runtext::kFinished);
    window.RepaintStatusBar();
}
