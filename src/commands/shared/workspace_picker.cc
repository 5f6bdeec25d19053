/*
 * Turns a list of cached workspace entries into one chosen ID. workspace_labels and
 * default_workspace_index build the picker's labels and starting row, and pick_workspace shows the
 * picker. select_workspace_id tries the argument, then the environment variable, then the cache,
 * and falls back to the picker last.
 */
#include "commands/shared/workspace_picker.h"

#include "config/global_config.h"
#include "ids/id_args.h"

namespace brv::commands::shared {

std::vector<std::string> workspace_labels(const std::vector<config::WorkspaceEntry>& entries) {
  bool duplicate = false;
  // One matching pair makes every label carry its ID: [Acme/1, Acme/2] gives "Acme (1)" and "Acme
  // (2)".
  for (std::size_t k = 1; k < entries.size(); ++k) duplicate = duplicate || entries[k - 1].name == entries[k].name;
  std::vector<std::string> labels;
  labels.reserve(entries.size());
  for (const auto& entry : entries) labels.push_back(duplicate ? entry.name + " (" + entry.id + ")" : entry.name);
  return labels;
}

std::size_t default_workspace_index(const config::Env& env, config::Environment environment,
                                    const std::vector<config::WorkspaceEntry>& entries) {
  auto config = config::read_config_json(env);
  if (!config) return 0;
  // config.json keeps one default per environment, keyed by the environment's text.
  auto it = config->default_workspace_ids.find(std::string(config::environment_text(environment)));
  if (it == config->default_workspace_ids.end()) return 0;
  // A default ID that no cached entry carries falls back to 0.
  for (std::size_t k = 0; k < entries.size(); ++k) {
    if (entries[k].id == it->second) return k;
  }
  return 0;
}

Result<std::string> pick_workspace(const config::Env& env, config::Environment environment,
                                   const std::vector<config::WorkspaceEntry>& entries,
                                   const output::PromptTerminal& terminal) {
  // select() reports every failure (Esc included, as "Quit not allowed in
  // this case") as "Prompt failed"; it never ends without a choice.
  BRV_TRY(std::size_t chosen, output::select("Select a workspace", workspace_labels(entries),
                                             default_workspace_index(env, environment, entries), terminal));
  return entries.at(chosen).id;
}

Result<std::string> select_workspace_id(const config::Env& env, config::Environment environment,
                                        const std::optional<std::string>& workspace_id_arg,
                                        const output::PromptTerminal& terminal) {
  // The argument is returned as given, with no format check, unlike the environment variable.
  if (workspace_id_arg) return *workspace_id_arg;
  if (auto from_env = config::env_var_non_empty(env, "BRIVEL_WORKSPACE_ID")) {
    auto parsed = ids::expect_dashed_uuid(*from_env, "workspace ID", ids::kWorkspaceIdHint);
    if (!parsed) {
      return error::user_error_with_hint(parsed.error().reason, "Set a valid BRIVEL_WORKSPACE_ID or pass --workspace-id.");
    }
    return std::move(parsed).value();
  }
  BRV_TRY(auto entries, config::list_cached_workspaces(env, environment));
  // An empty cache is an authentication error rather than a user error.
  if (entries.empty()) {
    return error::auth_error("No signed-in workspaces found.", "Run `brv login` or pass --workspace-id.");
  }
  // A single workspace is taken without a prompt, with or without a terminal.
  if (entries.size() == 1) return entries.front().id;
  if (!output::prompt_is_interactive(terminal)) {
    return error::user_error_with_hint("More than one signed-in workspace found.",
                                       "Pass --workspace-id when running without a terminal.");
  }
  return pick_workspace(env, environment, entries, terminal);
}

}  // namespace brv::commands::shared
