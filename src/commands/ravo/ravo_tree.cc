/*
 * Declares the subcommand tree under `ravo` as one constant table. The same table adds the
 * subcommands to the parser node and reads the matched subcommand back into a RavoCommand.
 * `status` is a single leaf bound to StatusArgs. The other four are groups: their children come
 * from their own augment functions and their matches are read by their own from_matches functions.
 * The long help of `ravo` is built from fixed text sections plus the shared environment section.
 */
#include "commands/ravo/ravo_tree.h"

#include "cli/epilogue.h"
#include "cli/subcommand_table.h"

namespace brv::commands::ravo {

using cli::Command;

namespace {

// Each row pairs a subcommand name with a function that shapes its Command and a reader of its
// matches. Building and reading both run off these rows, so a new subcommand here also needs its
// alternative in RavoCommand. Each group row wraps its augmented Command in subcommand_group
// before it sets the about text.
constexpr cli::SubcommandRow<RavoCommand> kRavoRows[] = {
    cli::leaf<RavoCommand, StatusArgs>("status",
                                       [](Command c) {
                                         // The status leaf gets a long-help epilogue of its own as
                                         // well as its one-line about.
                                         return std::move(c)
                                             .after_long_help(status_after_help())
                                             .about("Show Ravo workspace storage status");
                                       }),
    {"tables",
     [](Command c) { return cli::subcommand_group(tables_command_augment(std::move(c))).about("Inspect Ravo tables and schemas"); },
     cli::read_as<RavoCommand, &tables_command_from_matches>},
    {"columns", [](Command c) { return cli::subcommand_group(columns_command_augment(std::move(c))).about("Manage Ravo columns"); },
     cli::read_as<RavoCommand, &columns_command_from_matches>},
    {"rows", [](Command c) { return cli::subcommand_group(rows_command_augment(std::move(c))).about("Query Ravo rows"); },
     cli::read_as<RavoCommand, &rows_command_from_matches>},
    {"views", [](Command c) { return cli::subcommand_group(views_command_augment(std::move(c))).about("Inspect Ravo views"); },
     cli::read_as<RavoCommand, &views_command_from_matches>},
};
// Built at compile time over kRavoRows. Both public functions below use only this table.
constexpr cli::SubcommandTable<RavoCommand> kRavoTable{kRavoRows};

}  // namespace

// Stateless: each call adds the same subcommands, so the parse and the completion engine can each
// build their own tree.
cli::Command ravo_command_augment(cli::Command ravo) { return cli::add_subcommands(std::move(ravo), kRavoTable); }

cli::ParseResult<RavoCommand> ravo_command_from_matches(const cli::Matches& matches) {
  return cli::read_subcommand(matches, kRavoTable);
}

// The sections are joined in this order: scope, alpha access, output, and last the environment
// section that the leaves share.
std::string ravo_after_help() {
  return cli::join_sections({
      cli::text_section("Scope:",
                        {
                            "A narrow control surface over Brivel Ravo for scripts and agents:",
                            "workspace status, name-addressed table declarations, schema and view",
                            "inspection, column and view-property management, table indexes, and row",
                            "reads. There is no SQL and no single-row write; `rows import` is the only",
                            "command that writes row data.",
                        }),
      cli::text_section("Alpha Access:",
                        {
                            "The command is unrecognized until the local experiment is enabled:",
                            "",
                            "  brv experiments enable ravo",
                            "",
                            "Agent environments may instead set BRIVEL_CLI_EXPERIMENTS=ravo, which",
                            "overrides the user config. Local enablement never grants server access;",
                            "the workspace also needs the ravo feature gate.",
                        }),
      cli::text_section("Output:",
                        {
                            "Structured commands print human tables on a terminal, tab-separated",
                            "records with --plain, and stable pretty-printed JSON with --json. Piped",
                            "output defaults to --plain. Data goes to stdout; confirmations,",
                            "continuation hints, and errors go to stderr.",
                        }),
      ravo_env_section(),
  });
}

}  // namespace brv::commands::ravo
