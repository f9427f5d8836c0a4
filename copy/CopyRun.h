// The copy run behind the Start button: for every subfolder of the typed
// folder, copy the typed file out of it to a file beside it named after the
// subfolder, logging one line per copy.
#pragma once

class CopyWindow;
class FileOps;

// Runs to its end on the calling thread. An error raised by the window (the
// progress bar refusing its range when there is no subfolder) ends the run
// there and reaches the caller unchanged.
void RunCopy(CopyWindow& window, FileOps& fs);
