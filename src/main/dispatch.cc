#include "main/dispatch.h"

#include <variant>

#include "api/http_client.h"
#include "cli/help.h"
#include "commands/api/api_command.h"
#include "commands/auth/auth_token.h"
#include "commands/experiments/experiments.h"
#include "commands/login/login.h"
#include "commands/logout/logout.h"
#include "commands/nuke/nuke.h"
#include "commands/tokens/rotate.h"
#include "commands/whoami/whoami.h"
#include "config/session.h"
#include "config/project_file.h"
#include "output/status.h"

namespace brv::main {

namespace shared = commands::shared;

std::optional<std::filesystem::path> project_file_path(const Cli& cli) {
  if (std::holds_alternative<AppsCommand>(cli.command)) {
    if (cli.apps_config_file && !cli.apps_config_file->empty()) return *cli.apps_config_file;
    return std::filesystem::path("app.json");
  }
  return cli.workers_config_file;
}

EnvironmentChoice choose_environment(const Cli& cli, const std::optional<std::filesystem::path>& project_file) {
  if (cli.env) return EnvironmentChoice{*cli.env, std::nullopt};
  auto loaded = config::load_workers_json(project_file);
  if (!loaded) return EnvironmentChoice{config::kDefaultEnvironment, std::move(loaded).error()};
  if (*loaded) return EnvironmentChoice{(*loaded)->environment, std::nullopt};
  return EnvironmentChoice{};
}

std::string unreadable_project_file_warning(const CliError& error) {
  std::string text = error.message();
  if (const error::ErrorSource* source = error.source()) text += ": " + source->text();
  text += "; using the ";
  text += config::environment_text(config::kDefaultEnvironment);
  text += " environment";
  return text;
}

Status check_no_workers_config_override(const Cli& cli) {
  if (cli.workers_config_file && !cli.workers_config_file->empty()) {
    return error::usage_error("The workers config override cannot be used with apps commands.")
        .with_hint("Use --apps-config-file or BRIVEL_APPS_CONFIG_FILE to select the app config.");
  }
  return {};
}

const config::RunContext& Invocation::context() {
  if (!context_) {
    config::RunContext context;
    context.project_file = project_file_path(cli_);
    context.verbose = cli_.verbose;
    context.unsafe_verbose = cli_.unsafe_verbose;
    EnvironmentChoice choice = choose_environment(cli_, context.project_file);
    // A broken project file must not quietly send a command to production.
    if (choice.unreadable_project_file) output::print_warning(unreadable_project_file_warning(*choice.unreadable_project_file));
    context.environment = choice.environment;
    context_ = std::move(context);
  }
  return *context_;
}

CliError not_built_error(const std::string& command_path) {
  return CliError::message("`" + command_path + "` is not built yet");
}

namespace {

// A command whose module is not in this build yet. Its row still prepares
// what the command will be handed, so everything up to the command itself
// behaves as it will; then the command fails, naming itself. A module plugs
// in by replacing the row's body with the call of its run function.
template <typename... Inputs>
Status not_built(const Invocation& in, const Inputs&...) {
  return not_built_error(in.command_path());
}

// The rows, in the order of the top-level commands.

Status run_command(Invocation& in, const ApiCommand& args) {
  const commands::api::ApiRunInputs inputs{
      in.context(), in.services(), [](const std::vector<std::string>& path) {
        return cli::render_help_at(cli_command(), path, cli::HelpMode::Long).value_or(std::string());
      }};
  return commands::api::run_api_command(inputs, args);
}

Status run_command(Invocation& in, const shared::auth::Args& args) {
  return commands::auth::run_auth(in.context(), in.services(), args);
}

Status run_command(Invocation& in, const DatasourcesCommand& args) { return not_built(in, in.context(), args); }

Status run_command(Invocation& in, const FilesCommand& args) {
  // One client without an overall time limit, shared by every files
  // subcommand for the whole command.
  const api::HttpClient client = api::build_http_client();
  return not_built(in, in.context(), client, args);
}

Status run_command(Invocation& in, const PagesCommand& args) { return not_built(in, in.context(), args); }

Status run_command(Invocation& in, const AsCodeCommand& args) { return not_built(in, in.context(), args); }

Status run_command(Invocation& in, const ToolsCommand& args) { return not_built(in, in.context(), args); }

Status run_command(Invocation& in, const shared::LoginArgs& args) {
  return commands::login::run_login(in.context(), in.services(), args);
}

Status run_command(Invocation& in, const shared::tokens::Args& args) {
  return commands::tokens::run_tokens(in.context(), in.services(), args);
}

Status run_command(Invocation& in, const shared::LogoutArgs& args) {
  return commands::logout::run_logout(in.context(), in.services(), args);
}

Status run_command(Invocation& in, const shared::whoami::Args& args) {
  const config::RunContext& context = in.context();
  BRV_TRY(std::string token, config::resolve_api_token(in.services().env, context.environment, context.project_file));
  return commands::whoami::run(context, in.services(), args, token);
}

Status run_command(Invocation& in, const Completions& args) { return not_built(in, args); }

Status run_command(Invocation& in, const Debug& args) { return not_built(in, in.context(), args); }

Status run_command(Invocation& in, const Doctor& args) { return not_built(in, in.context(), args); }

Status run_command(Invocation& in, const Experiments& args) {
  const config::Env& env = in.services().env;
  if (const auto* enable = std::get_if<ExperimentsEnable>(&args.command)) {
    return commands::experiments::enable(env, enable->name);
  }
  return commands::experiments::disable(env, std::get<ExperimentsDisable>(args.command).name);
}

Status run_command(Invocation& in, const NukeArgs& args) {
  return commands::nuke::run_nuke(in.services(), args);
}

Status run_command(Invocation& in, const shared::UpdateArgs& args) { return not_built(in, in.cli().verbose, args); }

Status run_command(Invocation& in, const SkillsCommand& args) { return not_built(in, in.context(), args); }

Status run_command(Invocation& in, const AppsCommand& args) {
  BRV_TRY_STATUS(check_no_workers_config_override(in.cli()));
  return not_built(in, in.context(), args);
}

Status run_command(Invocation& in, const WorkersCommand& args) { return not_built(in, in.context(), args); }

Status run_command(Invocation& in, const RavoCommand& args) { return not_built(in, in.context(), args); }

}  // namespace

Status dispatch(Invocation& invocation) {
  return std::visit([&invocation](const auto& args) { return run_command(invocation, args); },
                    invocation.cli().command);
}

}  // namespace brv::main
