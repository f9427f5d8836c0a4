#include "TargetLooks.h"

#include <utility>

TargetLooks::~TargetLooks() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void TargetLooks::Start(std::vector<Planned> planned) {
    looks_.reserve(planned.size());
    byTarget_.reserve(planned.size());
    for (Planned& look : planned) {
        byTarget_.emplace(std::move(look.target), looks_.size());
        looks_.push_back(Look{std::move(look.path), {}, false});
    }
    if (!looks_.empty()) thread_ = std::thread([this] { Run(); });
}

void TargetLooks::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stop_ || (made_ < looks_.size() && made_ < next_ + kAhead); });
        if (stop_) return;
        // No other thread touches this look until it is counted as made.
        Look& look = looks_[made_];
        lock.unlock();
        look.known = fs_.Identify(look.path, look.identity);
        lock.lock();
        ++made_;
        changed_.notify_all();
    }
}

bool TargetLooks::Take(const std::string& target, const std::string& path, FileIdentity& identity) {
    const auto planned = byTarget_.find(target);
    if (planned == byTarget_.end() || looks_[planned->second].path != path) return fs_.Identify(path, identity);
    const std::size_t at = planned->second;
    std::unique_lock<std::mutex> lock(mutex_);
    // Taken once only: a second copy to the same target looks now.
    if (at < next_) {
        lock.unlock();
        return fs_.Identify(path, identity);
    }
    // The copies passed over since the last one (a target that needs no
    // look) move the window on as well.
    next_ = at;
    changed_.notify_all();
    changed_.wait(lock, [&] { return made_ > at; });
    next_ = at + 1;
    changed_.notify_all();
    identity = std::move(looks_[at].identity);
    return looks_[at].known;
}
