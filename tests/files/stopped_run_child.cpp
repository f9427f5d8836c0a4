// One whole copy run in a process of its own, for the test that stops it
// part-way (stopped_run_test.cpp): stopped_run_child FOLDER FILE_NAME.
// Exits 0 when the run ends, whatever its lines say; says on its error
// output which way each copy took, and its line.
#include <cstdio>

#include "CopyCall.h"
#include "RecordingWindow.h"
#include "CopyRun.h"
#include "Win32FileOps.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: stopped_run_child FOLDER FILE_NAME\n");
        return 2;
    }
    Win32FileOps fs;
    CopyRecorder recorder;
    RecordingWindow window(argv[1], argv[2], &recorder);
    RunCopy(window, fs, &recorder);
    for (const CopyCall& copy : recorder.Copies())
        std::fprintf(stderr, "stopped_run_child: %s: %s\n", CopyWayOf(copy.way).name, copy.target.c_str());
    for (const std::string& line : window.log) std::fprintf(stderr, "stopped_run_child: %s\n", line.c_str());
    return 0;
}
