// What the run through the window is measured against: the copy run with a
// window that does nothing, a bare CopyFileA loop, the loop a user would
// write for cmd, and the listing beside a bare enumeration.
#pragma once

#include <cstddef>
#include <string>

#include "copy/Listing.h"

namespace bench {

inline const std::string kFileName = "acta.pdf";
inline const std::string kExtension = ".pdf";

NameList Names(const std::string& folder);
void DeleteTargets(const std::string& folder, const NameList& names);

double TimeNullRun(const std::string& folder);
// Fails when any copy fails: every tree holds the file in every subfolder.
double TimeBareLoop(const std::string& folder, const NameList& names);
// A "for /d ... copy /y" batch file, written to `batch`, run by cmd.
double TimeCmdLoop(const std::string& batch, const std::string& folder);
double TimeListing(const std::string& folder, std::size_t& count);
double TimeEnumeration(const std::string& folder, std::size_t& count);

}  // namespace bench
