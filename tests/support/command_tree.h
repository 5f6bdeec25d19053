#pragma once

// Walks of the real command tree for the tests that check a rule of every
// leaf (the pre-steps a family's leaves run) instead of a typed list.

#include <map>
#include <vector>

#include "cli/command.h"
#include "support/command_line.h"

namespace brv::testing {

// Every leaf of the tree below `path` (hidden ones included), in definition
// order, as the words that reach it from there.
std::vector<Words> leaves_below(const cli::Command& root, const Words& path);

// `family` followed by `leaf` and the words the leaf needs to get past
// parsing: its own from `given` when it has some, else a dashed UUID for
// every required argument the tree declares.
Words leaf_line(const cli::Command& root, const Words& family, const Words& leaf,
                const std::map<Words, Words>& given);

}  // namespace brv::testing
