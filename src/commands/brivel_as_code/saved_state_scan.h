#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "commands/brivel_as_code/saved_state.h"
#include "config/env.h"
#include "config/environment.h"
#include "error/result.h"

// The saved states of one environment's store, as the state listing finds them.
namespace brv::commands::brivel_as_code {

struct StateListEntry {
  std::string name;          // the file name without ".json"
  std::string workspace_id;  // the name of the directory holding the file
  std::filesystem::path path;
  SavedState state;
};

// Every state of the environment's store, in directory order. No store is an
// empty list; files that do not parse or cannot be migrated are left out;
// a file or directory that cannot be read ends the scan with its error.
Result<std::vector<StateListEntry>> list_saved_states(const config::Env& env, config::Environment environment);

}  // namespace brv::commands::brivel_as_code
