/*
 * Declares the `brivel-as-code` command tree as constexpr tables. Each row names a subcommand,
 * gives a function that adds its aliases, about text and help, and says how its matches become one
 * alternative of the result variant. The nested `state` table is added as its own group and read
 * back by as_code_state_from_matches, which the top table's `state` row calls.
 * as_code_command_augment builds help and parsing from the same top table that
 * as_code_commands_from_matches reads, so the two stay in step. as_code_after_help is shared by
 * the group node and `apply`.
 */
#include "commands/brivel_as_code/as_code_tree.h"

#include "cli/epilogue.h"
#include "cli/subcommand_table.h"
#include "commands/shared/env_help_rows.h"

namespace brv::commands::brivel_as_code {

namespace {

namespace env_rows = shared::env_rows;
using cli::Command;

// The rows list the subcommands in the same order as the alternatives of AsCodeStateCommand.
constexpr cli::SubcommandRow<AsCodeStateCommand> kStateRows[] = {
    // Listed without a description.
    cli::leaf<AsCodeStateCommand, StateListArgs>("list", [](Command c) { return std::move(c).alias("ls"); }),
    cli::leaf<AsCodeStateCommand, StateShowArgs>("show",
                                                 [](Command c) { return std::move(c).about("Show a saved state"); }),
    cli::leaf<AsCodeStateCommand, StateRmArgs>("rm", [](Command c) { return std::move(c).about("Remove a saved state"); }),
};
constexpr cli::SubcommandTable<AsCodeStateCommand> kStateTable{kStateRows};

// Turns the matches under `state` into one of the three state records.
cli::ParseResult<AsCodeStateCommand> as_code_state_from_matches(const cli::Matches& matches) {
  return cli::read_subcommand(matches, kStateTable);
}

// The top-level `list` reuses StateListArgs, the same record `state list` produces, and `new`
// gains the visible alias `create`.
constexpr cli::SubcommandRow<AsCodeCommand> kAsCodeRows[] = {
    cli::leaf<AsCodeCommand, new_::Args>("new",
                                         [](Command c) {
                                           return std::move(c).alias("create").about(
                                               "Create a new Brivel-as-Code project from the template (beta)");
                                         }),
    cli::leaf<AsCodeCommand, ApplyArgs>("apply",
                                        [](Command c) {
                                          return std::move(c)
                                              .about("Build a Brivel-as-Code project and apply it to your workspace "
                                                     "(beta)")
                                              .after_help(as_code_after_help());
                                        }),
    cli::leaf<AsCodeCommand, StateListArgs>("list",
                                            [](Command c) {
                                              return std::move(c).alias("ls").about(
                                                  "List saved states for the current workspace (beta)");
                                            }),
    {"state",
     [](Command c) {
       return cli::subcommand_group(cli::add_subcommands(std::move(c), kStateTable))
           .about("Inspect and manage saved Brivel-as-Code state (beta)");
     },
     cli::read_as<AsCodeCommand, &as_code_state_from_matches>},
};
constexpr cli::SubcommandTable<AsCodeCommand> kAsCodeTable{kAsCodeRows};

}  // namespace

// Three sections joined: examples, notes and environment variables. The environment rows come from
// the shared help rows, so their wording matches other commands.
std::string as_code_after_help() {
  return cli::join_sections({
      cli::text_section("Examples:",
                        {
                            "brv brivel-as-code new my-project",
                            "brv brivel-as-code apply ./my-project",
                            "brv brivel-as-code apply intents.json --state ./state.json",
                            "brv brivel-as-code list",
                            "brv brivel-as-code state show deploy1",
                        }),
      cli::text_section(
          "Notes:",
          {
              "- Public beta: available to everyone, still under active development.",
              "- Projects are Node.js packages: apply runs their build script with the detected package manager and "
              "submits dist/intents.json.",
              "- Page/database export JSON can be applied unchanged: its single undeclared parent resourceId is "
              "bound to the selected workspace.",
              "- State files map script resourceIds to created records so re-runs update the same records.",
              "- Named state lives under <config-dir>/brivel-as-code/<env>/<workspace-id>/<name>.json.",
          }),
      cli::env_section("Environment Variables:",
                       {
                           env_rows::kApiBaseUrlPublic,
                           env_rows::kApiDocsBaseUrl,
                           env_rows::kApiTokenOverride,
                           env_rows::kApiVersion,
                           env_rows::kEnvOtherCommands,
                           env_rows::kHomeCacheAndConfig,
                           env_rows::kWorkspaceId,
                           env_rows::kXdgCache,
                           env_rows::kXdgConfigAuth,
                       },
                       28),
  });
}

cli::Command as_code_command_augment(cli::Command command) {
  // The same after-help is also attached to the `apply` row, so both help pages show it.
  return cli::subcommand_group(cli::add_subcommands(std::move(command), kAsCodeTable)).after_help(as_code_after_help());
}

// Reads the chosen subcommand through the same table that built the tree.
cli::ParseResult<AsCodeCommand> as_code_commands_from_matches(const cli::Matches& matches) {
  return cli::read_subcommand(matches, kAsCodeTable);
}

}  // namespace brv::commands::brivel_as_code
