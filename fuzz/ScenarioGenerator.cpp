// Each kind of thing an input draws has a function of its own, and Draw()
// calls them in a fixed order. That order and the ranges drawn are what a
// kept input in fuzz/corpus/ means: a new kind of thing is drawn after the
// existing ones (an input that runs out of bytes draws the lowest value of
// each range, so the lowest should draw nothing), or takes a value that drew
// nothing (a target's 8 to 11), so that the kept inputs still build the
// trees they broke; replaying them shows whether they do.
#include "ScenarioGenerator.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "PlainPathRules.h"
#include "WorkFolder.h"

namespace fuzz {

namespace {

const char kNameBytes[] = "aAbBzZ19 ._-~\xE1\xF1\x83\x95";
// Names the system's ordinary path rules read otherwise: trailing dots and
// blanks, devices with and without an extension.
const std::vector<std::string> kSpecialNames = {
    "2023.", "2023", "2023. .", "2023 ",  "a..",  "a. ",   ".",      " ",       "nul",  "NUL.pdf", "con", "con.x",
    "aux",   "prn",  "com1",    "COM9.a", "lpt1", "lpt9.", "conin$", "CONOUT$", "nul ", "com0",    "lpt"};
// Codes of a copy that breaks or is refused: the temporary refused (5, 19),
// another volume (17), in use (32, 33), a share that drops (59, 64), a
// full disk (112), a device gone (1167).
const std::vector<std::uint32_t> kFailures = {5, 17, 19, 32, 33, 59, 64, 112, 1167};
const char kTextBytes[] = "\\\\\\/:..*?aAbB1 \xE1\x83\x5C\x95";
// The drives and the share every tree starts from; the folders drawn come
// after them.
const std::vector<std::string> kRoots = {"C:\\", "D:\\", "\\\\SRV\\SHARE"};

std::string Join(const std::string& folder, const std::string& name) {
    return (!folder.empty() && folder.back() == '\\' ? folder : folder + "\\") + name;
}

// ASCII letters in the other case.
std::string OtherCase(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 32);
        } else if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c + 32);
        }
    }
    return text;
}

class ScenarioDraw {
public:
    ScenarioDraw(const std::uint8_t* data, std::size_t size, MemFileSystem& fs) : in_(data, size), fs_(fs) {}

    Scenario Draw() {
        DrawCodePage();
        DrawNameRendering();
        AddRoots();
        const int nodes = in_.ConsumeIntegralInRange(0, 40);
        for (int i = 0; i < nodes; ++i) Refusable([&] { DrawNode(); });
        const int faults = in_.ConsumeIntegralInRange(0, 4);
        for (int i = 0; i < faults; ++i) Refusable([&] { DrawTreeFault(); });
        Refusable([&] { fs_.SetCurrentFolder(Pick(folders_)); });
        DrawFolderText();
        DrawFileName();
        // Give some folders the file, so that copies succeed as well as fail.
        if (in_.ConsumeBool()) {
            for (const std::string& folder : folders_) {
                if (in_.ConsumeBool()) Refusable([&] { AddSource(folder); });
            }
        }
        const int copyFaults = in_.ConsumeIntegralInRange(0, 6);
        for (int i = 0; i < copyFaults; ++i) Refusable([&] { DrawCopyFault(); });
        const std::vector<std::string> subfolders(folders_.begin() + static_cast<std::ptrdiff_t>(kRoots.size()),
                                                  folders_.end());
        for (const std::string& folder : subfolders) Refusable([&] { DrawTarget(folder); });
        const int leftovers = in_.ConsumeIntegralInRange(0, 3);
        for (int i = 0; i < leftovers; ++i) DrawLeftover();
        const int folderFaults = in_.ConsumeIntegralInRange(0, 2);
        for (int i = 0; i < folderFaults; ++i) Refusable([&] { DrawFolderFault(i); });
        // Drawn last, so that the kept inputs still build what they built.
        for (const std::string& folder : subfolders) Refusable([&] { DrawReparseTag(folder); });
        DrawPendingRemovals();
        return s_;
    }

private:
    // What the in-memory file system refuses to set up (a name taken, a
    // folder missing) is left out, and the draw goes on.
    template <typename Step>
    static void Refusable(Step step) {
        try {
            step();
        } catch (const std::invalid_argument&) {
        }
    }

    template <typename T>
    const T& Pick(const std::vector<T>& items) {
        return items[in_.ConsumeIntegralInRange<std::size_t>(0, items.size() - 1)];
    }

    std::string RandomText(const char* alphabet, std::size_t alphabetSize, std::size_t maxLength) {
        const std::size_t length = in_.ConsumeIntegralInRange<std::size_t>(0, maxLength);
        std::string text;
        for (std::size_t i = 0; i < length; ++i) {
            // Now and then a raw byte, so that every byte value can appear.
            if (in_.ConsumeIntegralInRange(0, 15) == 0)
                text += static_cast<char>(in_.ConsumeIntegral<unsigned char>());
            else
                text += alphabet[in_.ConsumeIntegralInRange<std::size_t>(0, alphabetSize - 2)];
        }
        return text;
    }
    std::string RandomName(std::size_t maxLength) { return RandomText(kNameBytes, sizeof kNameBytes, maxLength); }
    std::string RandomBytes() { return RandomName(4); }
    std::string RandomFolderText(std::size_t maxLength) { return RandomText(kTextBytes, sizeof kTextBytes, maxLength); }

    // The extension of the file name as the system keeps it.
    std::string TargetExtension() const { return WithoutTrailingDotsAndBlanks(PlainExtension(s_.fileName, s_.dbcs)); }

    void DrawCodePage() {
        s_.dbcs = in_.ConsumeBool();
        if (s_.dbcs) fs_.UseCodePage932();
    }

    // A conversion with best fit turns characters into separators; one
    // without it gives '?'. '~' in a stored name stands for such a character.
    void DrawNameRendering() {
        const char kRendered[] = {0, '\\', '/', ':', '?', '*'};
        s_.rendered = kRendered[in_.ConsumeIntegralInRange<std::size_t>(0, sizeof kRendered - 1)];
        if (s_.rendered == 0) return;
        const char to = s_.rendered;
        fs_.HandOutNamesAs([to](const std::string& stored) {
            std::string name = stored;
            for (char& c : name)
                if (c == '~') c = to;
            return name;
        });
    }

    void AddRoots() {
        folders_ = kRoots;
        Refusable([&] {
            fs_.AddFolder("D:\\");
            fs_.AddFolder("\\\\SRV\\SHARE");
        });
    }

    // A folder or a file with attribute bits, in a folder drawn before.
    void DrawNode() {
        const std::string name = in_.ConsumeIntegralInRange(0, 5) == 0 ? Pick(kSpecialNames) : RandomName(6);
        // Set up in extended-length form, so that the name stays as it is.
        const std::string path = ExtendedForm(Join(Pick(folders_), name));
        const std::uint32_t bits = in_.ConsumeIntegral<std::uint8_t>() &
                                   (attr::kHidden | attr::kSystem | attr::kVolume | MemFileSystem::kReadOnly);
        if (in_.ConsumeIntegralInRange(0, 2) != 0) {
            fs_.AddFolder(path, in_.ConsumeBool() ? bits : 0);
            folders_.push_back(OrdinaryForm(path));
        } else {
            const std::string contents = RandomBytes();
            fs_.AddFile(path, contents, bits);
            files_.push_back(OrdinaryForm(path));
        }
    }

    // A folder that refuses to be entered or listed, copies to a name that
    // fail, or an error text.
    void DrawTreeFault() {
        switch (in_.ConsumeIntegralInRange(0, 3)) {
        case 0: fs_.DenyEnter(ExtendedForm(Pick(folders_))); break;
        case 1: fs_.DenyList(ExtendedForm(Pick(folders_))); break;
        case 2: {
            const std::string folder = Pick(folders_);
            const std::string name = RandomName(6);
            fs_.FailCopiesTo(ExtendedForm(Join(folder, name)), in_.ConsumeIntegralInRange<std::uint32_t>(1, 200));
            break;
        }
        default: {
            const std::uint32_t code = in_.ConsumeIntegralInRange<std::uint32_t>(1, 200);
            fs_.SetErrorText(code, RandomFolderText(300));
            break;
        }
        }
    }

    // A folder text near the tree most of the time, raw bytes now and then.
    void DrawFolderText() {
        const std::string base = Pick(folders_);
        switch (in_.ConsumeIntegralInRange(0, 5)) {
        case 0: s_.folderText = base; break;
        case 1: s_.folderText = base + "\\"; break;
        case 2: s_.folderText = PlainLastName(base, s_.dbcs); break;
        case 3: s_.folderText = base.size() > 2 ? base.substr(2) : base; break;
        case 4: s_.folderText = base + RandomFolderText(8); break;
        default: s_.folderText = RandomFolderText(24); break;
        }
    }

    // The name of a file in the tree, or random text.
    void DrawFileName() {
        s_.fileName = in_.ConsumeBool() && !files_.empty() ? PlainLastName(Pick(files_), s_.dbcs)
                                                           : RandomFolderText(16);
    }

    // The file of the file-name text in `folder`.
    void AddSource(const std::string& folder) {
        const std::string contents = RandomBytes();
        fs_.AddFile(ExtendedForm(Join(folder, s_.fileName)), contents);
        files_.push_back(Join(folder, s_.fileName));
    }

    // Failures between the copy and the replacement: a source that breaks
    // part-way, a rename or a copy onto the target that fails (for good or
    // for some attempts), a temporary that cannot be made.
    void DrawCopyFault() {
        const std::string folder = ExtendedForm(Pick(folders_));
        const std::uint32_t code = Pick(kFailures);
        switch (in_.ConsumeIntegralInRange(0, 4)) {
        case 0: fs_.BreakCopiesFrom(Join(folder, s_.fileName), code); break;
        case 1: fs_.FailMovesTo(folder + TargetExtension(), code); break;
        case 2:
            fs_.FailCopiesTo(Join(folder, kWorkFolderName + std::string("1\\1") + kTemporaryExtension), code);
            break;
        case 3: fs_.FailCopiesTo(folder + TargetExtension(), code); break;
        default: {
            // A lock that lasts some attempts, or for good.
            const std::uint32_t attempts = in_.ConsumeBool() ? MemFileSystem::kAlways
                                                             : in_.ConsumeIntegralInRange<std::uint32_t>(1, 7);
            fs_.FailMovesTo(folder + TargetExtension(), code, attempts);
            break;
        }
        }
    }

    // What Windows shows and Wine hides: a target listed as a reparse point
    // that is no link (a cloud placeholder, a deduplicated or compressed
    // file), or as a symbolic link.
    void DrawReparseTag(const std::string& folder) {
        if (in_.ConsumeIntegralInRange(0, 7) != 0) return;
        const std::string target = ExtendedForm(folder + TargetExtension());
        if (!fs_.Contents(target)) return;
        constexpr std::uint32_t kTags[] = {reparse::kCloud, 0x9000301A, reparse::kDeduplicated, reparse::kCompressed,
                                           reparse::kSymbolicLink};
        fs_.SetReparseTag(target, kTags[in_.ConsumeIntegralInRange<std::size_t>(0, std::size(kTags) - 1)]);
    }

    // Removals that stay delete pending a while, as on FAT32, exFAT and
    // shares where a scanner or an indexer holds what is removed.
    void DrawPendingRemovals() {
        if (in_.ConsumeIntegralInRange(0, 3) == 0)
            fs_.KeepRemovalsPending(in_.ConsumeIntegralInRange<std::uint32_t>(1, 6));
    }

    // A target of some kind beside the subfolder `folder`, or none.
    void DrawTarget(const std::string& folder) {
        const std::string target = ExtendedForm(folder + TargetExtension());
        const std::string bytes = RandomBytes();
        switch (in_.ConsumeIntegralInRange(0, 11)) {
        case 0: fs_.AddFile(target, bytes); break;
        case 1: AddTargetInOtherCase(target, bytes); break;
        case 2: AddLinkToFile(target); break;
        case 3: AddLinkToNothing(target); break;
        case 4: AddNameOfAFile(target); break;
        case 5: AddTargetWithOtherRights(target, bytes); break;
        case 6: AddHeldTarget(target, bytes); break;
        case 7: AddReadOnlyOrHiddenTarget(target, bytes); break;
        case 8: AddLinkToOtherCase(target, bytes); break;
        case 9: AddTargetWithoutRemovalRight(target, bytes); break;
        default: break;
        }
    }

    void AddTargetInOtherCase(const std::string& target, const std::string& bytes) {
        const std::size_t slash = target.rfind('\\');
        fs_.AddFile(target.substr(0, slash + 1) + OtherCase(target.substr(slash + 1)), bytes);
    }

    // A symbolic link to a file of the tree, listed as a reparse point or not.
    void AddLinkToFile(const std::string& target) {
        if (files_.empty()) return;
        const std::string to = ExtendedForm(Pick(files_));
        fs_.AddLink(target, to, in_.ConsumeBool() ? attr::kReparsePoint : 0);
    }

    // A symbolic link to a file that does not exist.
    void AddLinkToNothing(const std::string& target) {
        fs_.AddLink(target, ExtendedForm(Join(Pick(folders_), "falta" + TargetExtension())));
    }

    // Another name of a file of the tree.
    void AddNameOfAFile(const std::string& target) {
        if (files_.empty()) return;
        const std::string other = ExtendedForm(Pick(files_));
        fs_.AddHardLink(target, other);
        // One group for all the names of one file.
        bool joined = false;
        for (LinkGroup& group : s_.groups) {
            if (group.front() != other) continue;
            group.push_back(target);
            joined = true;
        }
        if (!joined) s_.groups.push_back(LinkGroup{other, target});
    }

    // A link to a file whose name differs from the link's in letter case
    // alone, as a folder that holds both names can have.
    void AddLinkToOtherCase(const std::string& target, const std::string& bytes) {
        const std::size_t slash = target.rfind('\\');
        const std::string other = target.substr(0, slash + 1) + OtherCase(target.substr(slash + 1));
        if (other == target) return;
        fs_.AddFile(other, bytes);
        fs_.AddLink(target, other);
    }

    // A target the user may write but not remove or replace.
    void AddTargetWithoutRemovalRight(const std::string& target, const std::string& bytes) {
        fs_.AddFile(target, bytes);
        fs_.DenyRemovalOf(target);
    }

    void AddTargetWithOtherRights(const std::string& target, const std::string& bytes) {
        fs_.AddFile(target, bytes);
        fs_.SetSecurity(target, "otros derechos");
    }

    // Held open by another program.
    void AddHeldTarget(const std::string& target, const std::string& bytes) {
        fs_.AddFile(target, bytes);
        fs_.Hold(target);
    }

    void AddReadOnlyOrHiddenTarget(const std::string& target, const std::string& bytes) {
        fs_.AddFile(target, bytes, in_.ConsumeBool() ? MemFileSystem::kReadOnly : attr::kHidden);
    }

    // A folder of a run: a stopped one's with its temporaries, the file it
    // held or not, a user's own file, a temporary that cannot be removed; or
    // a live one's, whose file is held.
    void DrawLeftover() {
        Leftover left;
        const std::string name = kWorkFolderName + std::to_string(in_.ConsumeIntegralInRange(1, 3));
        left.folder = ExtendedForm(Join(Pick(folders_), name));
        // One scenario for each folder; and a folder named so, which a
        // parent's name ending in a lead byte would swallow.
        std::string read;
        if (fs_.IsFolder(left.folder) || !fs_.FullPath(left.folder, read) || PlainLastName(read, s_.dbcs) != name)
            return;
        // Refused part-way, the folder is not the scenario's.
        Refusable([&] {
            fs_.AddFolder(left.folder, attr::kHidden);
            const int temporaries = in_.ConsumeIntegralInRange(0, 2);
            for (int t = 0; t < temporaries; ++t) AddLeftTemporary(left);
            if (in_.ConsumeBool()) AddLeftHold(left);
            if (in_.ConsumeIntegralInRange(0, 3) == 0) fs_.AddFile(left.folder + "\\notas.tmp.txt", "del usuario");
            s_.leftovers.push_back(left);
        });
    }

    // A numbered temporary, now and then one whose removal is refused.
    void AddLeftTemporary(Leftover& left) {
        const std::string temporary = left.folder + "\\" + std::to_string(in_.ConsumeIntegralInRange(1, 12)) +
                                      kTemporaryExtension;
        const std::string contents = RandomBytes();
        fs_.AddFile(temporary, contents);
        left.ours.push_back(temporary);
        if (in_.ConsumeIntegralInRange(0, 3) != 0) return;
        const std::uint32_t code = in_.ConsumeBool() ? 5 : 32;
        const std::uint32_t attempts = in_.ConsumeBool() ? MemFileSystem::kAlways
                                                         : in_.ConsumeIntegralInRange<std::uint32_t>(1, 7);
        fs_.FailRemovesOf(temporary, code, attempts);
        left.mayStay.push_back(temporary);
    }

    // The held file with the run's mark, held still by a live run.
    void AddLeftHold(Leftover& left) {
        fs_.AddFile(left.folder + "\\" + kHoldName, kHoldMark);
        left.marked = true;
        left.ours.push_back(left.folder + "\\" + kHoldName);
        left.live = in_.ConsumeBool();
        if (left.live) fs_.Hold(left.folder + "\\" + kHoldName);
    }

    // Other rights for a folder, or no writes in it.
    void DrawFolderFault(int index) {
        const std::string folder = ExtendedForm(Pick(folders_));
        if (in_.ConsumeBool()) {
            fs_.SetSecurity(folder, "carpeta " + std::to_string(index));
        } else {
            fs_.DenyWrites(folder);
            s_.unwritable.push_back(folder);
        }
    }

    FuzzedDataProvider in_;
    MemFileSystem& fs_;
    Scenario s_;
    std::vector<std::string> folders_;  // ordinary form, the roots first
    std::vector<std::string> files_;    // ordinary form
};

}  // namespace

Scenario DrawScenario(const std::uint8_t* data, std::size_t size, MemFileSystem& fs) {
    return ScenarioDraw(data, size, fs).Draw();
}

}  // namespace fuzz
