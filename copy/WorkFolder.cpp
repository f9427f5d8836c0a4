#include "WorkFolder.h"

#include <utility>

namespace {

// Attempts at a free name of the run's folder; another run's live folder
// takes one, and a leftover that cannot be removed another.
constexpr int kNameAttempts = 16;

bool IsWorkFolderName(const std::string& name) {
    const std::string prefix = kWorkFolderName;
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
    }
    return true;
}

}  // namespace

bool IsTemporaryName(const std::string& name) {
    const std::string extension = kTemporaryExtension;
    if (name.size() <= extension.size() ||
        name.compare(name.size() - extension.size(), extension.size(), extension) != 0)
        return false;
    for (std::size_t i = 0; i + extension.size() < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
    }
    return true;
}

WorkFolder::WorkFolder(FileOps& fs, std::string folder) : fs_(fs), folder_(std::move(folder)) {}

WorkFolder::~WorkFolder() { Finish(); }

bool WorkFolder::Finish() {
    if (path_.empty()) return true;
    // The hold ends first: the system then removes its file, and the folder
    // is empty unless a temporary could not be removed.
    hold_.reset();
    const std::string folder = path_.substr(0, path_.size() - 1);
    path_.clear();
    return WaitingOutLocks([&] { return fs_.RemoveFolder(folder); }) == 0;
}

void WorkFolder::RemoveLeftover(const std::string& name) {
    const std::string path = folder_ + name + '\\';
    // A live run holds its file: it can be neither removed nor replaced, and
    // its folder is left alone.
    std::uint32_t attributes = 0;
    if (fs_.Attributes(path + kHoldName, attributes) && fs_.RemoveFile(path + kHoldName) != 0) return;
    std::vector<DirEntry> inside;
    if (fs_.ListEntries(path + "*.*", inside)) {
        for (const DirEntry& entry : inside) {
            if ((entry.attributes & attr::kDirectory) == 0 && IsTemporaryName(entry.name)) Remove(path + entry.name);
        }
    }
    // Whatever else stands in it is not ours, and keeps the folder, as a
    // temporary that could not be removed does, for the next run.
    WaitingOutLocks([&] { return fs_.RemoveFolder(path.substr(0, path.size() - 1)); });
}

bool WorkFolder::Make(const std::vector<DirEntry>& entries) {
    for (const DirEntry& entry : entries) {
        if ((entry.attributes & attr::kDirectory) != 0 && IsWorkFolderName(entry.name)) RemoveLeftover(entry.name);
    }
    for (int number = 1; number <= kNameAttempts; ++number) {
        const std::string path = folder_ + kWorkFolderName + std::to_string(number);
        const std::uint32_t made = fs_.MakeFolder(path, attr::kHidden);
        if (made == code::kAlreadyExists || made == code::kFileExists) continue;
        if (made != 0) return false;
        std::uint32_t held = 0;
        hold_ = fs_.HoldNewFile(path + '\\' + kHoldName, held);
        if (hold_ == nullptr) {
            // Another run took the folder for a leftover between the two
            // steps, or no file can be held there: the next name. A folder
            // that cannot be removed is a leftover for the next run.
            fs_.RemoveFolder(path);
            continue;
        }
        path_ = path + '\\';
        FileIdentity identity;
        if (fs_.Identify(path_ + kHoldName, identity)) newFileSecurity_ = identity.security;
        return true;
    }
    return false;
}

std::string WorkFolder::NextTemporary() { return path_ + std::to_string(++next_) + kTemporaryExtension; }

bool WorkFolder::Remove(const std::string& temporary) {
    return WaitingOutLocks([&] { return fs_.RemoveFile(temporary); }) == 0;
}
