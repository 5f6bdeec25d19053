/*
 * Lists the saved states of one environment's store, where each subdirectory is a workspace and
 * each .json file in it is a named state. Every candidate file goes through load_state_file, and
 * only files that exist and load become entries. Parse and migration failures are passed over,
 * while any other failure from reading a directory or a file ends the scan with that error.
 */
#include "commands/brivel_as_code/saved_state_scan.h"

#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "commands/brivel_as_code/resource_pointers.h"
#include "commands/brivel_as_code/state_store.h"
#include "error/error_source.h"
#include "text/utf8.h"

namespace brv::commands::brivel_as_code {

namespace fs = std::filesystem;

namespace {

CliError state_dir_read_error(const fs::path& dir, const std::error_code& ec) {
  // The errno value held in the error code becomes the source of the I/O error.
  return CliError::io(fmt::format("Failed to read state directory {}", dir.string()),
                      error::ErrorSource::from_errno(ec.value()));
}

// The directory's entries; a missing directory is an empty list only when
// `missing_is_empty`.
Result<std::vector<fs::directory_entry>> state_dir_entries(const fs::path& dir, bool missing_is_empty) {
  std::vector<fs::directory_entry> entries;
  std::error_code ec;
  // The non-throwing form puts a failure to open the directory into ec instead of throwing.
  fs::directory_iterator it(dir, ec);
  if (ec) {
    // Only the store root is read with true, so a store never created lists as empty, while a
    // workspace directory that cannot be opened is an error.
    if (missing_is_empty && ec == std::errc::no_such_file_or_directory) return entries;
    return state_dir_read_error(dir, ec);
  }
  // An error from increment is kept in ec and reported by the check after the loop.
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    entries.push_back(*it);
  }
  if (ec) return state_dir_read_error(dir, ec);
  return entries;
}

// A loader failure that leaves the file out of the listing: a file that
// does not parse or cannot be migrated.
bool skipped_state_failure(const CliError& error) {
  // Any other kind of failure stops the whole listing in list_saved_states instead of skipping the
  // file.
  return error.is(CliError::Kind::User) || error.is(CliError::Kind::Json);
}

}  // namespace

Result<std::vector<StateListEntry>> list_saved_states(const config::Env& env, config::Environment environment) {
  BRV_TRY(fs::path store, state_store_dir(env, environment));
  BRV_TRY(std::vector<fs::directory_entry> workspaces, state_dir_entries(store, true));
  std::vector<StateListEntry> out;
  for (const auto& workspace : workspaces) {
    std::error_code ec;
    std::string workspace_id = workspace.path().filename().string();
    // ec only absorbs a failed stat, which counts as not a directory. Workspace directory names
    // that are not valid UTF-8 are skipped.
    if (!workspace.is_directory(ec) || !text::is_valid_utf8(workspace_id)) continue;
    BRV_TRY(std::vector<fs::directory_entry> files, state_dir_entries(workspace.path(), false));
    for (const auto& file : files) {
      const fs::path& path = file.path();
      std::string stem = path.stem().string();
      // Only regular .json files with a non-empty, valid UTF-8 stem count; for example "prod.json"
      // gives the state name "prod".
      if (!file.is_regular_file(ec) || path.extension() != ".json" || stem.empty() || !text::is_valid_utf8(stem)) {
        continue;
      }
      auto loaded = load_state_file(path);
      if (!loaded) {
        if (skipped_state_failure(loaded.error())) continue;
        return std::move(loaded).error();
      }
      // A file that vanished after its directory was read loads as none and is passed over.
      if (!*loaded) continue;
      out.push_back(StateListEntry{std::move(stem), workspace_id, path, std::move(**loaded)});
    }
  }
  return out;
}

}  // namespace brv::commands::brivel_as_code
