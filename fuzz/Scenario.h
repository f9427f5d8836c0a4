// What an input drew that the checks need to know: the texts typed in the
// window and the parts of the tree that the file system does not tell.
// Paths in extended-length form unless said otherwise.
#pragma once

#include <string>
#include <vector>

namespace fuzz {

// The names of one file.
using LinkGroup = std::vector<std::string>;

// A run's folder that the scenario leaves in a folder, as a stopped run or
// a live one leaves it.
struct Leftover {
    std::string folder;
    bool live = false;                 // its file held, as by a run that goes on
    bool marked = false;               // its held file holds the run's mark
    std::vector<std::string> ours;     // what a run makes there: temporaries, the held file
    std::vector<std::string> mayStay;  // whose removal is refused
};

struct Scenario {
    bool dbcs = false;  // code page 932
    char rendered = 0;  // what '~' in a stored name is handed out as, or 0
    std::string folderText;
    std::string fileName;
    std::vector<LinkGroup> groups;
    std::vector<Leftover> leftovers;
    std::vector<std::string> unwritable;  // folders that take no new entry
};

}  // namespace fuzz
