#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/parser.h"
#include "commands/auth/auth_token.h"
#include "commands/nuke/nuke.h"
#include "config/project_file.h"
#include "config/run_context.h"
#include "error/render.h"
#include "main/cli_tree.h"
#include "platform/clock.h"
#include "platform/terminal_probe.h"

namespace {

int print_outcome(const brv::cli::ParseOutcome& outcome) {
  std::FILE* stream = outcome.stream() == brv::cli::Stream::Stdout ? stdout : stderr;
  std::fwrite(outcome.text().data(), 1, outcome.text().size(), stream);
  std::fflush(stream);
  return outcome.exit_code();
}

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> args(argv, argv + argc);
  if (args.empty()) args.emplace_back("brv");

  // Parse and report help, version and usage errors; running the commands
  // comes with the start-up and dispatch.
  const brv::cli::Command tree = brv::main::cli_command();
  auto matches = brv::cli::parse(tree, args);
  if (!matches) return print_outcome(matches.outcome());
  auto cli = brv::main::cli_from_matches(*matches);
  if (!cli) return print_outcome(cli.outcome());

  // Interim wiring of the commands built so far, until the dispatch lands.
  brv::config::RunContext context;
  context.project_file = cli->workers_config_file;
  context.verbose = cli->verbose;
  context.unsafe_verbose = cli->unsafe_verbose;
  if (cli->env) {
    context.environment = *cli->env;
  } else if (auto project = brv::config::load_workers_json(context.project_file); project && *project) {
    context.environment = (*project)->environment;
  }
  brv::config::ProcessEnv env;
  const brv::config::Services services{env, brv::platform::system_clock(), brv::platform::system_terminal_probe()};

  brv::Status status = brv::CliError::message("not built yet");
  if (const auto* auth = std::get_if<brv::commands::shared::auth::Args>(&cli->command)) {
    status = brv::commands::auth::run_auth(context, services, *auth);
  } else if (const auto* nuke = std::get_if<brv::main::NukeArgs>(&cli->command)) {
    status = brv::commands::nuke::run_nuke(context, services, *nuke);
  }
  if (status) return 0;
  brv::error::render_cli_error(status.error(), context.verbose);
  return brv::error::exit_code(status.error());
}
