#include "CheckingWindow.h"

#include <utility>

#include "Exceptions.h"
#include "Invariant.h"

namespace fuzz {

CheckingWindow::CheckingWindow(std::string folder, std::string fileName)
    : folder_(std::move(folder)), fileName_(std::move(fileName)) {}

std::string CheckingWindow::FolderText() { return folder_; }
std::string CheckingWindow::FileNameText() { return fileName_; }
void CheckingWindow::ClearLog() { lines.clear(); }
void CheckingWindow::AddLogLine(const std::string& line) { lines.push_back(line); }

void CheckingWindow::SetPanelText(int panel, const std::string& text) {
    Expect(panel == kCountsPanel || panel == kActionPanel, "panel index");
    panels[panel] = text;
}

void CheckingWindow::RepaintStatusBar() {}
void CheckingWindow::SetProgressMin(int value) { min = value; }

void CheckingWindow::SetProgressMax(int value) {
    if (value < min) throw EInvalidOperation(kProgressOutOfRange);
    max = value;
}

void CheckingWindow::SetProgressPosition(int value) {
    Expect(value >= min && value <= max, "progress position inside its range");
    position = value;
}

void CheckingWindow::RepaintProgressBar() {}

}  // namespace fuzz
