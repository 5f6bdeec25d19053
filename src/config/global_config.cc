/*
 * Keeps config.json, the per-user record of each environment's default workspace ID, the
 * experiments and the keyring choice. The field table maps each member to its JSON key, and
 * serialize_global_config and parse_global_config turn records into file text and back through it.
 * read_config_json and write_config_json move whole records between the file and memory.
 * update_config_json combines them under the configuration directory's lock so that one read,
 * change and write cycle cannot interleave with another. The default-workspace setters are edits
 * passed to update_config_json.
 */
#include "config/global_config.h"

#include "config/dirs.h"
#include "config/record_text.h"
#include "config/state_file.h"
#include "config/state_lock.h"
#include "records/field_table.h"

namespace brv::config {

BRV_DEFINE_RECORD(GlobalConfig,
                  field<&Self::version>("version"),
                  field<&Self::default_workspace_ids>("defaultWorkspaceIds", alias("defaultSpaceIds"), Read::Default),
                  field<&Self::experiments>("experiments", Read::Default, Write::OmitWhenEmpty),
                  field<&Self::keyring>("keyring", Write::OmitWhenAbsent));

namespace {
constexpr const char* kConfigFileName = "config.json";
}  // namespace

Result<std::string> serialize_global_config(const GlobalConfig& config) {
  return record_to_text(config, "Failed to serialize config");
}

Result<GlobalConfig> parse_global_config(std::string_view text) {
  return record_from_text<GlobalConfig>(text, "Failed to parse config.json");
}

Result<GlobalConfig> read_config_json(const Env& env) {
  BRV_TRY(auto dir, config_dir(env));
  BRV_TRY(auto text, read_state_file(dir / kConfigFileName, "Failed to read config.json"));
  // A missing file reads as a default record, so a first run sees version "1" and no defaults.
  if (!text) return GlobalConfig{};
  return parse_global_config(*text);
}

Status write_config_json(const Env& env, const GlobalConfig& config) {
  BRV_TRY(auto dir, ensure_config_dir(env));
  BRV_TRY(auto bytes, serialize_global_config(config));
  return write_state_file(dir / kConfigFileName, bytes, "Failed to write config.json");
}

Status update_config_json(const Env& env, const std::function<bool(GlobalConfig&)>& change) {
  // The lock lives until the function returns, so it covers both the read and the write; an edit
  // returning false skips the write but has still read under the lock.
  BRV_TRY(platform::FileLock lock, lock_config_dir(env));
  BRV_TRY(auto config, read_config_json(env));
  if (!change(config)) return {};
  return write_config_json(env, config);
}

Status set_default_workspace(const Env& env, Environment environment, const std::string& workspace_id) {
  return update_config_json(env, [&](GlobalConfig& config) {
    std::string key(environment_text(environment));
    auto it = config.default_workspace_ids.find(key);
    // Returning false when the stored ID already matches leaves the file untouched.
    if (it != config.default_workspace_ids.end() && it->second == workspace_id) return false;
    config.default_workspace_ids[key] = workspace_id;
    return true;
  });
}

Status clear_default_workspace(const Env& env, Environment environment) {
  return update_config_json(env, [&](GlobalConfig& config) {
    config.default_workspace_ids.erase(std::string(environment_text(environment)));
    return true;
  });
}

}  // namespace brv::config
