// The checks of the run: it runs on the scenario's tree as the window's
// texts say, and then its lines, counts and paths must be the expected ones,
// and the tree must hold what the run may leave: no file lost or changed but
// a copied target, no folder of the run left, no folder written but those
// the run writes in.
#pragma once

#include <string>

#include "Listing.h"
#include "MemFileSystem.h"
#include "Scenario.h"

namespace fuzz {

// `names`: what the listing gave; `listed`: the folder it enumerated, where
// every copy is made.
void CheckRun(const Scenario& s, MemFileSystem& fs, const NameList& names, const std::string& listed);

}  // namespace fuzz
