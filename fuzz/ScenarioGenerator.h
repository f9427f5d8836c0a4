// The fuzz target's input bytes turned into a scenario: a random tree on two
// drives and a share, injected failures, a folder text and a file-name text.
#pragma once

#include <cstddef>
#include <cstdint>

#include "MemFileSystem.h"
#include "Scenario.h"

namespace fuzz {

// Builds the tree in `fs` and returns what the checks need to know of it.
// The same bytes always draw the same scenario, so that two file systems
// built from one input are alike and a kept input replays what it broke.
Scenario DrawScenario(const std::uint8_t* data, std::size_t size, MemFileSystem& fs);

}  // namespace fuzz
