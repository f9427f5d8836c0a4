// What the copy run asks of the window: read the two texts, write the log,
// the two status panels and the progress bar. The main window implements it
// with its controls; tests implement it to record what the run does.
#pragma once

#include <string>

class CopyWindow {
public:
    virtual ~CopyWindow() = default;

    virtual std::string FolderText() = 0;
    virtual std::string FileNameText() = 0;

    virtual void ClearLog() = 0;
    virtual void AddLogLine(const std::string& line) = 0;

    // panel 0: the counts of the last run; panel 1: the current action.
    virtual void SetPanelText(int panel, const std::string& text) = 0;
    virtual void RepaintStatusBar() = 0;

    virtual void SetProgressMin(int value) = 0;
    // Raises EInvalidOperation when value is below the minimum; the range
    // then stays as it was.
    virtual void SetProgressMax(int value) = 0;
    virtual void SetProgressPosition(int value) = 0;
    virtual void RepaintProgressBar() = 0;
};
