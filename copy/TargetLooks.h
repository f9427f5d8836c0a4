// The looks at the run's next targets (FileOps::Identify), made on a
// second thread a few copies ahead of the copy that needs each, where the
// file operations allow it (FileOps::IdentifiesAside). Only looks: every
// copy, rename and removal stays on the run's own thread, in its order.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "FileOps.h"

class TargetLooks {
public:
    // How many targets the thread looks at ahead of the copy being made.
    // A look (about 0.16 ms under Wine) is shorter than the rest of a copy,
    // so one ahead keeps the copies from waiting; a few more absorb a copy
    // that goes faster than its look (a target left as it is). Few, so that
    // a look is never older than a few copies: about as old as the gap that
    // a look made at its copy leaves before the rename, which spans the
    // copy to the temporary.
    static constexpr std::size_t kAhead = 4;

    explicit TargetLooks(FileOps& fs) : fs_(fs) {}
    // Joins the thread: no look outlives the run.
    ~TargetLooks();
    TargetLooks(const TargetLooks&) = delete;
    TargetLooks& operator=(const TargetLooks&) = delete;

    // One planned look: the copy to `target` will look at `path`.
    struct Planned {
        std::string target;
        std::string path;
    };
    // The looks in the order of their copies; starts the thread. Called once.
    void Start(std::vector<Planned> planned);
    // The look that the copy to `target` makes at `path`: the one made ahead
    // when it was planned so, else one made now.
    bool Take(const std::string& target, const std::string& path, FileIdentity& identity);

private:
    struct Look {
        std::string path;
        FileIdentity identity;
        bool known = false;
    };
    void Run();

    FileOps& fs_;
    std::vector<Look> looks_;
    std::unordered_map<std::string, std::size_t> byTarget_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // Guarded by mutex_: the first look no copy has taken yet, the number
    // of looks made, and whether the thread is to end.
    std::size_t next_ = 0;
    std::size_t made_ = 0;
    bool stop_ = false;
    std::thread thread_;
};
