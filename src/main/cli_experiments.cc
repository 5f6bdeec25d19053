/*
 * Edits the command tree for the enabled experiments by looking up subcommands and arguments by
 * name, then unhiding or rewording them. Each helper takes the tree by value and returns it, so
 * apply_experiment_edits threads a single tree through them in turn. Any look-up that finds
 * nothing ends in a message on stderr and an abort.
 */
#include "main/cli_experiments.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "commands/shared/env/env_args.h"

namespace brv::main {

namespace {

// Gives back the found object, or names `what` on stderr and aborts when it is null. The %.*s form
// prints the view by its length, because a string_view need not end in a zero byte.
template <typename T>
T& must(T* found, std::string_view what) {
  if (found == nullptr) {
    std::fprintf(stderr, "brv: command tree has no %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
  }
  return *found;
}

bool enabled_has(std::span<const std::string> enabled, std::string_view name) {
  return std::find(enabled.begin(), enabled.end(), name) != enabled.end();
}

}  // namespace

cli::Command reveal_subcommand(cli::Command command, std::string_view name) {
  must(command.find_subcommand(name), name).hide(false);
  return command;
}

cli::Command reveal_ravo_datasources_subcommands(cli::Command root) {
  cli::Command& datasources = must(root.find_subcommand("datasources"), "datasources");
  must(datasources.find_subcommand("create-from-ravo"), "datasources create-from-ravo").hide(false);
  must(datasources.find_subcommand("subsets"), "datasources subsets").hide(false);
  return root;
}

cli::Command reveal_apps_config_file(cli::Command root) {
  must(root.find_arg("apps_config_file"), "apps_config_file").hide(false);
  return root;
}

cli::Command reword_apps_env_commands(cli::Command root) {
  cli::Command& env = must(root.find({"apps", "env"}), "apps env");
  const std::string long_help = commands::shared::apps_env_long_help();
  for (cli::Command& sub : env.subcommands()) {
    if (sub.name() == "set") {
      sub.about("Set one or more environment variables for an app");
    } else if (sub.name() == "list") {
      sub.about("List environment variables for an app");
    } else if (sub.name() == "unset") {
      sub.about("Unset an environment variable for an app");
    }
    // The long help goes on every subcommand of `apps env`, not only the three reworded ones. Each
    // of them must have a worker_id argument, or the process aborts.
    sub.after_long_help(long_help);
    must(sub.find_arg("worker_id"), "worker_id").help("The ID of the app's worker (reads from app.json if omitted)");
  }
  return root;
}

cli::Command apply_experiment_edits(cli::Command root, std::span<const std::string> enabled) {
  if (enabled.empty()) return root;
  const bool apps = enabled_has(enabled, kExperimentApps);
  if (apps) root = reveal_subcommand(std::move(root), "apps");
  if (enabled_has(enabled, kExperimentSkills)) root = reveal_subcommand(std::move(root), "skills");
  if (enabled_has(enabled, kExperimentAgentTools)) root = reveal_subcommand(std::move(root), "tools");
  if (enabled_has(enabled, kExperimentRavo)) {
    root = reveal_subcommand(std::move(root), "ravo");
    root = reveal_ravo_datasources_subcommands(std::move(root));
  }
  // The root option and the reworded `apps env` texts follow only when the apps experiment is on.
  // For example, enabled {apps} reveals the group and then runs both edits, while {skills} runs
  // neither.
  if (apps) {
    root = reveal_apps_config_file(std::move(root));
    root = reword_apps_env_commands(std::move(root));
  }
  return root;
}

}  // namespace brv::main
