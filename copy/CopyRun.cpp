#include "CopyRun.h"

#include <cstdint>
#include <string>

#include "CopyWindow.h"
#include "FileOps.h"
#include "Listing.h"
#include "Paths.h"

namespace {

// Error code of the system for a name that cannot be a file name.
constexpr std::uint32_t kInvalidName = 123;

// Whether a listed name would reach beyond its own folder, or match other
// names, as a path: it holds a separator, a drive colon or a wildcard. No
// stored Windows name does; a name converted from one the code page cannot
// hold can ('?'). A trail byte of a double-byte character is no separator.
bool IsPlainName(const std::string& name, const CodePage& codePage) {
    return LastDelimiter(name, "\\/:*?", codePage) == std::string::npos;
}

}  // namespace

void RunCopy(CopyWindow& window, FileOps& fs) {
    window.SetPanelText(1, "Iniciando copia");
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
    std::string source;
    std::string target;
    std::string line;
    for (int i = 0; i < count; ++i) {
        window.SetProgressPosition(i);
        window.RepaintProgressBar();

        const std::string& name = names[static_cast<std::size_t>(i)];
        source.assign(prefix).append(name).append(1, '\\').append(fileName);
        target.assign(prefix).append(name).append(extension);
        window.SetPanelText(1, "Copiando a " + target);
        window.RepaintStatusBar();

        // Such a name touches nothing: its one line tells why.
        const std::uint32_t code = IsPlainName(name, codePage) ? fs.CopyReplacing(source, target) : kInvalidName;
        if (code == 0) {
            line.assign("Copiado: ").append(source).append(" -> ").append(target);
            ++copied;
        } else {
            line.assign("Error: ").append(source).append(" -> ").append(target).append("<--> ");
            line.append(TrimErrorText(fs.ErrorText(code)));
            ++failed;
        }
        window.AddLogLine(line);
    }

    window.SetPanelText(0, "OK: " + std::to_string(copied) + " | E: " + std::to_string(failed));
    window.SetPanelText(1, "Copia finalizada");
    window.RepaintStatusBar();
}
