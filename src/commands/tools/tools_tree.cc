/*
 * Builds the command tree below `brv tools` from one table of rows, each pairing a subcommand name
 * with its argument record and a function that configures its command. The same table adds the
 * subcommands to the parser and reads the chosen one back as a ToolsCommand. Because of this, the
 * set and order of alternatives come from one place. Both subcommands show the same
 * environment-variable section after their help.
 */
#include "commands/tools/tools_tree.h"

#include "cli/epilogue.h"
#include "cli/subcommand_table.h"
#include "commands/shared/env_help_rows.h"

namespace brv::commands::tools {

namespace {

namespace env_rows = shared::env_rows;
using cli::Command;

// `call` answers -h/--help itself (CallArgs::help): the parser's own help
// flag is off, and its usage shows both forms.
constexpr cli::SubcommandRow<ToolsCommand> kToolsRows[] = {
    cli::leaf<ToolsCommand, CallArgs>("call",
                                      [](Command c) {
                                        // With no arguments at all, `call` prints its help.
                                        // Turning off the parser's help flag lets -h/--help reach
                                        // CallArgs::help.
                                        return std::move(c)
                                            .about("Call a Brivel agent tool")
                                            .arg_required_else_help()
                                            .disable_help_flag()
                                            .override_usage(
                                                "brv tools call <NAME> [--data <DATA>]\n"
                                                "       brv tools call <NAME> --help [--json]")
                                            .after_help(tools_after_help());
                                      }),
    cli::leaf<ToolsCommand, ListArgs>("list",
                                      [](Command c) {
                                        // `brv tools ls` parses to the same ListArgs as `list`.
                                        return std::move(c)
                                            .about("List the available Brivel agent tools")
                                            .alias("ls")
                                            .after_help(tools_after_help());
                                      }),
};
constexpr cli::SubcommandTable<ToolsCommand> kToolsTable{kToolsRows};

}  // namespace

std::string tools_after_help() {
  // The rows appear in this order under the heading.
  return cli::env_section("Environment Variables:",
                          {
                              env_rows::kApiBaseUrlNonLogin,
                              env_rows::kApiToken,
                              env_rows::kEnv,
                              env_rows::kKeyring,
                              env_rows::kWorkersConfigFile,
                              env_rows::kWorkspaceId,
                          },
                          28);
}

cli::Command tools_commands_augment(cli::Command tools) { return cli::add_subcommands(std::move(tools), kToolsTable); }

cli::ParseResult<ToolsCommand> tools_commands_from_matches(const cli::Matches& matches) {
  return cli::read_subcommand(matches, kToolsTable);
}

}  // namespace brv::commands::tools
