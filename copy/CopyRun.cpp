#include "CopyRun.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "CopyWindow.h"
#include "FileOps.h"
#include "Listing.h"
#include "Paths.h"
#include "RunTexts.h"
#include "SystemPaths.h"
#include "TargetCopy.h"

namespace {

// A name and an extension that would make the target reach elsewhere than
// directly into the listed folder touch nothing, and nor does a device,
// which would swallow the copy and report success for a file never written.
// The paths the user sees are what the device check reads, since the system
// would read them so; the copy itself is handed the exact paths.
bool MayCopy(FileOps& fs, const std::string& name, const std::string& extension, const std::string& source,
             const std::string& target, const CodePage& codePage) {
    if (!IsPlainName(name, codePage) || !IsPlainName(name + extension, codePage)) return false;
    return !fs.IsDevice(source) && !fs.IsDevice(target);
}

}  // namespace

void RunCopy(CopyWindow& window, FileOps& fs, CopyObserver* observer) {
    window.SetPanelText(kActionPanel, runtext::kStarting);
    window.RepaintStatusBar();
    window.ClearLog();

    // Both asked once: the folder text resolved, so that the lines name the
    // folder that is listed even though the listing moves the current
    // directory; the code page for every text rule of the run.
    const CodePage codePage = fs.LeadBytes();
    const ResolvedFolder folder = ResolveFolderText(window.FolderText(), fs);
    const std::string fileName = window.FileNameText();
    FolderListing listing = ListFolder(folder, codePage, fs);
    const NameList& names = listing.names;
    const int count = static_cast<int>(names.size());

    std::int32_t copied = 0;
    std::int32_t failed = 0;
    window.SetProgressMin(0);
    window.SetProgressMax(count - 1);
    window.SetProgressPosition(0);

    // The lines name the folder as resolved; the system is handed the folder
    // the listing enumerated, with its entries.
    const std::string prefix = FolderPrefix(folder.text, codePage);
    const std::string extension = Extension(fileName, codePage);
    const SystemPaths exact = ResolveSystemPaths(listing.exact, fileName, extension, codePage);
    // Every listed subfolder's source, which no copy may write.
    const RunSources sources{names.size(), [&](std::size_t i) { return SystemSource(exact, names[i]); }};
    TargetCopy copy(fs, listing.exact, std::move(listing.entries), codePage, sources);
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

        std::uint32_t code = code::kInvalidName;
        if (MayCopy(fs, name, exact.extension, source, target, codePage)) {
            const std::string exactSource = SystemSource(exact, name);
            const std::string exactTarget = SystemTarget(exact, name);
            if (observer != nullptr) observer->BeforeCopy(exactSource, exactTarget);
            const CopyOutcome outcome = copy.Copy(exactSource, exactTarget);
            if (observer != nullptr) observer->AfterCopy(exactSource, exactTarget, outcome);
            code = outcome.code;
        }
        if (code == 0) {
            runtext::CopiedLine(line, source, target);
            ++copied;
        } else {
            runtext::ErrorLine(line, source, target, fs.ErrorText(code));
            ++failed;
        }
        window.AddLogLine(line);
    }

    // What a stopped run leaves, the next one removes: no line of its own.
    copy.Finish();
    window.SetPanelText(kCountsPanel, runtext::Counts(copied, failed));
    window.SetPanelText(kActionPanel, runtext::kFinished);
    window.RepaintStatusBar();
}
