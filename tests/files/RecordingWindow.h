// A copy window that records every call of the run, in order, and keeps the
// state a real window would show. Its progress bar refuses a maximum below
// its minimum as the real one does.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "copy/CopyWindow.h"
#include "rtl/Exceptions.h"

class RecordingWindow final : public CopyWindow {
public:
    RecordingWindow(std::string folder, std::string fileName)
        : folder_(std::move(folder)), fileName_(std::move(fileName)) {}

    std::string FolderText() override { return folder_; }
    std::string FileNameText() override { return fileName_; }

    void ClearLog() override {
        events.push_back("clear log");
        log.clear();
    }
    void AddLogLine(const std::string& line) override {
        events.push_back("line " + line);
        log.push_back(line);
    }
    void SetPanelText(int panel, const std::string& text) override {
        events.push_back("panel " + std::to_string(panel) + " " + text);
        panels[panel == 0 ? 0 : 1] = text;
        if (onPanelText) onPanelText(panel, text);
    }
    void RepaintStatusBar() override { events.push_back("paint status"); }
    void SetProgressMin(int value) override {
        events.push_back("min " + std::to_string(value));
        min = value;
    }
    void SetProgressMax(int value) override {
        events.push_back("max " + std::to_string(value));
        if (value < min) throw EInvalidOperation("Propiedad TProgressBar fuera de rango");
        max = value;
    }
    void SetProgressPosition(int value) override {
        events.push_back("position " + std::to_string(value));
        position = value;
    }
    void RepaintProgressBar() override { events.push_back("paint progress"); }

    std::vector<std::string> events;
    std::vector<std::string> log;
    std::string panels[2];
    int min = 0;
    int max = 100;
    int position = 0;
    // Called after each change of a panel text, to act while the run goes on.
    std::function<void(int, const std::string&)> onPanelText;

private:
    std::string folder_;
    std::string fileName_;
};
