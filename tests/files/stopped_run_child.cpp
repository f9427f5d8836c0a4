// One whole copy run in a process of its own, for the test that stops it
// part-way (stopped_run_test.cpp): stopped_run_child FOLDER FILE_NAME.
// Exits 0 when the run ends, whatever its lines say.
#include <cstdio>

#include "RecordingWindow.h"
#include "CopyRun.h"
#include "Win32FileOps.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: stopped_run_child FOLDER FILE_NAME\n");
        return 2;
    }
    Win32FileOps fs;
    RecordingWindow window(argv[1], argv[2]);
    RunCopy(window, fs);
    return 0;
}
