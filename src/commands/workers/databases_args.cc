#include "commands/workers/databases_args.h"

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
  BRV_TRY(args.yes, cli::get_required<bool>(m, "yes"));
  BRV_TRY(args.json, cli::get_required<bool>(m, "json"));
  BRV_TRY(args.plain, cli::get_required<bool>(m, "plain"));
  return args;
}

cli::ParseResult<detach::Args> read_detach(const cli::Matches& m) {
  detach::Args args;
  args.database_key = m.get_string("database_key");
  args.data_source = m.get_string("data_source");
  args.worker_id = m.get_string("worker_id");
  BRV_TRY(args.yes, cli::get_required<bool>(m, "yes"));
  BRV_TRY(args.json, cli::get_required<bool>(m, "json"));
  BRV_TRY(args.plain, cli::get_required<bool>(m, "plain"));
  return args;
}

cli::ParseResult<list::Args> read_list(const cli::Matches& m) {
  list::Args args;
  args.worker_id = m.get_string("worker_id");
  BRV_TRY(args.json, cli::get_required<bool>(m, "json"));
  BRV_TRY(args.plain, cli::get_required<bool>(m, "plain"));
  return args;
}

}  // namespace

cli::Command databases_commands_augment(cli::Command parent) {
  return std::move(parent)
      .subcommand(cli::Command("attach")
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
                      .after_long_help(standard_env_section()))
      .subcommand(cli::Command("detach")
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
                      .after_long_help(standard_env_section()))
      .subcommand(cli::Command("list")
                      .alias("ls")
                      .about("List a worker's declared databases and their binding status")
                      .arg(worker_id_positional(kWorkerIdConfiguredFileHelp))
                      .arg(json_arg())
                      .arg(plain_arg())
                      .after_long_help(standard_env_section()));
}

cli::ParseResult<DatabasesCommand> databases_commands_from_matches(const cli::Matches& matches) {
  const cli::SubcommandMatches* sub = matches.subcommand();
  if (sub == nullptr) return cli::missing_subcommand_error();
  if (sub->name == "attach") return lift<DatabasesCommand>(read_attach(sub->matches));
  if (sub->name == "detach") return lift<DatabasesCommand>(read_detach(sub->matches));
  if (sub->name == "list") return lift<DatabasesCommand>(read_list(sub->matches));
  return cli::unknown_subcommand_error(sub->name);
}

}  // namespace brv::commands::workers::databases
