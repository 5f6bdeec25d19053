#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "config/env.h"
#include "config/environment.h"
#include "error/result.h"
#include "records/record_fwd.h"

namespace brv::config {

// The record of config.json in the configuration directory.
struct GlobalConfig {
  std::string version = "1";
  // Environment text ("prod", ...) to the default workspace ID. Also read
  // under the older name defaultSpaceIds.
  std::map<std::string, std::string> default_workspace_ids;
  std::vector<std::string> experiments;
  // Unset, true or false: whether to use the credential store.
  std::optional<bool> keyring;

  bool operator==(const GlobalConfig&) const = default;
};
BRV_DECLARE_RECORD(GlobalConfig);

// The file text of a record: pretty JSON without a final line feed.
Result<std::string> serialize_global_config(const GlobalConfig& config);
// Reads the file text; a failure is "Failed to parse config.json".
Result<GlobalConfig> parse_global_config(std::string_view text);

// Reads config.json; a missing file gives the default record.
Result<GlobalConfig> read_config_json(const Env& env);
// Writes config.json whole (creating the configuration directory).
Status write_config_json(const Env& env, const GlobalConfig& config);
// Reads, changes and writes config.json holding the configuration
// directory's lock throughout, so concurrent runs never drop each other's
// changes. `change` edits the record and returns whether to write it.
Status update_config_json(const Env& env, const std::function<bool(GlobalConfig&)>& change);
// Stores `workspace_id` as the environment's default; the file is not
// written when it already holds exactly that ID.
Status set_default_workspace(const Env& env, Environment environment, const std::string& workspace_id);
// Removes the environment's default and writes the file in every case.
Status clear_default_workspace(const Env& env, Environment environment);

}  // namespace brv::config
