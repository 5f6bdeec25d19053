#pragma once

#include <span>
#include <string>
#include <string_view>

#include "cli/command.h"
#include "config/experiments.h"

// Edits that make the command tree match the enabled experiments: they reveal
// hidden groups and reword the `apps env` subcommands. They change only
// visibility and texts, never what the command line accepts. Each edit looks
// its targets up by fixed names; a missing target is a broken tree and ends
// the process.
namespace brv::main {

inline constexpr std::string_view kExperimentApps = config::experiment_name(config::ExperimentId::Apps);
inline constexpr std::string_view kExperimentSkills = config::experiment_name(config::ExperimentId::Skills);
inline constexpr std::string_view kExperimentAgentTools = config::experiment_name(config::ExperimentId::AgentTools);
inline constexpr std::string_view kExperimentRavo = config::experiment_name(config::ExperimentId::Ravo);

// The direct subcommand `name` of `command` is no longer hidden; nothing
// below it changes.
cli::Command reveal_subcommand(cli::Command command, std::string_view name);

// In `datasources`: `create-from-ravo`, then `subsets`, are no longer hidden.
cli::Command reveal_ravo_datasources_subcommands(cli::Command root);

// The root option `--apps-config-file` is no longer hidden.
cli::Command reveal_apps_config_file(cli::Command root);

// Every subcommand of `apps env` speaks of apps: the about texts of `set`,
// `list` and `unset`, the long-help text of all five, and the help of their
// `worker_id` argument.
cli::Command reword_apps_env_commands(cli::Command root);

// Applies the edits of the experiments named in `enabled` (exact names; an
// unknown name has no effect) to the tree of cli_command().
cli::Command apply_experiment_edits(cli::Command root, std::span<const std::string> enabled);

}  // namespace brv::main
