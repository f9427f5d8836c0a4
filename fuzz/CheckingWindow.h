// The window the run writes to: it keeps what the window would show at the
// end, and checks each call as the progress bar and the status bar would.
#pragma once

#include <string>
#include <vector>

#include "CopyWindow.h"

namespace fuzz {

class CheckingWindow final : public CopyWindow {
public:
    CheckingWindow(std::string folder, std::string fileName);

    std::string FolderText() override;
    std::string FileNameText() override;
    void ClearLog() override;
    void AddLogLine(const std::string& line) override;
    void SetPanelText(int panel, const std::string& text) override;
    void RepaintStatusBar() override;
    void SetProgressMin(int value) override;
    // Like the progress bar: a maximum below the minimum is refused with
    // EInvalidOperation.
    void SetProgressMax(int value) override;
    void SetProgressPosition(int value) override;
    void RepaintProgressBar() override;

    std::vector<std::string> lines;
    std::string panels[kRunPanels];
    int min = 0;
    int max = 100;
    int position = 0;

private:
    std::string folder_;
    std::string fileName_;
};

}  // namespace fuzz
