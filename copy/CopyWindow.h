// What the copy run asks of the window: read the two texts, write the log,
// the two status panels and the progress bar. The main window implements it
// with its controls; tests implement it to record what the run does.
#pragma once

#include <string>

// The status bar's panels: the counts of the last finished run, and the
// current action.
inline constexpr int kCountsPanel = 0;
inline constexpr int kActionPanel = 1;
// How many panels the run writes; a window may show more of its own.
inline constexpr int kRunPanels = 2;

// The progress bar's refusal of a maximum below its minimum.
inline constexpr const char* kProgressOutOfRange = "Propiedad TProgressBar fuera de rango";

class CopyWindow {
public:
    virtual ~CopyWindow() = default;

    virtual std::string FolderText() = 0;
    virtual std::string FileNameText() = 0;

    virtual void ClearLog() = 0;
    virtual void AddLogLine(const std::string& line) = 0;

    // kCountsPanel or kActionPanel.
    virtual void SetPanelText(int panel, const std::string& text) = 0;
    virtual void RepaintStatusBar() = 0;

    virtual void SetProgressMin(int value) = 0;
    // Raises EInvalidOperation with kProgressOutOfRange when value is below
    // the minimum; the range then stays as it was.
    virtual void SetProgressMax(int value) = 0;
    virtual void SetProgressPosition(int value) = 0;
    virtual void RepaintProgressBar() = 0;
};
