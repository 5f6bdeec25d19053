#include "commands/workers/basic_args.h"

#include "commands/workers/common_args.h"

namespace brv::commands::workers {

namespace list {
cli::Command args_augment(cli::Command command) {
  return std::move(command).arg(json_arg()).arg(plain_arg()).after_long_help(standard_env_section());
}
cli::ParseResult<Args> args_from_matches(const cli::Matches& matches) {
  return Args{matches.flag("json"), matches.flag("plain")};
}
}  // namespace list

namespace get {
cli::Command args_augment(cli::Command command) {
  return std::move(command)
      .arg(worker_id_positional())
      .arg(json_arg())
      .arg(plain_arg())
      .after_long_help(standard_env_section());
}
cli::ParseResult<Args> args_from_matches(const cli::Matches& matches) {
  return Args{matches.get_string("worker_id"), matches.flag("json"), matches.flag("plain")};
}
}  // namespace get

namespace create {
cli::Command args_augment(cli::Command command) {
  return std::move(command)
      .arg(cli::Arg::option("name").help("Name for the new worker"))
      .arg(json_arg())
      .arg(plain_arg());
}
cli::ParseResult<Args> args_from_matches(const cli::Matches& matches) {
  return Args{matches.get_string("name"), matches.flag("json"), matches.flag("plain")};
}
}  // namespace create

namespace rename {
cli::Command args_augment(cli::Command command) {
  return std::move(command)
      .arg(cli::Arg::positional("name").required().help("New name for the worker"))
      .arg(worker_id_option(kWorkerIdShortHelp))
      .arg(json_arg())
      .arg(plain_arg())
      .after_long_help(standard_env_section());
}
cli::ParseResult<Args> args_from_matches(const cli::Matches& matches) {
  Args args;
  BRV_TRY(args.name, cli::get_required<std::string>(matches, "name"));
  args.worker_id = matches.get_string("worker_id");
  args.json = matches.flag("json");
  args.plain = matches.flag("plain");
  return args;
}
}  // namespace rename

namespace delete_ {
cli::Command args_augment(cli::Command command) {
  return std::move(command)
      .arg(worker_id_positional())
      .arg(yes_arg("Skip confirmation prompt"))
      .arg(json_arg())
      .arg(plain_arg())
      .after_long_help(standard_env_section());
}
cli::ParseResult<Args> args_from_matches(const cli::Matches& matches) {
  return Args{matches.get_string("worker_id"), matches.flag("yes"), matches.flag("json"), matches.flag("plain")};
}
}  // namespace delete_

namespace availability {
cli::Command args_augment(cli::Command command) {
  return std::move(command).arg(json_arg()).arg(plain_arg()).after_long_help(standard_env_section());
}
cli::ParseResult<Args> args_from_matches(const cli::Matches& matches) {
  return Args{matches.flag("json"), matches.flag("plain")};
}
}  // namespace availability

}  // namespace brv::commands::workers
