#include "MemFileSystem.h"

#include <stdexcept>
#include <utility>
#include <unordered_map>

#include "AsciiText.h"
#include "MemCase.h"

// What the names of one file share: hard links are names of one body.
struct Body {
    std::string contents;
    std::string security;
    std::uint64_t created = 0;
    // The file's index on its volume, and when it was last written: counts
    // of the same clock as `created`.
    std::uint64_t index = 0;
    std::uint64_t written = 0;
};

struct MemFileSystem::Node {
    // The file system's code page: which bytes lead a character of two.
    const CodePage* codePage = nullptr;
    std::string Fold(const std::string& text) const { return memcase::Folded(text, *codePage); }
    std::string name;
    std::uint32_t attributes = 0;
    std::shared_ptr<Body> body = std::make_shared<Body>();
    // A symbolic link: the absolute path it leads to.
    std::string linkTo;
    bool enterDenied = false;
    bool listDenied = false;
    bool held = false;
    // No entry can be added, removed or renamed: a folder without the right
    // to write it.
    bool unwritable = false;
    // Entries can be added but none removed, renamed away or replaced by a
    // rename; `removalsAnswerDone`: a removal answers 0 all the same.
    bool keepsEntries = false;
    bool removalsAnswerDone = false;
    // The label a folder made in it gets, when not its own: an entry of its
    // rights that passes to its own files only.
    std::optional<std::string> newFolderSecurity;
    // The folders made in it take no new entry.
    bool newFoldersUnwritable = false;
    // Entries added, removed or renamed: the writes of a folder.
    std::uint64_t changes = 0;
    // Another program holds the entry open with delete sharing: a removal
    // leaves its name taken until it lets go.
    bool heldWithDeleteSharing = false;
    // Removed, but its name still taken ("delete pending"): until the
    // operation counted `pendingUntil`, or until released where that is 0.
    bool pending = false;
    std::uint64_t pendingUntil = 0;
    // The kind of reparse point it is listed as (SetReparseTag).
    std::uint32_t reparseTag = 0;
    // It may be written but not removed: an open that asks for removal is
    // refused.
    bool deleteDenied = false;
    std::vector<std::unique_ptr<Node>> children;  // in the order of enumeration
    // Indexes into children, so that folders with many entries stay fast:
    // by stored name, and by lower-case name to the first one added.
    std::unordered_map<std::string, Node*> byName;
    std::unordered_map<std::string, Node*> byLowerName;

    bool IsFolder() const { return (attributes & attr::kDirectory) != 0; }
    Node* Named(const std::string& exact) const;
    Node* NamedNoCase(const std::string& any) const;
    // The entry of exactly that name, else the first one added that matches
    // ignoring case.
    Node* Lookup(const std::string& name) const {
        Node* exact = Named(name);
        return exact != nullptr ? exact : NamedNoCase(name);
    }
    Node& Add(std::unique_ptr<Node> child);
    // `by` takes the place of `child` in the order of enumeration.
    void Replace(Node* child, std::unique_ptr<Node> by);
    std::unique_ptr<Node> Remove(Node* child);
};

MemFileSystem::Node* MemFileSystem::Node::Named(const std::string& exact) const {
    const auto found = byName.find(exact);
    return found == byName.end() ? nullptr : found->second;
}

MemFileSystem::Node* MemFileSystem::Node::NamedNoCase(const std::string& any) const {
    const auto found = byLowerName.find(Fold(any));
    return found == byLowerName.end() ? nullptr : found->second;
}

std::unique_ptr<MemFileSystem::Node> MemFileSystem::Node::Remove(Node* child) {
    std::unique_ptr<Node> removed;
    for (auto it = children.begin(); it != children.end(); ++it) {
        if (it->get() != child) continue;
        removed = std::move(*it);
        children.erase(it);
        break;
    }
    ++changes;
    byName.erase(child->name);
    // The lower-case index goes to the first of the other names that match.
    const std::string lower = Fold(child->name);
    byLowerName.erase(lower);
    for (const auto& other : children) {
        if (Fold(other->name) == lower) {
            byLowerName.emplace(lower, other.get());
            break;
        }
    }
    return removed;
}

void MemFileSystem::Node::Replace(Node* child, std::unique_ptr<Node> by) {
    ++changes;
    Node* added = by.get();
    byName.erase(child->name);
    byName.emplace(added->name, added);
    const std::string lower = Fold(child->name);
    if (byLowerName[lower] == child) byLowerName[lower] = added;
    for (auto& entry : children) {
        if (entry.get() == child) {
            entry = std::move(by);
            break;
        }
    }
}

MemFileSystem::Node& MemFileSystem::Node::Add(std::unique_ptr<Node> child) {
    Node& added = *child;
    ++changes;
    byName.emplace(added.name, &added);
    byLowerName.emplace(Fold(added.name), &added);  // keeps the first one
    children.push_back(std::move(child));
    return added;
}

std::unique_ptr<MemFileSystem::Node> MemFileSystem::NewNode() const {
    auto node = std::make_unique<Node>();
    node->codePage = &codePage_;
    node->body->created = ++clock_;
    node->body->index = node->body->created;
    node->body->written = node->body->created;
    return node;
}

MemFileSystem::MemFileSystem() {
    current_.root = "C:";
    auto root = NewNode();
    root->name = "C:";
    root->attributes = attr::kDirectory;
    roots_.push_back(std::move(root));
    errorTexts_ = {{2, "File not found.\r\n"},     {3, "Path not found.\r\n"}, {5, "Access denied.\r\n"},
                   {32, "Sharing violation.\r\n"}, {123, "Invalid name.\r\n"}, {206, "File name is too long.\r\n"}};
}

MemFileSystem::~MemFileSystem() = default;

std::optional<MemFileSystem::Path> MemFileSystem::Resolve(const std::string& text) const {
    return mempath::Resolve(text, mempath::Base{current_, driveCurrent_, codePage_});
}

MemFileSystem::Path MemFileSystem::AbsoluteForSetUp(const std::string& text) const {
    const std::optional<Path> path = mempath::IsAbsolute(text) ? Resolve(text) : std::nullopt;
    if (!path) throw std::invalid_argument("MemFileSystem: not an absolute path: " + text);
    return *path;
}

MemFileSystem::Node* MemFileSystem::Find(const Path& path) const {
    Node* node = nullptr;
    for (const auto& root : roots_) {
        if (ascii::EqualNoCase(root->name, path.root)) {
            node = root.get();
            break;
        }
    }
    for (const std::string& name : path.names) {
        if (node == nullptr || !node->IsFolder() || node->pending) return nullptr;
        node = node->Lookup(name);
    }
    return node;
}

// The system's code for links that lead to one another without end.
constexpr std::uint32_t kLinkLoop = 1921;

// An entry found by its path: the folder it is in (none for a root), the
// entry itself (none when that folder holds no such name) and the path with
// every name as stored.
struct MemFileSystem::Located {
    Node* folder = nullptr;
    Node* node = nullptr;
    Path stored;
};

std::optional<MemFileSystem::Located> MemFileSystem::Locate(const Path& path) const {
    Located at;
    at.stored = path;
    for (const auto& root : roots_) {
        if (ascii::EqualNoCase(root->name, path.root)) {
            at.node = root.get();
            at.stored.root = root->name;
            break;
        }
    }
    if (at.node == nullptr) return std::nullopt;
    for (std::size_t i = 0; i < path.names.size(); ++i) {
        if (at.node == nullptr || !at.node->IsFolder() || at.node->pending) return std::nullopt;
        at.folder = at.node;
        at.node = at.node->Lookup(path.names[i]);
        if (at.node != nullptr) at.stored.names[i] = at.node->name;
    }
    return at;
}

std::optional<MemFileSystem::Located> MemFileSystem::Followed(const Path& path, int depth, bool* loop) const {
    // As many links in a row as the system follows before it gives up.
    constexpr int kMostLinks = 31;
    const std::optional<Located> at = Locate(path);
    if (!at || at->node == nullptr || at->node->linkTo.empty()) return at;
    if (depth >= kMostLinks) {
        if (loop != nullptr) *loop = true;
        return std::nullopt;
    }
    const std::optional<Path> next = Resolve(at->node->linkTo);
    if (!next) return std::nullopt;
    return Followed(*next, depth + 1, loop);
}

MemFileSystem::Node& MemFileSystem::Make(const Path& path, std::size_t depth) {
    Path partial;
    partial.root = path.root;
    Node* node = Find(partial);
    if (node == nullptr) {
        auto root = NewNode();
        root->name = path.root;
        root->attributes = attr::kDirectory;
        node = root.get();
        roots_.push_back(std::move(root));
    }
    for (std::size_t i = 0; i < depth; ++i) {
        partial.names.push_back(path.names[i]);
        // Setting up goes into the folder of exactly that name when there is
        // one, so that each of two case-only duplicates can be filled.
        Node* next = node->Named(path.names[i]);
        if (next == nullptr) next = node->NamedNoCase(path.names[i]);
        if (next == nullptr) {
            auto folder = NewNode();
            folder->name = path.names[i];
            folder->attributes = attr::kDirectory;
            folder->body->security = node->body->security;
            next = &node->Add(std::move(folder));
        } else if (!next->IsFolder()) {
            throw std::invalid_argument("MemFileSystem: a file stands in the way: " + mempath::Format(partial, false));
        }
        node = next;
    }
    return *node;
}

MemFileSystem::Node& MemFileSystem::ExistingFolder(const std::string& path) const {
    Node* node = Find(AbsoluteForSetUp(path));
    if (node == nullptr || !node->IsFolder()) throw std::invalid_argument("MemFileSystem: no such folder: " + path);
    return *node;
}

void MemFileSystem::AddFolder(const std::string& path, std::uint32_t attributes) {
    const Path where = AbsoluteForSetUp(path);
    Node& parent = Make(where, where.names.empty() ? 0 : where.names.size() - 1);
    if (where.names.empty()) return;
    if (Node* child = parent.Named(where.names.back())) {
        if (!child->IsFolder()) throw std::invalid_argument("MemFileSystem: a file of that name: " + path);
        child->attributes = attributes | attr::kDirectory;
        return;
    }
    auto folder = NewNode();
    folder->name = where.names.back();
    folder->attributes = attributes | attr::kDirectory;
    folder->body->security = parent.body->security;
    parent.Add(std::move(folder));
}

void MemFileSystem::AddFile(const std::string& path, const std::string& contents, std::uint32_t attributes) {
    const Path where = AbsoluteForSetUp(path);
    if (where.names.empty() || where.trailingBackslash)
        throw std::invalid_argument("MemFileSystem: no file name: " + path);
    Node& parent = Make(where, where.names.size() - 1);
    attributes &= ~attr::kDirectory;
    if (Node* child = parent.Named(where.names.back())) {
        if (child->IsFolder()) throw std::invalid_argument("MemFileSystem: a folder of that name: " + path);
        child->body->contents = contents;
        child->attributes = attributes;
        return;
    }
    auto file = NewNode();
    file->name = where.names.back();
    file->attributes = attributes;
    file->body->contents = contents;
    file->body->security = parent.body->security;
    parent.Add(std::move(file));
}

void MemFileSystem::SetCurrentFolder(const std::string& path) {
    if (!EnterFolder(path)) throw std::invalid_argument("MemFileSystem: cannot enter " + path);
}

void MemFileSystem::DenyEnter(const std::string& path) { ExistingFolder(path).enterDenied = true; }

void MemFileSystem::DenyWrites(const std::string& path) { ExistingFolder(path).unwritable = true; }

void MemFileSystem::DenyWritesInNewFolders(const std::string& path) {
    ExistingFolder(path).newFoldersUnwritable = true;
}

void MemFileSystem::SetNewFolderSecurity(const std::string& path, const std::string& label) {
    ExistingFolder(path).newFolderSecurity = label;
}

void MemFileSystem::DenyRemovals(const std::string& path, bool answerDone) {
    Node& folder = ExistingFolder(path);
    folder.keepsEntries = true;
    folder.removalsAnswerDone = answerDone;
}

void MemFileSystem::DenyList(const std::string& path) { ExistingFolder(path).listDenied = true; }

void MemFileSystem::FailCopiesTo(const std::string& target, std::uint32_t code) {
    writeFailures_[mempath::Key(AbsoluteForSetUp(target))] = code;
}

void MemFileSystem::BreakCopiesFrom(const std::string& source, std::uint32_t code) {
    copyBreaks_[mempath::Key(AbsoluteForSetUp(source))] = code;
}

void MemFileSystem::FailMovesTo(const std::string& target, std::uint32_t code, std::uint32_t times) {
    moveFailures_[mempath::Key(AbsoluteForSetUp(target))] = Injected{code, times};
}

std::uint32_t MemFileSystem::RemovalRight(const std::string& path) {
    const std::optional<Path> where = Resolve(path);
    const Node* node = where ? Find(*where) : nullptr;
    if (node == nullptr) return 2;
    if (node->pending || node->deleteDenied) return 5;
    return node->held ? 32 : 0;
}

void MemFileSystem::RewriteWhileCopied(const std::string& source, std::uint32_t times) {
    rewrites_[mempath::Key(AbsoluteForSetUp(source))] = Injected{1, times};
}

void MemFileSystem::FailRemovesOf(const std::string& path, std::uint32_t code, std::uint32_t times) {
    removeFailures_[mempath::Key(AbsoluteForSetUp(path))] = Injected{code, times};
}

std::uint32_t MemFileSystem::Injection(std::map<std::string, Injected>& failures, const std::string& key) {
    const auto found = failures.find(key);
    if (found == failures.end() || found->second.times == 0) return 0;
    if (found->second.times != kAlways) --found->second.times;
    return found->second.code;
}

void MemFileSystem::AddLink(const std::string& path, const std::string& pointsTo, std::uint32_t attributes) {
    const Path where = AbsoluteForSetUp(path);
    AbsoluteForSetUp(pointsTo);
    if (where.names.empty() || where.trailingBackslash)
        throw std::invalid_argument("MemFileSystem: no link name: " + path);
    Node& parent = Make(where, where.names.size() - 1);
    if (parent.Named(where.names.back()) != nullptr)
        throw std::invalid_argument("MemFileSystem: an entry of that name: " + path);
    auto link = NewNode();
    link->name = where.names.back();
    link->attributes = attributes & ~attr::kDirectory;
    link->linkTo = pointsTo;
    link->body->security = parent.body->security;
    parent.Add(std::move(link));
}

void MemFileSystem::AddHardLink(const std::string& path, const std::string& existing) {
    const Path where = AbsoluteForSetUp(path);
    const Node* file = Find(AbsoluteForSetUp(existing));
    if (file == nullptr || file->IsFolder() || !file->linkTo.empty())
        throw std::invalid_argument("MemFileSystem: no such file: " + existing);
    if (where.names.empty() || where.trailingBackslash) throw std::invalid_argument("MemFileSystem: no name: " + path);
    Node& parent = Make(where, where.names.size() - 1);
    if (parent.Named(where.names.back()) != nullptr)
        throw std::invalid_argument("MemFileSystem: an entry of that name: " + path);
    auto name = NewNode();
    name->name = where.names.back();
    name->attributes = file->attributes;
    name->body = file->body;
    parent.Add(std::move(name));
}

void MemFileSystem::SetSecurity(const std::string& path, const std::string& label) {
    const std::optional<Located> found = Followed(AbsoluteForSetUp(path));
    if (!found || found->node == nullptr) throw std::invalid_argument("MemFileSystem: nothing at " + path);
    found->node->body->security = label;
}

void MemFileSystem::Hold(const std::string& path) {
    const Path where = AbsoluteForSetUp(path);
    if (Find(where) == nullptr) AddFile(path);
    Node* file = Find(where);
    if (file->IsFolder()) throw std::invalid_argument("MemFileSystem: a folder: " + path);
    file->held = true;
}

void MemFileSystem::HoldWithDeleteSharing(const std::string& path) {
    const Path where = AbsoluteForSetUp(path);
    heldWhenMade_.insert(mempath::Key(where));
    if (Node* node = Find(where)) node->heldWithDeleteSharing = true;
}

void MemFileSystem::LetGo(const std::string& path) {
    const Path where = AbsoluteForSetUp(path);
    heldWhenMade_.erase(mempath::Key(where));
    const std::optional<Located> found = Locate(where);
    if (!found || found->node == nullptr || found->folder == nullptr) return;
    found->node->heldWithDeleteSharing = false;
    if (!found->node->pending) return;
    found->folder->Remove(found->node);
    --pendingEntries_;
}

void MemFileSystem::KeepRemovalsPending(std::uint32_t operations) { pendingOperations_ = operations; }

bool MemFileSystem::IsPending(const std::string& path) const {
    const std::optional<Path> where = Resolve(path);
    const Node* node = where ? Find(*where) : nullptr;
    return node != nullptr && node->pending;
}

void MemFileSystem::DenyRemovalOf(const std::string& path) {
    Node* node = Find(AbsoluteForSetUp(path));
    if (node == nullptr || node->IsFolder()) throw std::invalid_argument("MemFileSystem: no such file: " + path);
    node->deleteDenied = true;
}

void MemFileSystem::SetReparseTag(const std::string& path, std::uint32_t tag) {
    Node* node = Find(AbsoluteForSetUp(path));
    if (node == nullptr) throw std::invalid_argument("MemFileSystem: nothing at " + path);
    node->attributes |= attr::kReparsePoint;
    node->reparseTag = tag;
}

void MemFileSystem::SetErrorText(std::uint32_t code, const std::string& text) { errorTexts_[code] = text; }

void MemFileSystem::SetComparison(std::function<int(const std::string&, const std::string&)> compare) {
    compare_ = std::move(compare);
}

void MemFileSystem::UseSortKeys(std::function<std::string(const std::string&)> key) {
    sortKeys_ = true;
    sortKey_ = std::move(key);
}

void MemFileSystem::HandOutNamesAs(std::function<std::string(const std::string&)> render) {
    render_ = std::move(render);
}

void MemFileSystem::AddLeadByteRange(unsigned char first, unsigned char last) { codePage_.AddLeadBytes(first, last); }

void MemFileSystem::UseCodePage932() { codePage_ = mempath::CodePage932(); }

std::optional<std::string> MemFileSystem::Contents(const std::string& path) const {
    const std::optional<Path> where = Resolve(path);
    const std::optional<Located> found = where ? Followed(*where) : std::nullopt;
    if (!found || found->node == nullptr || found->node->IsFolder() || found->node->pending) return std::nullopt;
    return found->node->body->contents;
}

bool MemFileSystem::IsFolder(const std::string& path) const {
    const std::optional<Path> where = Resolve(path);
    const Node* node = where ? Find(*where) : nullptr;
    return node != nullptr && node->IsFolder() && !node->pending;
}

// Calls `visit` with the full path of every entry below a root, folders
// before what they hold.
template <typename Visit>
void MemFileSystem::EveryEntry(Visit visit) const {
    struct Walker {
        Visit& visit;
        void Walk(const Node& folder, const std::string& prefix) {
            for (const auto& child : folder.children) {
                // What is being removed is what the tree no longer holds.
                if (child->pending) continue;
                const std::string path = prefix + "\\" + child->name;
                visit(path, *child);
                if (child->IsFolder()) Walk(*child, path);
            }
        }
    } walker{visit};
    for (const auto& root : roots_) walker.Walk(*root, root->name);
}

std::vector<std::string> MemFileSystem::Folders() const {
    std::vector<std::string> folders;
    EveryEntry([&](const std::string& path, const Node& node) {
        if (node.IsFolder()) folders.push_back(path);
    });
    return folders;
}

std::map<std::string, std::string> MemFileSystem::Files() const {
    std::map<std::string, std::string> files;
    EveryEntry([&](const std::string& path, const Node& node) {
        if (node.IsFolder()) return;
        if (node.linkTo.empty()) {
            files[path] = node.body->contents;
        } else if (const std::optional<std::string> read = Contents(node.linkTo)) {
            files[path] = *read;
        }
    });
    return files;
}

std::optional<std::string> MemFileSystem::StoredName(const std::string& path) const {
    const std::optional<Path> where = Resolve(path);
    const Node* node = where ? Find(*where) : nullptr;
    if (node == nullptr || node->pending) return std::nullopt;
    return node->name;
}

std::optional<std::string> MemFileSystem::LinkOf(const std::string& path) const {
    const std::optional<Path> where = Resolve(path);
    const Node* node = where ? Find(*where) : nullptr;
    if (node == nullptr || node->linkTo.empty()) return std::nullopt;
    return node->linkTo;
}

std::map<std::string, std::string> MemFileSystem::Links() const {
    std::map<std::string, std::string> links;
    EveryEntry([&](const std::string& path, const Node& node) {
        if (!node.linkTo.empty()) links[path] = node.linkTo;
    });
    return links;
}

std::uint64_t MemFileSystem::Changes(const std::string& path) const { return ExistingFolder(path).changes; }

std::map<std::string, std::uint64_t> MemFileSystem::FolderChanges() const {
    std::map<std::string, std::uint64_t> changes;
    for (const auto& root : roots_) changes[root->name + "\\"] = root->changes;
    EveryEntry([&](const std::string& path, const Node& node) {
        if (node.IsFolder()) changes[path] = node.changes;
    });
    return changes;
}

std::string MemFileSystem::CurrentFolder() { return mempath::Format(current_, true); }

bool MemFileSystem::FullPath(const std::string& path, std::string& full) {
    const std::optional<Path> where = mempath::ResolveFull(path, mempath::Base{current_, driveCurrent_, codePage_});
    if (!where) {
        full.clear();
        return false;
    }
    full = mempath::Format(*where, false);
    return true;
}

bool MemFileSystem::EnterFolder(const std::string& path) {
    std::optional<Path> where = Resolve(path);
    const Node* node = where ? Find(*where) : nullptr;
    if (node == nullptr || !node->IsFolder() || node->enterDenied) return false;
    current_ = *where;
    current_.trailingBackslash = false;
    if (!current_.IsShare()) driveCurrent_[ascii::Upper(current_.root[0])] = current_;
    return true;
}

bool MemFileSystem::ListEntries(const std::string& pattern, std::vector<DirEntry>& entries) {
    LetPendingGo();
    std::optional<Path> where = Resolve(pattern);
    if (!where || where->names.empty() || where->trailingBackslash) return false;
    const std::string mask = where->names.back();
    where->names.pop_back();
    const Node* folder = Find(*where);
    if (folder == nullptr || !folder->IsFolder() || folder->listDenied || folder->pending) return false;
    std::vector<DirEntry> found;
    if (!where->names.empty()) {
        for (const char* dots : {".", ".."}) {
            if (mempath::Matches(dots, mask, codePage_)) found.push_back(DirEntry{dots, attr::kDirectory});
        }
    }
    for (const auto& child : folder->children) {
        if (!mempath::Matches(child->name, mask, codePage_)) continue;
        // An entry being removed is still listed, as on Windows.
        found.push_back(DirEntry{render_ ? render_(child->name) : child->name, child->attributes, child->reparseTag});
    }
    if (found.empty()) return false;
    entries.insert(entries.end(), found.begin(), found.end());
    return true;
}

bool MemFileSystem::IsFile(const std::string& path) {
    LetPendingGo();
    const std::optional<Path> where = Resolve(path);
    if (!where || where->names.empty() || where->trailingBackslash) return false;
    if (ascii::HasWildcard(where->names.back())) {
        std::vector<DirEntry> found;
        return ListEntries(path, found) && (found.front().attributes & attr::kDirectory) == 0;
    }
    const Node* node = Find(*where);
    return node != nullptr && !node->IsFolder() && !node->pending;
}

// Where a copy or a rename puts its file: the folder it goes into and the
// entry of that name there, if any; or the code of the system's refusal.
struct MemFileSystem::Destination {
    Node* folder = nullptr;
    Node* existing = nullptr;
    std::string name;
    std::string key;
};

std::uint32_t MemFileSystem::FindDestination(const std::string& target, Destination& destination,
                                             bool followLinks) const {
    const std::optional<Path> to = Resolve(target);
    if (!to) return 3;
    if (to->names.empty()) return 5;
    Path toFolder = *to;
    toFolder.names.pop_back();
    Node* folder = Find(toFolder);
    if (folder == nullptr || !folder->IsFolder()) return 3;
    Node* existing = Find(*to);
    if (existing != nullptr && existing->pending) return 5;
    if (to->trailingBackslash) return existing != nullptr && existing->IsFolder() ? 5 : 3;
    if (existing != nullptr && existing->IsFolder()) return 5;
    destination = Destination{folder, existing, to->names.back(), mempath::Key(*to)};
    const auto failure = writeFailures_.find(destination.key);
    if (failure != writeFailures_.end()) return failure->second;
    if (followLinks && existing != nullptr && !existing->linkTo.empty()) {
        // The file the link leads to, made where it is missing.
        bool loop = false;
        const std::optional<Located> final = Followed(*to, 0, &loop);
        if (loop) return kLinkLoop;
        if (!final || final->folder == nullptr || !final->folder->IsFolder()) return 3;
        if (final->node != nullptr && final->node->IsFolder()) return 5;
        destination = Destination{final->folder, final->node, final->stored.names.back(), mempath::Key(final->stored)};
    }
    return 0;
}

std::uint32_t MemFileSystem::Copy(const std::string& source, const std::string& target, bool failIfExists) {
    LetPendingGo();
    const std::optional<Path> from = Resolve(source);
    if (!from) return 3;
    if (from->names.empty()) return 5;
    Path fromFolder = *from;
    fromFolder.names.pop_back();
    const Node* sourceFolder = Find(fromFolder);
    if (sourceFolder == nullptr || !sourceFolder->IsFolder()) return 3;
    const Node* entry = Find(*from);
    if (from->trailingBackslash) return entry != nullptr && entry->IsFolder() ? 5 : 3;
    if (entry == nullptr) return 2;
    if (entry->IsFolder() || entry->pending) return 5;
    // A link is read through.
    const std::optional<Located> read = Followed(*from);
    const Node* file = read ? read->node : nullptr;
    if (file == nullptr) return 2;
    if (file->IsFolder()) return 5;

    if (failIfExists) {
        // The system's check for a new file comes first: any entry of that
        // name, a folder or a file in use or read-only, gives 80.
        const std::optional<Path> to = Resolve(target);
        const Node* existing = to && !to->names.empty() && !to->trailingBackslash ? Find(*to) : nullptr;
        // A name being removed refuses its making with 5.
        if (existing != nullptr) return existing->pending ? 5 : 80;
    }
    Destination to;
    if (const std::uint32_t refused = FindDestination(target, to, true)) return refused;
    if (to.existing != nullptr && to.existing->body == file->body) return 32;
    if (to.existing != nullptr && to.existing->held) return 32;
    if (to.existing != nullptr && (to.existing->attributes & kReadOnly) != 0) return 5;

    // The system opens the target, truncating it, before it writes: a copy
    // that breaks leaves the part written so far under the target's name.
    const auto broken = copyBreaks_.find(mempath::Key(*from));
    const bool breaks = broken != copyBreaks_.end();
    const std::string whole = file->body->contents;
    const std::uint64_t sourceWritten = file->body->written;
    const std::string written = breaks ? whole.substr(0, whole.size() / 2) : whole;
    if (to.existing != nullptr) {
        // Wine's copy replaces a hidden or system file and keeps that bit.
        to.existing->body->contents = written;
        to.existing->body->written = sourceWritten;
        // It stays the reparse point it was.
        to.existing->attributes = file->attributes |
                                  (to.existing->attributes & (attr::kHidden | attr::kSystem | attr::kReparsePoint));
    } else {
        if (to.folder->unwritable) return 5;
        auto copy = NewNode();
        copy->name = to.name;
        copy->attributes = file->attributes;
        copy->body->contents = written;
        copy->body->written = sourceWritten;
        copy->body->security = to.folder->body->security;
        copy->heldWithDeleteSharing = heldWhenMade_.count(to.key) != 0;
        to.folder->Add(std::move(copy));
    }
    // Another program writes the source while the copy reads it: the copy
    // holds the file as it was, the source is another one now.
    if (Injection(rewrites_, mempath::Key(*from)) != 0) {
        file->body->contents = "reescrito " + whole;
        file->body->written = ++clock_;
    }
    return breaks ? broken->second : 0;
}

bool MemFileSystem::IsDevice(const std::string& path) {
    return mempath::IsDevice(path, mempath::Base{current_, driveCurrent_, codePage_});
}

bool MemFileSystem::Attributes(const std::string& path, std::uint32_t& attributes) {
    LetPendingGo();
    const std::optional<Path> where = Resolve(path);
    const Node* node = where ? Find(*where) : nullptr;
    if (node == nullptr || node->pending) return false;
    attributes = node->attributes;
    return true;
}

std::uint32_t MemFileSystem::CopyReplacing(const std::string& source, const std::string& target) {
    return Copy(source, target, false);
}

std::uint32_t MemFileSystem::CopyToNewFile(const std::string& source, const std::string& target) {
    return Copy(source, target, true);
}

std::uint32_t MemFileSystem::MoveReplacing(const std::string& from, const std::string& to, std::uint64_t created) {
    return Move(from, to, true, created);
}

std::uint32_t MemFileSystem::MoveToNewName(const std::string& from, const std::string& to) {
    return Move(from, to, false, 0);
}

std::uint32_t MemFileSystem::Move(const std::string& from, const std::string& to, bool replace, std::uint64_t created) {
    LetPendingGo();
    const std::optional<Path> path = Resolve(from);
    if (!path || path->names.empty()) return 3;
    Path folderPath = *path;
    folderPath.names.pop_back();
    Node* folder = Find(folderPath);
    Node* file = Find(*path);
    if (folder == nullptr || file == nullptr) return 2;
    if (file->IsFolder() || file->pending || file->deleteDenied) return 5;
    if (file->held) return 32;
    if (!replace) {
        const std::optional<Path> target = Resolve(to);
        const Node* existing = target && !target->names.empty() ? Find(*target) : nullptr;
        if (existing != nullptr) return existing->pending ? 5 : 183;
    }
    Destination destination;
    if (const std::uint32_t refused = FindDestination(to, destination, false)) return refused;
    if (const std::uint32_t failure = Injection(moveFailures_, destination.key)) return failure;
    // A rename stays on its volume: a drive or a share.
    if (!ascii::EqualNoCase(path->root, Resolve(to)->root)) return 17;
    if (destination.existing == file) {
        // Onto itself in another letter case: it takes the name given.
        if (file->name != destination.name) {
            std::unique_ptr<Node> renamed = folder->Remove(file);
            renamed->name = destination.name;
            folder->Add(std::move(renamed));
        }
        return 0;
    }
    if (folder->unwritable || destination.folder->unwritable) return 5;
    if (folder->keepsEntries) return 5;
    if (destination.existing != nullptr) {
        if ((destination.existing->attributes & kReadOnly) != 0) return 5;
        if (destination.existing->held || destination.existing->deleteDenied) return 5;
        if (destination.folder->keepsEntries) return 5;
    }
    std::unique_ptr<Node> moved = folder->Remove(file);
    moved->name = destination.name;
    if (created != 0) moved->body->created = created;
    if (destination.existing != nullptr) {
        // The entry is replaced where it stands.
        destination.folder->Replace(destination.existing, std::move(moved));
    } else {
        destination.folder->Add(std::move(moved));
    }
    return 0;
}

std::uint32_t MemFileSystem::MakeFolder(const std::string& path, std::uint32_t attributes) {
    LetPendingGo();
    const std::optional<Path> where = Resolve(path);
    if (!where || where->names.empty()) return 3;
    Path parentPath = *where;
    parentPath.names.pop_back();
    Node* parent = Find(parentPath);
    if (parent == nullptr || !parent->IsFolder()) return 3;
    if (const Node* existing = Find(*where)) return existing->pending ? 5 : 183;
    if (parent->unwritable) return 5;
    auto folder = NewNode();
    folder->name = where->names.back();
    folder->attributes = attributes | attr::kDirectory;
    folder->body->security = parent->newFolderSecurity.value_or(parent->body->security);
    // As a folder's rights pass to the folders made in it (and Linux's
    // append-only bit).
    folder->keepsEntries = parent->keepsEntries;
    folder->removalsAnswerDone = parent->removalsAnswerDone;
    folder->unwritable = parent->newFoldersUnwritable;
    folder->heldWithDeleteSharing = heldWhenMade_.count(mempath::Key(*where)) != 0;
    parent->Add(std::move(folder));
    return 0;
}

std::uint32_t MemFileSystem::RemoveFolder(const std::string& path) {
    LetPendingGo();
    const std::optional<Path> where = Resolve(path);
    if (!where || where->names.empty()) return 3;
    Path parentPath = *where;
    parentPath.names.pop_back();
    Node* parent = Find(parentPath);
    Node* folder = Find(*where);
    if (parent == nullptr || folder == nullptr) return 2;
    if (folder->pending) return 5;
    if (!folder->IsFolder()) return 267;
    // Entries being removed are entries still.
    if (!folder->children.empty()) return 145;
    if (parent->unwritable) return 5;
    if (parent->keepsEntries) return parent->removalsAnswerDone ? 0 : 5;
    Drop(*parent, folder);
    return 0;
}

// A held file: while it lasts the file can be neither removed nor renamed
// nor read by a reading that shares no writing; when it ends, the file
// stays.
class MemFileSystem::HeldFile final : public FileHold {
public:
    HeldFile(MemFileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) {}
    ~HeldFile() override {
        const std::optional<Path> where = fs_.Resolve(path_);
        Node* node = where ? fs_.Find(*where) : nullptr;
        if (node != nullptr) node->held = false;
    }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

private:
    MemFileSystem& fs_;
    std::string path_;
};

std::unique_ptr<FileHold> MemFileSystem::HoldFile(const std::string& path, const std::string& mark, bool makeNew,
                                                  std::uint32_t& code) {
    LetPendingGo();
    const std::optional<Path> where = Resolve(path);
    Path parentPath = where ? *where : Path{};
    if (where && !where->names.empty()) parentPath.names.pop_back();
    Node* parent = where && !where->names.empty() ? Find(parentPath) : nullptr;
    if (parent == nullptr || !parent->IsFolder()) {
        code = 3;
        return nullptr;
    }
    Node* file = Find(*where);
    if (file != nullptr && file->pending) {
        code = 5;
        return nullptr;
    }
    if (!makeNew) {
        code = file == nullptr ? 2 : file->IsFolder() ? 5 : file->held ? 32 : file->body->contents != mark ? 13 : 0;
        if (code != 0) return nullptr;
        file->held = true;
        return std::make_unique<HeldFile>(*this, path);
    }
    if (file != nullptr) {
        code = 80;
        return nullptr;
    }
    if (parent->unwritable) {
        code = 5;
        return nullptr;
    }
    auto made = NewNode();
    made->name = where->names.back();
    made->held = true;
    made->body->contents = mark;
    made->body->security = parent->body->security;
    made->heldWithDeleteSharing = heldWhenMade_.count(mempath::Key(*where)) != 0;
    parent->Add(std::move(made));
    code = 0;
    return std::make_unique<HeldFile>(*this, path);
}

std::uint32_t MemFileSystem::ReadMark(const std::string& path, std::string& bytes) {
    LetPendingGo();
    const std::optional<Path> where = Resolve(path);
    const std::optional<Located> found = where ? Followed(*where) : std::nullopt;
    if (!found || found->node == nullptr) return 2;
    if (found->node->IsFolder() || found->node->pending) return 5;
    if (found->node->held) return 32;
    bytes = found->node->body->contents.substr(0, 512);
    return 0;
}

bool MemFileSystem::Identify(const std::string& path, FileIdentity& identity) {
    LetPendingGo();
    const std::optional<Path> where = Resolve(path);
    const std::optional<Located> found = where ? Followed(*where) : std::nullopt;
    if (!found || found->node == nullptr || found->node->pending) return false;
    Path final = found->stored;
    final.trailingBackslash = false;
    final.extended = true;
    // Only the names hold the file's body.
    identity.links = static_cast<std::uint32_t>(found->node->body.use_count());
    identity.finalPath = mempath::Format(final, false);
    identity.security = found->node->body->security;
    identity.created = found->node->body->created;
    return true;
}

void MemFileSystem::Wait(std::uint32_t milliseconds) {
    LetPendingGo();
    waited_ += milliseconds;
}

std::uint32_t MemFileSystem::RemoveFile(const std::string& path) {
    LetPendingGo();
    const std::optional<Path> where = Resolve(path);
    if (!where || where->names.empty()) return 3;
    Path folderPath = *where;
    folderPath.names.pop_back();
    Node* folder = Find(folderPath);
    Node* file = Find(*where);
    if (folder == nullptr || file == nullptr) return 2;
    if (file->IsFolder() || file->pending || file->deleteDenied) return 5;
    if (file->held) return 32;
    if (folder->unwritable) return 5;
    if (const std::uint32_t failure = Injection(removeFailures_, mempath::Key(*where))) return failure;
    if (folder->keepsEntries) return folder->removalsAnswerDone ? 0 : 5;
    Drop(*folder, file);
    return 0;
}

std::uint32_t MemFileSystem::LookUp(const std::string& path, std::uint32_t& attributes) {
    LetPendingGo();
    const std::optional<Path> where = Resolve(path);
    if (!where) return 3;
    Path folderPath = *where;
    if (!folderPath.names.empty()) folderPath.names.pop_back();
    const Node* folder = Find(folderPath);
    if (folder == nullptr || !folder->IsFolder()) return 3;
    const Node* node = Find(*where);
    if (node == nullptr) return 2;
    if (node->pending) return 5;
    attributes = node->attributes;
    return 0;
}

std::uint32_t MemFileSystem::RemoveMarked(const std::string& path, const std::string& mark) {
    LetPendingGo();
    const std::optional<Path> where = Resolve(path);
    if (!where || where->names.empty()) return 3;
    Path folderPath = *where;
    folderPath.names.pop_back();
    Node* folder = Find(folderPath);
    Node* file = Find(*where);
    if (folder == nullptr) return 3;
    if (file == nullptr) return 2;
    // The open that asks for removal: refused where no removal may be asked
    // for, and by a hold, which shares no writing.
    if (file->IsFolder() || file->pending || file->deleteDenied) return 5;
    if (file->held) return 32;
    // A link's own entry is read, and holds no mark.
    if (!file->linkTo.empty() || file->body->contents != mark) return 13;
    if (folder->unwritable) return 5;
    if (const std::uint32_t failure = Injection(removeFailures_, mempath::Key(*where))) return failure;
    if (folder->keepsEntries) return folder->removalsAnswerDone ? 0 : 5;
    Drop(*folder, file);
    return 0;
}

void MemFileSystem::Drop(Node& folder, Node* entry) {
    if (!entry->heldWithDeleteSharing && pendingOperations_ == 0) {
        folder.Remove(entry);
        return;
    }
    entry->pending = true;
    entry->pendingUntil = entry->heldWithDeleteSharing ? 0 : operations_ + pendingOperations_;
    ++pendingEntries_;
}

void MemFileSystem::LetPendingGo() {
    ++operations_;
    if (pendingEntries_ == 0) return;
    struct Walker {
        MemFileSystem& fs;
        void Walk(Node& folder) {
            for (std::size_t i = 0; i < folder.children.size();) {
                Node* child = folder.children[i].get();
                if (child->pending && child->pendingUntil != 0 && child->pendingUntil <= fs.operations_) {
                    folder.Remove(child);
                    --fs.pendingEntries_;
                    continue;
                }
                if (child->IsFolder()) Walk(*child);
                ++i;
            }
        }
    } walker{*this};
    for (const auto& root : roots_) walker.Walk(*root);
}

std::string MemFileSystem::ErrorText(std::uint32_t code) {
    const auto found = errorTexts_.find(code);
    return found == errorTexts_.end() ? std::string() : found->second;
}

int MemFileSystem::CompareNoCase(const std::string& a, const std::string& b) {
    if (compare_) return compare_(a, b);
    // std::string compares its bytes as unsigned.
    const int order = ascii::LowerAll(a, codePage_).compare(ascii::LowerAll(b, codePage_));
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

bool MemFileSystem::SortKey(const std::string& name, std::string& key) {
    if (!sortKeys_) {
        key.clear();
        return false;
    }
    // std::string compares its bytes as unsigned, like CompareNoCase.
    key = sortKey_ ? sortKey_(name) : ascii::LowerAll(name, codePage_);
    return true;
}

bool MemFileSystem::SameNameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && memcase::Folded(a, codePage_) == memcase::Folded(b, codePage_);
}

std::string MemFileSystem::FoldedName(const std::string& name) { return memcase::Folded(name, codePage_); }

std::uint32_t MemFileSystem::FileIdOf(const std::string& path, FileId& id) {
    const std::optional<Path> where = Resolve(path);
    if (!where) return 3;
    bool loop = false;
    const std::optional<Located> found = Followed(*where, 0, &loop);
    if (loop) return kLinkLoop;
    if (!found || found->folder == nullptr) return 3;
    if (found->node == nullptr) return 2;
    id = FileId{std::hash<std::string>{}(memcase::Folded(found->stored.root, codePage_)), 0, found->node->body->index};
    return 0;
}

std::uint32_t MemFileSystem::StampOf(const std::string& path, FileStamp& stamp) {
    const std::optional<Path> where = Resolve(path);
    const std::optional<Located> found = where ? Followed(*where) : std::nullopt;
    if (!found || found->node == nullptr) return 2;
    if (found->node->IsFolder()) return 5;
    stamp = FileStamp{found->node->body->contents.size(), found->node->body->written};
    return 0;
}

std::uint32_t MemFileSystem::MakeEmptyFile(const std::string& path, FileId& id) {
    const std::optional<Path> where = Resolve(path);
    if (!where || where->names.empty() || where->trailingBackslash) return 3;
    Path parentPath = *where;
    parentPath.names.pop_back();
    Node* parent = Find(parentPath);
    if (parent == nullptr || !parent->IsFolder()) return 3;
    if (Find(*where) != nullptr) return 80;
    if (parent->unwritable) return 5;
    auto made = NewNode();
    made->name = where->names.back();
    made->body->security = parent->body->security;
    id = FileId{std::hash<std::string>{}(memcase::Folded(Locate(parentPath)->stored.root, codePage_)), 0,
                made->body->index};
    parent->Add(std::move(made));
    return 0;
}

std::uint32_t MemFileSystem::RemoveIfSameFile(const std::string& path, const FileId& id) {
    FileId now;
    const std::optional<Path> where = Resolve(path);
    Node* node = where ? Find(*where) : nullptr;
    if (node == nullptr) return 2;
    if (!node->linkTo.empty() || node->IsFolder()) return 13;
    if (const std::uint32_t looked = FileIdOf(path, now)) return looked;
    if (!(now == id)) return 13;
    return RemoveFile(path);
}

CodePage MemFileSystem::LeadBytes() { return codePage_; }
