// The copy run behind the Start button: for every subfolder of the typed
// folder, copy the typed file out of it to a file beside it named after the
// subfolder, logging one line per copy.
#pragma once

#include <string>

#include "TargetCopy.h"

class CopyWindow;
class FileOps;

// Told of each copy the run makes, with the exact paths it handed the
// system: for the tests and the benchmark, which watch what each copy did.
class CopyObserver {
public:
    virtual ~CopyObserver() = default;
    virtual void BeforeCopy(const std::string& source, const std::string& target) = 0;
    virtual void AfterCopy(const std::string& source, const std::string& target, const CopyOutcome& outcome) = 0;
};

// Runs to its end on the calling thread. An error raised by the window (the
// progress bar refusing its range when there is no subfolder) ends the run
// there and reaches the caller unchanged.
void RunCopy(CopyWindow& window, FileOps& fs, CopyObserver* observer = nullptr);
