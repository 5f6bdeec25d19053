#include "commands/ravo/ravo_tree.h"

#include "cli/epilogue.h"

namespace brv::commands::ravo {

using cli::Command;

cli::Command ravo_command_augment(cli::Command ravo) {
  return std::move(ravo)
      .subcommand(status_args_augment(Command("status")).about("Show Ravo workspace storage status"))
      .subcommand(group(tables_command_augment(Command("tables"))).about("Inspect Ravo tables and schemas"))
      .subcommand(group(columns_command_augment(Command("columns"))).about("Manage Ravo columns"))
      .subcommand(group(rows_command_augment(Command("rows"))).about("Query Ravo rows"))
      .subcommand(group(views_command_augment(Command("views"))).about("Inspect Ravo views"));
}

cli::ParseResult<RavoCommand> ravo_command_from_matches(const cli::Matches& matches) {
  const cli::SubcommandMatches* sub = matches.subcommand();
  if (sub == nullptr) return cli::missing_subcommand_error();
  const std::string& name = sub->name;
  const cli::Matches& m = sub->matches;
  if (name == "status") return lift<RavoCommand>(status_args_from_matches(m));
  if (name == "tables") return lift<RavoCommand>(tables_command_from_matches(m));
  if (name == "columns") return lift<RavoCommand>(columns_command_from_matches(m));
  if (name == "rows") return lift<RavoCommand>(rows_command_from_matches(m));
  if (name == "views") return lift<RavoCommand>(views_command_from_matches(m));
  return cli::unknown_subcommand_error(name);
}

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
