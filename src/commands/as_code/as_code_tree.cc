#include "commands/as_code/as_code_tree.h"

#include "cli/outcome.h"

namespace brv::commands::as_code {

cli::Command as_code_command_augment(cli::Command command) {
  return std::move(command)
      .subcommand_required()
      .arg_required_else_help()
      .subcommand(new_::args_augment(cli::Command("new").alias("create").about(
          "Create a new Brivel-as-Code project from the template (beta)")));
}

cli::ParseResult<AsCodeCommand> as_code_commands_from_matches(const cli::Matches& matches) {
  const cli::SubcommandMatches* sub = matches.subcommand();
  if (sub == nullptr) return cli::missing_subcommand_error();
  if (sub->name == "new") {
    cli::ParseResult<new_::Args> args = new_::args_from_matches(sub->matches);
    if (!args) return std::move(args).error();
    return AsCodeCommand(std::move(args).value());
  }
  return cli::unknown_subcommand_error(sub->name);
}

}  // namespace brv::commands::as_code
