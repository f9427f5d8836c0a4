#include "CopyRun.h"

#include <cstdint>
#include <string>

#include "CopyWindow.h"
#include "FileOps.h"
#include "Listing.h"
#include "Paths.h"

void RunCopy(CopyWindow& window, FileOps& fs) {
    window.SetPanelText(1, "Iniciando copia");
    window.RepaintStatusBar();
    window.ClearLog();

    // Resolved once, so that the copies happen in the folder that is listed
    // even though the listing moves the current directory.
    const std::string folder = ResolveFolderText(window.FolderText(), fs);
    const std::string fileName = window.FileNameText();
    const NameList names = ObtenerSubcarpetas(folder, fs);
    const int count = static_cast<int>(names.size());

    std::int32_t copied = 0;
    std::int32_t failed = 0;
    window.SetProgressMin(0);
    window.SetProgressMax(count - 1);
    window.SetProgressPosition(0);

    const std::string prefix = FolderPrefix(folder, fs);
    const std::string extension = Extension(fileName, fs);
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

        const std::uint32_t code = fs.CopyReplacing(source, target);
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
