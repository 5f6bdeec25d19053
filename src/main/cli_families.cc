#include "main/cli_families.h"

namespace brv::main {

namespace {

// The `env` group of a family, built from the shared env subcommands.
cli::Command env_group(std::string about) {
  return commands::shared::env_commands_augment(cli::Command("env"))
      .about(std::move(about))
      .subcommand_required()
      .arg_required_else_help();
}

// The reader of a family whose only subcommand so far is `env`.
cli::ParseResult<commands::shared::EnvCommand> read_env_group(const cli::Matches& matches) {
  const cli::SubcommandMatches* sub = matches.subcommand();
  if (sub == nullptr) return cli::missing_subcommand_error();
  if (sub->name != "env") return cli::unknown_subcommand_error(sub->name);
  return commands::shared::env_commands_from_matches(sub->matches);
}

}  // namespace


cli::Command files_command_augment(cli::Command command) { return command; }
cli::ParseResult<FilesCommand> files_command_from_matches(const cli::Matches&) { return FilesCommand{}; }

cli::Command pages_command_augment(cli::Command command) { return command; }
cli::ParseResult<PagesCommand> pages_command_from_matches(const cli::Matches&) { return PagesCommand{}; }

cli::Command tools_commands_augment(cli::Command command) { return command; }
cli::ParseResult<ToolsCommand> tools_commands_from_matches(const cli::Matches&) { return ToolsCommand{}; }

cli::Command skills_command_augment(cli::Command command) { return command; }
cli::ParseResult<SkillsCommand> skills_command_from_matches(const cli::Matches&) { return SkillsCommand{}; }

cli::Command apps_commands_augment(cli::Command command) {
  return std::move(command).subcommand(env_group("Manage app environment variables"));
}

cli::ParseResult<AppsCommand> apps_commands_from_matches(const cli::Matches& matches) {
  BRV_TRY(commands::shared::EnvCommand env, read_env_group(matches));
  return AppsCommand{std::move(env)};
}

}  // namespace brv::main
