/*
 * Turns a parsed Cli into a running command. run_options copies the global options and the chosen
 * project file into the context's options, and dispatch visits the CliCommand variant. Each
 * alternative goes either to the generic run_leaf or to one of the run_command overloads here. The
 * overload is picked by the alternative's type, so any alternative not run by its leaf needs a
 * matching overload for the visit to compile.
 */
#include "main/dispatch.h"

#include <type_traits>
#include <variant>

#include "cli/help.h"
#include "commands/api/api_command.h"
#include "commands/apps/apps_command.h"
#include "commands/completions/completions_command.h"
#include "commands/auth/auth_token.h"
#include "commands/datasources/datasources_command.h"
#include "commands/debug/debug.h"
#include "commands/doctor/doctor.h"
#include "commands/experiments/experiments.h"
#include "commands/login/login.h"
#include "commands/logout/logout.h"
#include "commands/nuke/nuke.h"
#include "commands/ravo/ravo_command.h"
#include "commands/run_leaf.h"
#include "commands/tokens/rotate.h"
#include "commands/update/self_update.h"
#include "commands/whoami/whoami.h"
#include "commands/workers/workers_command.h"

namespace brv::main {

namespace shared = commands::shared;
using commands::Context;

std::optional<std::filesystem::path> project_file_path(const Cli& cli) {
  if (std::holds_alternative<AppsCommand>(cli.command)) {
    // An empty value counts as not given; `--apps-config-file ""` gives app.json.
    if (cli.apps_config_file && !cli.apps_config_file->empty()) return *cli.apps_config_file;
    return std::filesystem::path("app.json");
  }
  // For every other command the workers value is passed through unchanged, including an empty
  // path, and stays nullopt when absent.
  return cli.workers_config_file;
}

Status check_no_workers_config_override(const Cli& cli) {
  if (cli.workers_config_file && !cli.workers_config_file->empty()) {
    return error::usage_error("The workers config override cannot be used with apps commands.")
        .with_hint("Use --apps-config-file or BRIVEL_APPS_CONFIG_FILE to select the app config.");
  }
  return {};
}

commands::RunOptions run_options(const Cli& cli) {
  commands::RunOptions options;
  options.environment = cli.env;
  options.project_file = project_file_path(cli);
  options.verbose = cli.verbose;
  options.unsafe_verbose = cli.unsafe_verbose;
  // Long help is rendered only when asked for, from a freshly built default tree (cli_command,
  // without experiment edits) at the requested path. A path that render_help_at cannot resolve
  // gives an empty string.
  options.long_help = [](const std::vector<std::string>& path) {
    return cli::render_help_at(cli_command(), path, cli::HelpMode::Long).value_or(std::string());
  };
  return options;
}

namespace {

// The rows of the top-level commands that are not run by their leaf, in
// the order of the top-level commands: records whose run lives in another
// namespace than the record, placeholders of modules still to come, and
// commands that read the global options.

Status run_command(Context& ctx, const Cli&, const shared::auth::Args& args) {
  return commands::auth::run(ctx, args);
}

Status run_command(Context& ctx, const Cli&, const shared::LoginArgs& args) {
  return commands::login::run(ctx, args);
}

Status run_command(Context& ctx, const Cli&, const shared::tokens::Args& args) {
  return commands::tokens::run(ctx, args);
}

Status run_command(Context& ctx, const Cli&, const shared::LogoutArgs& args) {
  return commands::logout::run(ctx, args);
}

Status run_command(Context& ctx, const Cli&, const shared::whoami::Args& args) {
  return commands::whoami::run(ctx, args);
}

Status run_command(Context& ctx, const Cli&, const Completions& args) {
  return commands::completions::run(ctx, args.shell);
}

// `update` takes only the verbosity of the run, not its environment.
Status run_command(Context& ctx, const Cli&, const shared::UpdateArgs& args) {
  return commands::update::run(ctx, args);
}

Status run_command(Context& ctx, const Cli& cli, const AppsCommand& command) {
  // Checked before the apps command starts, so a non-empty workers override ends the run with a
  // usage error and nothing runs.
  BRV_TRY_STATUS(check_no_workers_config_override(cli));
  return commands::apps::run_apps_command(ctx, command);
}

}  // namespace

Status dispatch(Context& ctx, const Cli& cli) {
  return std::visit(
      [&](const auto& args) -> Status {
        using Command = std::decay_t<decltype(args)>;
        // `apps` reads the global options first, so it keeps its row.
        if constexpr (commands::runs_by_leaf<Command>() && !std::is_same_v<Command, AppsCommand>) {
          // AppsCommand is kept out of this branch even if runs_by_leaf holds for it, so it always
          // reaches the overload that checks the workers override.
          return commands::run_leaf(ctx, args);
        } else {
          return run_command(ctx, cli, args);
        }
      },
      cli.command);
}

}  // namespace brv::main
