/*
 * Runs the state list, show and rm subcommands over the named state store. List gathers states
 * through list_saved_states and keeps only the current workspace unless --all-workspaces is given.
 * It then sorts them and prints JSON, tab-separated rows or a table. Show and rm first resolve the
 * name to a path and a workspace with resolve_named_state. Show loads and prints that state, and
 * rm checks that the path exists, confirms unless --yes is given, and unlinks it.
 */
#include "commands/brivel_as_code/state_commands.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "commands/brivel_as_code/resource_pointers.h"
#include "commands/brivel_as_code/saved_state_scan.h"
#include "commands/brivel_as_code/state_store.h"
#include "commands/context.h"
#include "config/session.h"
#include "error/error_source.h"
#include "json/text_writer.h"
#include "output/json_print.h"
#include "output/prompt.h"
#include "output/relative_time.h"
#include "output/server_text.h"
#include "output/table.h"
#include "records/record_writer.h"
#include "text/utf8.h"

namespace brv::commands::brivel_as_code {

namespace fs = std::filesystem;

namespace {

constexpr const char* kStateListHint = "Run `brv brivel-as-code state list` to see saved states.";
// Labels are padded to 15 columns; for example "Last applied:" has 13 characters, so two spaces
// follow it before the value.
constexpr int kStateRowLabelWidth = 15;

// Used by show and rm when the resolved path holds no file, with the hint pointing at the listing
// command.
CliError missing_state_error(std::string_view name, std::string_view workspace_id) {
  return error::user_error_with_hint(fmt::format("No state named '{}' for workspace {}.", name, workspace_id),
                                     kStateListHint);
}

// Returns a copy of the cached display name, or none when the workspace has no cached name.
std::optional<std::string> cached_name_of(const std::map<std::string, std::string>& names, const std::string& id) {
  auto found = names.find(id);
  if (found == names.end()) return std::nullopt;
  return found->second;
}

std::string state_last_applied_text(const SavedState& state) {
  // Gives the raw millisecond count for plain output, or "-" when the state has no meta, as in a
  // new state that holds only an anchor.
  return state.meta ? std::to_string(state.meta->last_applied_at_ms) : "-";
}

// JSON rows carry the workspace ID and name whether or not --all-workspaces is set.
// lastAppliedAtMs and workspaceName become null when the meta or the cached name is missing.
nlohmann::json state_list_value(const std::vector<StateListEntry>& entries,
                                const std::map<std::string, std::string>& names) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& entry : entries) {
    std::optional<std::string> name = cached_name_of(names, entry.workspace_id);
    list.push_back(nlohmann::json{
        {"lastAppliedAtMs", entry.state.meta ? nlohmann::json(entry.state.meta->last_applied_at_ms) : nlohmann::json()},
        {"name", entry.name},
        {"path", entry.path.string()},
        {"resourceCount", entry.state.resource_id_to_resource_pointers.size()},
        {"workspaceId", entry.workspace_id},
        {"workspaceName", name ? nlohmann::json(*name) : nlohmann::json()},
    });
  }
  return list;
}

// Plain rows always include the raw workspace ID, whatever the flag, so the tab-separated columns
// stay fixed. The table shows a WORKSPACE column only with --all-workspaces, and labels it by
// cached name.
output::Listing state_listing(Context& ctx, output::OutputMode mode, bool all_workspaces,
                              const std::vector<StateListEntry>& entries,
                              const std::map<std::string, std::string>& names) {
  output::Listing listing;
  listing.padding = output::CellPadding::Characters;
  if (mode == output::OutputMode::Plain) {
    listing.headers = {"NAME", "WORKSPACE", "LAST APPLIED", "RESOURCES"};
    for (const auto& entry : entries) {
      listing.rows.push_back({entry.name, entry.workspace_id, state_last_applied_text(entry.state),
                              std::to_string(entry.state.resource_id_to_resource_pointers.size())});
    }
    return listing;
  }
  listing.headers = all_workspaces ? std::vector<std::string>{"NAME", "WORKSPACE", "LAST APPLIED", "RESOURCES"}
                                   : std::vector<std::string>{"NAME", "LAST APPLIED", "RESOURCES"};
  for (const auto& entry : entries) {
    // Relative time is measured against ctx.clock(), with the milliseconds passed as a double.
    std::string last_applied = entry.state.meta ? output::format_time_ago(
                                                      static_cast<double>(entry.state.meta->last_applied_at_ms),
                                                      ctx.clock())
                                                : "-";
    std::string count = std::to_string(entry.state.resource_id_to_resource_pointers.size());
    if (all_workspaces) {
      listing.rows.push_back({entry.name, short_workspace_label(cached_name_of(names, entry.workspace_id),
                                                                entry.workspace_id),
                              std::move(last_applied), std::move(count)});
    } else {
      listing.rows.push_back({entry.name, std::move(last_applied), std::move(count)});
    }
  }
  return listing;
}

}  // namespace

Status as_code_state_list(Context& ctx, const StateListArgs& args) {
  const config::RunContext& run = ctx.run_context();
  BRV_TRY(std::vector<StateListEntry> entries, list_saved_states(ctx.env(), run.environment));
  if (!args.all_workspaces) {
    // Resolving the current workspace can fail, and that failure fails the listing; with
    // --all-workspaces no resolution happens.
    BRV_TRY(config::ResolvedWorkspace workspace,
            config::resolve_workspace_id(ctx.env(), run.environment, run.project_file));
    std::erase_if(entries, [&](const StateListEntry& entry) { return entry.workspace_id != workspace.id; });
  }
  std::map<std::string, std::string> names = cached_workspace_names(ctx.env(), run.environment);
  // Sorts by cached name when there is one, else by ID, then by ID to split workspaces sharing a
  // name, then by state name. For example, cached "Acme" sorts before an uncached ID "a1", because
  // 'A' (65) comes before 'a' (97).
  auto sort_key = [&](const StateListEntry& entry) {
    auto found = names.find(entry.workspace_id);
    const std::string& workspace_key = found == names.end() ? entry.workspace_id : found->second;
    // The tuple holds references to the map value or the entry's ID, and both outlive each
    // comparison, so no strings are copied.
    return std::tie(workspace_key, entry.workspace_id, entry.name);
  };
  std::sort(entries.begin(), entries.end(),
            [&](const StateListEntry& a, const StateListEntry& b) { return sort_key(a) < sort_key(b); });

  output::OutputMode mode = ctx.output_mode(args.output);
  // Stdout stays locked for the rest of the command, covering the JSON path and the listing alike.
  output::StdoutLock out = ctx.lock_stdout();
  if (mode == output::OutputMode::Json) {
    return output::write_json_pretty(out, state_list_value(entries, names), "Failed to serialize the state list");
  }
  output::Listing listing = state_listing(ctx, mode, args.all_workspaces, entries, names);
  output::ColorStream err = ctx.stderr_stream().stream();
  // The empty message depends on the flag: without it, the message points to --all-workspaces.
  return output::print_listing(out, err, mode, listing,
                               args.all_workspaces ? "No brivel-as-code state found."
                                                   : "No brivel-as-code state found for this workspace. Use "
                                                     "--all-workspaces to list every workspace.");
}

Status as_code_state_show(Context& ctx, const StateShowArgs& args) {
  const config::RunContext& run = ctx.run_context();
  BRV_TRY(NamedState named, resolve_named_state(ctx.env(), run.environment, run.project_file, args.name));
  BRV_TRY(std::optional<SavedState> loaded, load_state_file(named.path));
  // A name that resolves to a path with no file is reported as a missing state, not as a loader
  // error.
  if (!loaded) return missing_state_error(args.name, named.workspace_id);
  const SavedState& state = *loaded;

  output::OutputMode mode = ctx.output_mode(args.output);
  if (mode == output::OutputMode::Json) {
    // The JSON printed is the loaded state serialized again, so any legacy mappings show up
    // already folded into pointers rather than as the file holds them.
    auto text = serialize_state_file(state);
    if (!text) return records::serialize_error("Failed to serialize the state file", text.error());
    // On a terminal C1 controls are escaped, as in all pretty JSON there.
    if (ctx.stdout_is_terminal()) json::escape_c1_controls(*text);
    // The serialized text has no final line feed, so one is added here.
    return ctx.write_stdout(*text + "\n");
  }

  bool human = mode == output::OutputMode::Table;
  std::string workspace_id = state.meta ? state.meta->workspace_id
                                        : text::to_utf8_lossy(named.path.parent_path().filename().string());
  std::string last_applied = "-";
  if (state.meta) {
    last_applied = human ? output::format_time_ago(static_cast<double>(state.meta->last_applied_at_ms), ctx.clock())
                         : std::to_string(state.meta->last_applied_at_ms);
  }
  const std::pair<const char*, std::string> rows[] = {
      {"Name", args.name},
      {"Workspace", workspace_label(ctx.env(), run.environment, workspace_id)},
      {"Environment", std::string(config::environment_text(run.environment))},
      {"State file", named.path.string()},
      {"Last applied", last_applied},
      {"Last script", state.meta && state.meta->last_script ? *state.meta->last_script : "-"},
      {"Resources", fmt::format("{} resource pointers", state.resource_id_to_resource_pointers.size())},
  };
  std::string text;
  for (const auto& [label, value] : rows) {
    // Every value is sanitized, including the user's own name argument and the file path.
    std::string shown = output::sanitize_server_text(value);
    if (human) {
      // The label and its colon are left-aligned in kStateRowLabelWidth columns; tab-separated
      // output writes the label, a tab and the value instead.
      text += fmt::format("{:<{}}{}\n", fmt::format("{}:", label), kStateRowLabelWidth, shown);
    } else {
      text += fmt::format("{}\t{}\n", label, shown);
    }
  }
  return ctx.write_stdout(text);
}

Status as_code_state_rm(Context& ctx, const StateRmArgs& args) {
  const config::RunContext& run = ctx.run_context();
  BRV_TRY(NamedState named, resolve_named_state(ctx.env(), run.environment, run.project_file, args.name));
  std::error_code ec;
  // symlink_status looks at the path itself, so a dangling symlink still counts as present and is
  // removed. Testing not_found first makes a missing file the missing-state error rather than an
  // inspect failure.
  fs::file_status status = fs::symlink_status(named.path, ec);
  if (status.type() == fs::file_type::not_found) return missing_state_error(args.name, named.workspace_id);
  if (ec) {
    return CliError::io(fmt::format("Failed to inspect {}", named.path.string()),
                        error::ErrorSource::from_errno(ec.value()));
  }
  if (!args.yes) {
    // This fails before any prompt when the session is not interactive and --yes was not given.
    if (!ctx.interactive()) return output::cannot_confirm_error();
    // The default answer is no.
    auto answer = output::confirm(fmt::format("Remove state '{}'?", args.name), false, ctx.prompt_terminal(), true);
    if (!answer) return CliError::io("Failed to read confirmation", answer.error().source_ptr());
    // Declining ends with success and nothing removed.
    if (!*answer) return {};
  }
  // unlink removes a symlink itself rather than its target, which matches the symlink_status check
  // above.
  if (::unlink(named.path.c_str()) != 0) {
    return CliError::io(fmt::format("Failed to remove {}", named.path.string()), error::ErrorSource::from_errno(errno));
  }
  // Reports both the state name and the removed path.
  ctx.success(fmt::format("Removed state '{}' ({})", args.name, named.path.string()));
  return {};
}

}  // namespace brv::commands::brivel_as_code
