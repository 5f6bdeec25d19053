/*
 * Reads and checks what placing a custom block needs: the --bindings argument, the worker ID in
 * the project file, and which deployed custom block capability to place. bindings_from_arg takes
 * inline JSON or an "@" file and parses it with records::read_bindings. It then checks the
 * bindings in order against one shared key set, rewriting each data_source_id to the form
 * check_uuid returns. load_deployed_worker reads the run's project record. choose_custom_block_key
 * works only on the capability list it is given. Each refusal is a CliError carrying a hint.
 */
#include "commands/workers/custom_block/deployed.h"

#include <algorithm>
#include <cerrno>
#include <set>

#include <fmt/format.h>

#include "config/environment.h"
#include "config/project_file.h"
#include "ids/id_text.h"
#include "output/server_text.h"
#include "platform/file_read.h"
#include "text/utf8.h"

namespace brv::commands::workers::custom_block {

namespace {

// The largest bindings file read.
constexpr std::size_t kMaxBindingsBytes = 16 * 1024 * 1024;

constexpr const char* kDeployHint = "Run `brv workers deploy`, then try again.";

// The path is the text after "@", so "@" alone arrives empty and gets the user error. A failed
// read keeps the reader's failure as the error source, and the path is shown made valid UTF-8.
Result<std::string> read_bindings_file(std::string_view path) {
  if (path.empty()) {
    return error::user_error_with_hint("`--bindings @` is missing a file path.",
                                       "Use `--bindings @bindings.json` or pass a JSON array.");
  }
  platform::FileRead file = platform::read_named_text(std::filesystem::path(std::string(path)), kMaxBindingsBytes);
  if (file.ok()) return std::move(file.content);
  return CliError::io(fmt::format("Failed to read bindings from {}", text::to_utf8_lossy(path)), file.failure());
}

Status check_binding(records::DataSourceBinding& binding, std::set<std::string>& seen_keys) {
  // The key must be non-empty once trimmed, but the untrimmed key goes into seen_keys, so "a" and
  // " a" count as different keys. For keys "x", "y", "x", insert(...).second is false on the
  // third, and the check fails there.
  if (ids::trim_white_space(binding.key).empty() || !seen_keys.insert(binding.key).second) {
    return error::user_error_with_hint("Binding keys must be nonempty and unique.",
                                       "Use each data-source key from the custom block declaration once.");
  }
  // A value check_uuid rejects and the nil UUID are refused alike. On success the binding keeps
  // the text check_uuid returned, not what the user wrote.
  std::optional<std::string> id = ids::check_uuid(binding.data_source_id);
  if (!id || *id == ids::kNilUuid) {
    return error::user_error_with_hint(
        fmt::format("Invalid data_source_id for binding `{}`.", binding.key),
        "Use a data source UUID. Run `brv datasources resolve <database-id>` if you have a database ID.");
  }
  binding.data_source_id = std::move(*id);
  return {};
}

// Names the file in messages: the run's project file path made valid UTF-8, or "workers.json" when
// the run has no path.
std::string project_file_name(const std::optional<std::filesystem::path>& project_file) {
  if (!project_file) return "workers.json";
  return text::to_utf8_lossy(project_file->native());
}

}  // namespace

Result<std::vector<records::DataSourceBinding>> bindings_from_arg(std::string_view text) {
  std::string json_text;
  // Only a leading "@" means a file; any other text, the empty text included, is parsed as JSON
  // itself.
  if (!text.empty() && text.front() == '@') {
    BRV_TRY(json_text, read_bindings_file(text.substr(1)));
  } else {
    json_text = std::string(text);
  }
  json::ReadResult<std::vector<records::DataSourceBinding>> read = records::read_bindings(json_text);
  if (!read) {
    return CliError::json("Invalid --bindings JSON. Expected an array of data-source bindings",
                          read.error().to_source());
  }
  std::vector<records::DataSourceBinding> bindings = std::move(read).value();
  std::set<std::string> seen_keys;
  // Stops at the first bad binding. IDs already rewritten do not matter then, since the vector is
  // returned only on success.
  for (records::DataSourceBinding& binding : bindings) BRV_TRY_STATUS(check_binding(binding, seen_keys));
  return bindings;
}

Result<std::string> load_deployed_worker(Context& ctx) {
  const config::RunContext& run = ctx.run_context();
  const std::string file = project_file_name(run.project_file.path());
  // A failed read and a missing record are told apart: only the first quotes the read error's
  // message.
  const Result<std::optional<config::WorkersLocalConfig>>& loaded = run.project_file.record();
  if (!loaded) {
    return error::user_error_with_hint(fmt::format("Unable to read {}: {}", file, loaded.error().message()),
                                       kDeployHint);
  }
  if (!*loaded) return error::user_error_with_hint(fmt::format("Unable to read {}.", file), kDeployHint);
  const config::WorkersLocalConfig& project = **loaded;
  // The environment recorded in the file must equal the run's. A file written under one
  // environment therefore refuses a run under another before its worker ID is looked at.
  if (project.environment != run.environment) {
    return error::user_error_with_hint(
        fmt::format("`{}` was created for the \"{}\" environment, but you are using \"{}\".", file,
                    config::environment_text(project.environment), config::environment_text(run.environment)),
        fmt::format("Deploy this project to the active environment, or rerun the command with the environment "
                    "recorded in `{}`.",
                    file));
  }
  if (!project.worker_id || project.worker_id->empty()) {
    return error::user_error_with_hint(fmt::format("No deployed worker is configured in `{}`.", file), kDeployHint);
  }
  // The ID comes from the file and is printed back, so it is shown through sanitize_server_text.
  if (!ids::is_dashed_uuid(*project.worker_id)) {
    return error::user_error_with_hint(
        fmt::format("Invalid worker ID `{}` in `{}`. Expected a UUID.",
                    output::sanitize_server_text(*project.worker_id), file),
        fmt::format("Run `brv workers deploy` to recreate `{}`.", file));
  }
  return *project.worker_id;
}

Result<CustomBlockTarget> choose_custom_block_key(const std::vector<records::Capability>& capabilities,
                                                  const std::optional<std::string>& key) {
  // A capability counts as deployed only when it has a state whose definition_id is present and
  // non-empty.
  const auto deployed_definition = [](const records::Capability& capability) -> std::optional<std::string> {
    if (!capability.state || !capability.state->definition_id || capability.state->definition_id->empty()) {
      return std::nullopt;
    }
    return capability.state->definition_id;
  };
  const auto is_custom_block = [](const records::Capability& capability) {
    return capability.tag == records::capability_kind::kCustomBlock;
  };

  if (key) {
    // With a key, the first custom block capability bearing it is taken; a capability of another
    // tag with the same key is passed over.
    const auto found = std::find_if(capabilities.begin(), capabilities.end(), [&](const records::Capability& c) {
      return is_custom_block(c) && c.key == *key;
    });
    const std::string shown = output::sanitize_server_text(*key);
    if (found == capabilities.end()) {
      return error::api_error_with_hint(
          fmt::format("Custom block key `{}` was not found.", shown),
          "Run `brv workers capabilities list` to list this worker's custom block keys.");
    }
    std::optional<std::string> definition = deployed_definition(*found);
    if (!definition) {
      return error::api_error_with_hint(fmt::format("Custom block key `{}` is not deployed.", shown), kDeployHint);
    }
    return CustomBlockTarget{found->key, std::move(*definition)};
  }

  std::vector<CustomBlockTarget> deployed;
  for (const records::Capability& capability : capabilities) {
    if (!is_custom_block(capability)) continue;
    if (std::optional<std::string> definition = deployed_definition(capability)) {
      deployed.push_back(CustomBlockTarget{capability.key, std::move(*definition)});
    }
  }
  // Without a key the choice must be unique. Deployed blocks "b" and "a" give the error listing
  // `a`, `b`, and an undeployed block is never counted.
  if (deployed.size() == 1) return std::move(deployed.front());
  if (deployed.empty()) {
    return error::api_error_with_hint("No deployed custom blocks were found for this worker.", kDeployHint);
  }
  std::vector<std::string> keys;
  for (const CustomBlockTarget& block : deployed) keys.push_back(block.key);
  // Keys are sorted before they are sanitized and quoted, so the listed order follows the raw
  // keys.
  std::sort(keys.begin(), keys.end());
  for (std::string& shown : keys) shown = "`" + output::sanitize_server_text(shown) + "`";
  return error::api_error_with_hint(fmt::format("Multiple custom blocks are deployed: {}.", fmt::join(keys, ", ")),
                                    "Specify one with `--key <worker capability key>`.");
}

}  // namespace brv::commands::workers::custom_block
