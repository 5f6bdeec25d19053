/*
 * Defines the arguments of attach, detach and list under `workers databases`, and the subcommand
 * table that adds them to a parent command and reads them back into DatabasesCommand. attach's
 * database and detach's --data-source both go through ids::parse_data_source_id_arg, so IDs and
 * links are parsed before run sees them.
 */
#include "commands/workers/databases_args.h"

#include "cli/subcommand_table.h"
#include "commands/shared/value_adapters.h"
#include "commands/workers/common_args.h"
#include "ids/id_args.h"

namespace brv::commands::workers::databases {

namespace {

constexpr const char* kDatabaseKeyHelp = "The database key declared in the worker manifest";

// Shared by attach, where the key is required, and detach, where it is required unless
// --data-source is present.
cli::Arg database_key_arg() { return cli::Arg::positional("database_key").help(kDatabaseKeyHelp); }

cli::ValueParser database_value_parser() { return shared::as_value_parser(&ids::parse_data_source_id_arg); }

}  // namespace

// Both positionals are required. The worker ID is an option whose help refers to the configured
// file.
cli::Bindings<attach::Args> attach::Args::command_line() {
  return {
      cli::bind(&Args::database_key, database_key_arg().required()),
      cli::bind(&Args::database, cli::Arg::positional("database")
                                     .required()
                                     .value_parser(database_value_parser())
                                     .help("The Brivel data source ID, or a link to the database")),
      cli::bind(&Args::worker_id, worker_id_option(kWorkerIdConfiguredFileHelp)),
      cli::bind(&Args::yes, yes_arg("Attach without confirmation")),
      cli::bind(&Args::output, output_flags()),
  };
}

// database_key and data_source conflict with each other, and database_key is required unless
// data_source is present, so run sees exactly one of them.
cli::Bindings<detach::Args> detach::Args::command_line() {
  return {
      cli::bind(&Args::database_key, database_key_arg().required_unless_present("data_source")),
      cli::bind(&Args::data_source, cli::Arg::option("data_source")
                                        .value_name("DATABASE")
                                        .value_parser(database_value_parser())
                                        .conflicts_with("database_key")
                                        .help("Detach by the attached Brivel data source ID or database link instead "
                                              "of a manifest key")),
      cli::bind(&Args::worker_id, worker_id_option(kWorkerIdConfiguredFileHelp)),
      cli::bind(&Args::yes, yes_arg("Detach without confirmation")),
      cli::bind(&Args::output, output_flags()),
  };
}

// list takes the worker ID as a positional, where attach and detach take it as an option.
cli::Bindings<list::Args> list::Args::command_line() {
  return {
      cli::bind(&Args::worker_id, worker_id_positional(kWorkerIdConfiguredFileHelp)),
      cli::bind(&Args::output, output_flags()),
  };
}

namespace {

// Only list has an alias, "ls"; all three rows use the standard environment section as their long
// help.
constexpr cli::SubcommandRow<DatabasesCommand> kDatabasesRows[] = {
    cli::leaf<DatabasesCommand, attach::Args>("attach", [](cli::Command c) {
      return std::move(c)
          .about("Attach an existing Brivel database to a worker database key")
          .after_long_help(standard_env_section());
    }),
    cli::leaf<DatabasesCommand, detach::Args>("detach", [](cli::Command c) {
      return std::move(c)
          .about("Detach a bound Brivel database from a worker database key")
          .after_long_help(standard_env_section());
    }),
    cli::leaf<DatabasesCommand, list::Args>("list", [](cli::Command c) {
      return std::move(c)
          .alias("ls")
          .about("List a worker's declared databases and their binding status")
          .after_long_help(standard_env_section());
    }),
};
constexpr cli::SubcommandTable<DatabasesCommand> kDatabasesTable{kDatabasesRows};

}  // namespace

// Takes ownership of parent and returns it with attach, detach and list attached from
// kDatabasesTable.
cli::Command databases_commands_augment(cli::Command parent) {
  return cli::add_subcommands(std::move(parent), kDatabasesTable);
}

// Uses the same table as augment, so the parsed subcommand maps to the matching DatabasesCommand
// alternative.
cli::ParseResult<DatabasesCommand> databases_commands_from_matches(const cli::Matches& matches) {
  return cli::read_subcommand(matches, kDatabasesTable);
}

}  // namespace brv::commands::workers::databases
