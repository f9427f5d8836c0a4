// The checks before the run: the program's path rules on the input's texts
// against the plain ones, and the listing against the one expected of the
// folder it leaves current.
#pragma once

#include <string>

#include "Listing.h"
#include "MemFileSystem.h"
#include "Scenario.h"

namespace fuzz {

// The folder prefix, the extension and the last name of `text`.
void CheckTextRules(const std::string& text, MemFileSystem& fs, bool dbcs);

// Lists the scenario's folder text into `names`; `listed`: the folder
// enumerated, ending in its separator, when a name was listed.
void CheckListing(const Scenario& s, MemFileSystem& fs, NameList& names, std::string& listed);

}  // namespace fuzz
