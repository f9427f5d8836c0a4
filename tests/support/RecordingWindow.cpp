#include "RecordingWindow.h"

#include <stdexcept>
#include <utility>

#include "Exceptions.h"

RecordingWindow::RecordingWindow(std::string folderText, std::string fileNameText, const std::vector<CopyCall>* copies)
    : folder(std::move(folderText)), fileName(std::move(fileNameText)), copies_(copies) {
    if (copies_ != nullptr) copiesSeen_ = copies_->size();
}

RecordingWindow::RecordingWindow(std::string folderText, std::string fileNameText, const CopyRecorder* recorder)
    : RecordingWindow(std::move(folderText), std::move(fileNameText),
                      recorder != nullptr ? &recorder->Copies() : nullptr) {}

void RecordingWindow::Record(const std::string& call) {
    if (copies_ != nullptr) {
        for (; copiesSeen_ < copies_->size(); ++copiesSeen_) {
            const CopyCall& copy = (*copies_)[copiesSeen_];
            calls.push_back("copy " + WithoutExtendedPrefix(copy.source) + " -> " + WithoutExtendedPrefix(copy.target) +
                            " = " + std::to_string(copy.result));
        }
    }
    calls.push_back(call);
}

std::string RecordingWindow::FolderText() { return folder; }

std::string RecordingWindow::FileNameText() { return fileName; }

void RecordingWindow::ClearLog() {
    Record("clear log");
    log.clear();
}

void RecordingWindow::AddLogLine(const std::string& line) {
    Record("log: " + line);
    log.push_back(line);
}

void RecordingWindow::SetPanelText(int panel, const std::string& text) {
    Record("panel " + std::to_string(panel) + ": " + text);
    if (panel != kCountsPanel && panel != kActionPanel) throw std::out_of_range("the status bar has two panels");
    panels[panel] = text;
    if (onPanelText) onPanelText(panel, text);
}

void RecordingWindow::RepaintStatusBar() { Record("repaint status"); }

void RecordingWindow::SetProgressMin(int value) {
    if (value > max) {
        Record("min " + std::to_string(value) + " refused");
        throw EInvalidOperation(kProgressOutOfRange);
    }
    Record("min " + std::to_string(value));
    min = value;
}

void RecordingWindow::SetProgressMax(int value) {
    if (value < min) {
        Record("max " + std::to_string(value) + " refused");
        throw EInvalidOperation(kProgressOutOfRange);
    }
    Record("max " + std::to_string(value));
    max = value;
}

void RecordingWindow::SetProgressPosition(int value) {
    Record("position " + std::to_string(value));
    position = value;
}

void RecordingWindow::RepaintProgressBar() { Record("repaint progress"); }
