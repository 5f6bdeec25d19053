#include "commands/workers/databases_args.h"

#include "cli/subcommand_table.h"
#include "commands/shared/value_adapters.h"
#include "commands/workers/common_args.h"
#include "ids/id_args.h"

namespace brv::commands::workers::databases {

namespace {

constexpr const char* kDatabaseKeyHelp = "The database key declared in the worker manifest";

cli::Arg database_key_arg() { return cli::Arg::positional("database_key").help(kDatabaseKeyHelp); }

cli::ValueParser database_value_parser() { return shared::as_value_parser(&ids::parse_data_source_id_arg); }

cli::ParseResult<attach::Args> read_attach(const cli::Matches& m) {
  attach::Args args;
  BRV_TRY(args.database_key, cli::get_required<std::string>(m, "database_key"));
  BRV_TRY(args.database, cli::get_required<std::string>(m, "database"));
  args.worker_id = m.get_string("worker_id");
  args.yes = m.flag("yes");
  args.json = m.flag("json");
  args.plain = m.flag("plain");
  return args;
}

cli::ParseResult<detach::Args> read_detach(const cli::Matches& m) {
  detach::Args args;
  args.database_key = m.get_string("database_key");
  args.data_source = m.get_string("data_source");
  args.worker_id = m.get_string("worker_id");
  args.yes = m.flag("yes");
  args.json = m.flag("json");
  args.plain = m.flag("plain");
  return args;
}

cli::ParseResult<list::Args> read_list(const cli::Matches& m) {
  list::Args args;
  args.worker_id = m.get_string("worker_id");
  args.json = m.flag("json");
  args.plain = m.flag("plain");
  return args;
}

constexpr cli::SubcommandRow<DatabasesCommand> kDatabasesRows[] = {
    {"attach",
     [](cli::Command c) {
       return std::move(c)
           .about("Attach an existing Brivel database to a worker database key")
           .arg(database_key_arg().required())
           .arg(cli::Arg::positional("database")
                    .required()
                    .value_parser(database_value_parser())
                    .help("The Brivel data source ID, or a link to the database"))
           .arg(worker_id_option(kWorkerIdConfiguredFileHelp))
           .arg(yes_arg("Attach without confirmation"))
           .arg(json_arg())
           .arg(plain_arg())
           .after_long_help(standard_env_section());
     },
     cli::read_as<DatabasesCommand, &read_attach>},
    {"detach",
     [](cli::Command c) {
       return std::move(c)
           .about("Detach a bound Brivel database from a worker database key")
           .arg(database_key_arg().required_unless_present("data_source"))
           .arg(cli::Arg::option("data_source")
                    .value_name("DATABASE")
                    .value_parser(database_value_parser())
                    .conflicts_with("database_key")
                    .help("Detach by the attached Brivel data source ID or database link instead of a "
                          "manifest key"))
           .arg(worker_id_option(kWorkerIdConfiguredFileHelp))
           .arg(yes_arg("Detach without confirmation"))
           .arg(json_arg())
           .arg(plain_arg())
           .after_long_help(standard_env_section());
     },
     cli::read_as<DatabasesCommand, &read_detach>},
    {"list",
     [](cli::Command c) {
       return std::move(c)
           .alias("ls")
           .about("List a worker's declared databases and their binding status")
           .arg(worker_id_positional(kWorkerIdConfiguredFileHelp))
           .arg(json_arg())
           .arg(plain_arg())
           .after_long_help(standard_env_section());
     },
     cli::read_as<DatabasesCommand, &read_list>},
};
constexpr cli::SubcommandTable<DatabasesCommand> kDatabasesTable{kDatabasesRows};

}  // namespace

cli::Command databases_commands_augment(cli::Command parent) {
  return cli::add_subcommands(std::move(parent), kDatabasesTable);
}

cli::ParseResult<DatabasesCommand> databases_commands_from_matches(const cli::Matches& matches) {
  return cli::read_subcommand(matches, kDatabasesTable);
}

}  // namespace brv::commands::workers::databases
