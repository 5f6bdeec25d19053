/*
 * Builds and checks where saved as-code states live on disk, and turns states into the files, JSON
 * and text that commands show. A path is built from the configuration directory, the environment,
 * a workspace ID and a state name. resolve_named_state runs the workspace lookup, the name check
 * and the path build in that order, and write_state_file creates the parent directories before
 * writing. The label helpers read the workspaces cache on each call and fall back to the bare ID
 * whenever the cache gives no name.
 */
#include "commands/brivel_as_code/state_store.h"

#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "config/dirs.h"
#include "config/state_file.h"
#include "config/workspaces_cache.h"
#include "error/error_source.h"
#include "records/record_writer.h"
#include "text/utf8.h"

namespace brv::commands::brivel_as_code {

namespace fs = std::filesystem;

namespace {

// The test uses fixed ASCII ranges rather than locale classes, so no byte of a multi-byte UTF-8
// character can pass, whether char is signed or not. A name such as "prod-1.v2" passes; one
// holding a space or "/" does not.
bool is_state_name_byte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '-';
}

}  // namespace

// This fails only when the configuration directory cannot be found; nothing on disk is created or
// checked here.
Result<fs::path> state_store_dir(const config::Env& env, config::Environment environment) {
  BRV_TRY(fs::path dir, config::config_dir(env));
  return dir / kStoreDirName / config::environment_text(environment);
}

Status validate_workspace_dir_name(std::string_view workspace_id) {
  // Used as one path component, "." would name the store itself and ".." its parent, and a
  // separator would add further components. Both "/" and "\" are refused on every platform.
  if (workspace_id.empty() || workspace_id == "." || workspace_id == ".." ||
      workspace_id.find_first_of("/\\") != std::string_view::npos) {
    return error::user_error_with_hint(fmt::format("Invalid workspace ID '{}'.", workspace_id),
                                       "Workspace IDs may not contain path separators.");
  }
  return {};
}

Result<fs::path> state_file_path(const config::Env& env, config::Environment environment,
                                 std::string_view workspace_id, std::string_view name) {
  BRV_TRY_STATUS(validate_workspace_dir_name(workspace_id));
  BRV_TRY(fs::path store, state_store_dir(env, environment));
  // The name is inserted as given, so "main" becomes <store>/<workspace ID>/main.json. Only
  // callers that have run validate_state_name can count on the file staying inside the workspace
  // directory.
  return store / fs::path(std::string(workspace_id)) / fs::path(fmt::format("{}.json", name));
}

Status validate_state_name(std::string_view name) {
  // ok starts false for an empty name, and once any byte fails it stays false, so the result is
  // the AND over all bytes.
  bool ok = !name.empty();
  for (char c : name) ok = ok && is_state_name_byte(c);
  if (!ok) {
    return error::user_error_with_hint(fmt::format("Invalid state name '{}'.", name),
                                       "State names may only contain letters, digits, '.', '_', and '-'.");
  }
  return {};
}

Result<NamedState> resolve_named_state(const config::Env& env, config::Environment environment,
                                       const config::ProjectFile& project_file, std::string_view name) {
  // Because the workspace is resolved first, a run whose workspace cannot be resolved reports that
  // error even when the name is also invalid.
  BRV_TRY(config::ResolvedWorkspace workspace, config::resolve_workspace_id(env, environment, project_file));
  BRV_TRY_STATUS(validate_state_name(name));
  BRV_TRY(fs::path path, state_file_path(env, environment, workspace.id, name));
  return NamedState{std::move(workspace.id), std::move(path)};
}

Status write_state_file(const fs::path& path, const SavedState& state) {
  fs::path parent = path.parent_path();
  // A bare file name has an empty parent, and directory creation is then skipped.
  if (!parent.empty()) {
    std::error_code ec;
    fs::create_directories(parent, ec);
    // The numeric error code is kept as the cause of the I/O error.
    if (ec) {
      return CliError::io(fmt::format("Failed to create state directory {}", parent.string()),
                          error::ErrorSource::from_errno(ec.value()));
    }
  }
  auto text = serialize_state_file(state);
  // A state that cannot be serialised produces a serialisation error naming the target path, and
  // no file is written.
  if (!text) return records::serialize_error(fmt::format("Failed to serialize state file {}", path.string()), text.error());
  return config::write_state_file(path, *text, fmt::format("Failed to write state file {}", path.string()));
}

SavedState build_next_state(const SavedState& applied, const ResourcePointers& result_pointers, StateMeta meta) {
  SavedState next;
  // The applied map is copied first so that every earlier resource is kept. Result pointers then
  // replace entries with the same ID and add new ones: applied {a→P1, b→P2} with result {b→P3,
  // c→P4} gives {a→P1, b→P3, c→P4}.
  next.resource_id_to_resource_pointers = applied.resource_id_to_resource_pointers;
  for (const auto& [resource_id, pointer] : result_pointers) {
    next.resource_id_to_resource_pointers[resource_id] = pointer;
  }
  next.meta = std::move(meta);
  return next;
}

nlohmann::json state_summary_value(const SavedState& state, const std::map<std::string, std::uint64_t>& counts,
                                   const fs::path& state_file) {
  // Starting from object() makes an empty map serialise as {} rather than null.
  nlohmann::json counts_value = nlohmann::json::object();
  for (const auto& [name, count] : counts) counts_value[name] = count;
  nlohmann::json pointers = nlohmann::json::object();
  for (const auto& [resource_id, pointer] : state.resource_id_to_resource_pointers) pointers[resource_id] = pointer;
  return nlohmann::json{{"createdRecordCounts", std::move(counts_value)},
                        {"resourceIdToResourcePointers", std::move(pointers)},
                        {"stateFile", state_file.string()}};
}

std::string created_records_summary(const std::map<std::string, std::uint64_t>& counts) {
  if (counts.empty()) return "no new records";
  std::string out;
  // Entries come in the map's key order, and no plural is added, so a count of 2 still reads "2
  // page".
  for (const auto& [name, count] : counts) {
    if (!out.empty()) out += ", ";
    out += fmt::format("{} {}", count, name);
  }
  return out;
}

std::string script_display_path(const fs::path& script) {
  std::error_code ec;
  // The error_code overload keeps a missing or unreadable script from throwing. canonical also
  // requires the file to exist and resolves symlinks.
  fs::path canonical = fs::canonical(script, ec);
  return ec ? script.string() : canonical.string();
}

std::map<std::string, std::string> cached_workspace_names(const config::Env& env, config::Environment environment) {
  std::map<std::string, std::string> names;
  auto entries = config::list_cached_workspaces(env, environment);
  // A cache that cannot be listed yields an empty map. When IDs repeat, the later entry's name
  // wins.
  if (!entries) return names;
  for (const auto& entry : *entries) names[entry.id] = entry.name;
  return names;
}

std::string workspace_label(const config::Env& env, config::Environment environment, std::string_view workspace_id) {
  // The cache is read again on every call.
  auto names = cached_workspace_names(env, environment);
  auto found = names.find(std::string(workspace_id));
  if (found == names.end()) return std::string(workspace_id);
  return fmt::format("{} ({})", found->second, workspace_id);
}

std::string short_workspace_label(const std::optional<std::string>& name, std::string_view workspace_id) {
  if (!name) return std::string(workspace_id);
  std::size_t end = 0;
  // The loop takes at most 8 steps, each as long as lenient_char_length reports at that offset, so
  // it counts characters rather than bytes. When the ID runs out first, the whole ID is shown,
  // still followed by the ellipsis.
  for (std::size_t chars = 0; end < workspace_id.size() && chars < 8; ++chars) {
    end += text::lenient_char_length(workspace_id, end);
  }
  return fmt::format("{} ({}\u2026)", *name, workspace_id.substr(0, end));
}

}  // namespace brv::commands::brivel_as_code
