// A CopyWindow that keeps the state the main window would show and records
// every call the copy run makes, in order, as one line of text each. When it
// is given a record of copies (a CopyRecorder's), the copies made between
// two calls are recorded among them, so that a trace shows when each copy
// happened.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "CopyCall.h"
#include "CopyWindow.h"

class RecordingWindow final : public CopyWindow {
public:
    RecordingWindow(std::string folder, std::string fileName, const std::vector<CopyCall>* copies = nullptr);
    RecordingWindow(std::string folder, std::string fileName, const CopyRecorder* recorder);

    // What the two fields hold.
    std::string folder;
    std::string fileName;

    // What the window shows; a new window shows the range 0 to 100 at 0.
    std::vector<std::string> log;
    std::string panels[kRunPanels];
    int min = 0;
    int max = 100;
    int position = 0;

    // One line per call: "panel 1: text", "repaint status", "clear log",
    // "log: line", "min 0", "max 4", "max -1 refused", "position 2",
    // "repaint progress", and "copy SOURCE -> TARGET = code".
    std::vector<std::string> calls;

    // Called after each change of a panel text, to act while the run goes on.
    std::function<void(int panel, const std::string& text)> onPanelText;

    std::string FolderText() override;
    std::string FileNameText() override;
    void ClearLog() override;
    void AddLogLine(const std::string& line) override;
    void SetPanelText(int panel, const std::string& text) override;
    void RepaintStatusBar() override;
    // Like the progress bar: a range whose maximum lies below its minimum is
    // refused with EInvalidOperation and the range stays as it was.
    void SetProgressMin(int value) override;
    void SetProgressMax(int value) override;
    void SetProgressPosition(int value) override;
    void RepaintProgressBar() override;

private:
    void Record(const std::string& call);

    const std::vector<CopyCall>* copies_;
    std::size_t copiesSeen_ = 0;
};
