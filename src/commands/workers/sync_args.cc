#include "commands/workers/sync_args.h"

#include "cli/subcommand_table.h"
#include "commands/shared/value_adapters.h"
#include "commands/shared/value_parsers.h"
#include "commands/workers/common_args.h"

namespace brv::commands::workers::sync {

namespace {

cli::Arg key_arg(const char* help) { return cli::Arg::positional("key").required().help(help); }

// `pause` and `resume` differ only in the key's help and the record type.
cli::Command sync_key_args(cli::Command command, const char* key_help) {
  return std::move(command)
      .arg(key_arg(key_help))
      .arg(worker_id_option())
      .arg(json_arg())
      .arg(plain_arg())
      .after_long_help(standard_env_section());
}

template <typename Args>
cli::ParseResult<Args> read_sync_key_args(const cli::Matches& matches) {
  Args args;
  BRV_TRY(args.key, cli::get_required<std::string>(matches, "key"));
  args.worker_id = matches.get_string("worker_id");
  args.json = matches.flag("json");
  args.plain = matches.flag("plain");
  return args;
}

std::optional<std::filesystem::path> optional_path(const cli::Matches& matches, std::string_view id) {
  const std::filesystem::path* value = matches.get_one<std::filesystem::path>(id);
  if (value == nullptr) return std::nullopt;
  return *value;
}

}  // namespace

ids::ParsedArg<std::uint64_t> parse_interval(std::string_view text) {
  auto parsed = shared::read_unsigned(text);
  if (!parsed) {
    return ids::refuse_arg<std::uint64_t>(std::string(shared::unsigned_error_message(parsed.error())));
  }
  return ids::ParsedArg<std::uint64_t>(*parsed);
}

ids::ParsedArg<std::filesystem::path> parse_dotenv_path(std::string_view text) {
  if (text.empty()) return ids::refuse_arg<std::filesystem::path>("the path cannot be empty");
  return ids::ParsedArg<std::filesystem::path>(std::filesystem::path(std::string(text)));
}

namespace pause {
cli::Command args_augment(cli::Command command) { return sync_key_args(std::move(command), "The sync key to pause"); }
cli::ParseResult<Args> args_from_matches(const cli::Matches& matches) { return read_sync_key_args<Args>(matches); }
}  // namespace pause

namespace resume {
cli::Command args_augment(cli::Command command) { return sync_key_args(std::move(command), "The sync key to resume"); }
cli::ParseResult<Args> args_from_matches(const cli::Matches& matches) { return read_sync_key_args<Args>(matches); }
}  // namespace resume

namespace trigger {

cli::Command args_augment(cli::Command command) {
  return std::move(command)
      .arg(key_arg("The syncable capability key to trigger"))
      .arg(worker_id_option())
      .arg(cli::Arg::flag("preview").help(
          "Preview mode: invoke the capability callback without writing to the target"))
      .arg(cli::Arg::option("context")
               .short_name('c')
               .requires_arg("preview")
               .help("JSON context (cursor) to resume from a previous preview's nextContext"))
      .arg(cli::Arg::flag("local").short_name('l').requires_arg("preview").help(
          "Execute the capability locally using tsx"))
      .arg(cli::Arg::option("dotenv")
               .raw()
               .value_parser(shared::as_value_parser(&parse_dotenv_path))
               .requires_arg("local")
               .conflicts_with("no_dotenv")
               .help("Path to an env file to load (default: .env)"))
      .arg(cli::Arg::flag("no_dotenv")
               .requires_arg("local")
               .conflicts_with("dotenv")
               .help("Skip loading .env file"))
      .arg(json_arg())
      .arg(plain_arg())
      .after_long_help(standard_env_section());
}

cli::ParseResult<Args> args_from_matches(const cli::Matches& matches) {
  Args args;
  BRV_TRY(args.key, cli::get_required<std::string>(matches, "key"));
  args.worker_id = matches.get_string("worker_id");
  args.preview = matches.flag("preview");
  args.context = matches.get_string("context");
  args.local = matches.flag("local");
  args.dotenv = optional_path(matches, "dotenv");
  args.no_dotenv = matches.flag("no_dotenv");
  args.json = matches.flag("json");
  args.plain = matches.flag("plain");
  return args;
}

}  // namespace trigger

namespace status {

cli::Command args_augment(cli::Command command) {
  return std::move(command)
      .arg(worker_id_option())
      .arg(cli::Arg::positional("capability_key").help("Only show status for this syncable capability key"))
      .arg(json_arg())
      .arg(plain_arg())
      .arg(cli::Arg::flag("no_watch").help("Disable live-updating watch mode (print once and exit)"))
      .arg(cli::Arg::option("interval")
               .default_value(std::to_string(kDefaultInterval))
               .value_parser(shared::as_value_parser(&parse_interval))
               .help("Poll interval in seconds (default: 2)"))
      .after_long_help(standard_env_section());
}

cli::ParseResult<Args> args_from_matches(const cli::Matches& matches) {
  Args args;
  args.worker_id = matches.get_string("worker_id");
  args.capability_key = matches.get_string("capability_key");
  args.json = matches.flag("json");
  args.plain = matches.flag("plain");
  args.no_watch = matches.flag("no_watch");
  BRV_TRY(args.interval, cli::get_required<std::uint64_t>(matches, "interval"));
  return args;
}

}  // namespace status

namespace state {

namespace {

cli::ParseResult<get::Args> read_get(const cli::Matches& m) {
  get::Args args;
  args.worker_id = m.get_string("worker_id");
  BRV_TRY(args.key, cli::get_required<std::string>(m, "key"));
  args.json = m.flag("json");
  return args;
}

cli::ParseResult<reset::Args> read_reset(const cli::Matches& m) {
  reset::Args args;
  args.worker_id = m.get_string("worker_id");
  BRV_TRY(args.key, cli::get_required<std::string>(m, "key"));
  return args;
}

constexpr cli::SubcommandRow<StateCommand> kStateRows[] = {
    {"get",
     [](cli::Command c) {
       return std::move(c)
           .about("Get sync state, including cursor and stats")
           .arg(worker_id_option())
           .arg(key_arg("The sync capability key to get state for"))
           .arg(json_only_arg())
           .after_long_help(standard_env_section());
     },
     cli::read_as<StateCommand, &read_get>},
    {"reset",
     [](cli::Command c) {
       return std::move(c)
           .about("Reset syncable state, clearing the cursor and stats")
           .arg(worker_id_option())
           .arg(key_arg("The syncable capability key to reset state for"))
           .after_long_help(standard_env_section());
     },
     cli::read_as<StateCommand, &read_reset>},
};
constexpr cli::SubcommandTable<StateCommand> kStateTable{kStateRows};

}  // namespace

cli::Command state_commands_augment(cli::Command parent) {
  return cli::add_subcommands(std::move(parent), kStateTable);
}

cli::ParseResult<StateCommand> state_commands_from_matches(const cli::Matches& matches) {
  return cli::read_subcommand(matches, kStateTable);
}

}  // namespace state

cli::Command dry_run_args_augment(cli::Command command) {
  return std::move(command)
      .arg(key_arg("The syncable capability key to dry-run"))
      .arg(worker_id_option())
      .arg(cli::Arg::option("context")
               .short_name('c')
               .help("JSON context (cursor) to resume from a previous dry-run's nextContext"))
      .after_long_help(standard_env_section());
}

cli::ParseResult<DryRunArgs> dry_run_args_from_matches(const cli::Matches& matches) {
  DryRunArgs args;
  BRV_TRY(args.key, cli::get_required<std::string>(matches, "key"));
  args.worker_id = matches.get_string("worker_id");
  args.context = matches.get_string("context");
  return args;
}

cli::Command force_run_args_augment(cli::Command command) {
  return std::move(command)
      .arg(worker_id_option())
      .arg(key_arg("The syncable capability key to force-run"))
      .after_long_help(standard_env_section());
}

cli::ParseResult<ForceRunArgs> force_run_args_from_matches(const cli::Matches& matches) {
  ForceRunArgs args;
  args.worker_id = matches.get_string("worker_id");
  BRV_TRY(args.key, cli::get_required<std::string>(matches, "key"));
  return args;
}

namespace {

constexpr cli::SubcommandRow<SyncCommand> kSyncRows[] = {
    {"pause", [](cli::Command c) { return pause::args_augment(std::move(c)).about("Pause a sync"); },
     cli::read_as<SyncCommand, &pause::args_from_matches>},
    {"resume", [](cli::Command c) { return resume::args_augment(std::move(c)).about("Resume a sync"); },
     cli::read_as<SyncCommand, &resume::args_from_matches>},
    {"trigger",
     [](cli::Command c) {
       return trigger::args_augment(std::move(c)).about("Trigger a syncable capability to run now, bypassing schedule");
     },
     cli::read_as<SyncCommand, &trigger::args_from_matches>},
    {"state",
     [](cli::Command c) {
       return state::state_commands_augment(std::move(c))
           .subcommand_required()
           .arg_required_else_help()
           .about("Manage syncable capability state");
     },
     cli::read_as<SyncCommand, &state::state_commands_from_matches>},
    {"status",
     [](cli::Command c) {
       return status::args_augment(std::move(c)).about("Show status for a worker's syncable capabilities");
     },
     cli::read_as<SyncCommand, &status::args_from_matches>},
    {"dry-run",
     [](cli::Command c) {
       return dry_run_args_augment(std::move(c))
           .about("Execute a syncable capability without writing to the target")
           .hide();
     },
     cli::read_as<SyncCommand, &dry_run_args_from_matches>},
    {"force-run",
     [](cli::Command c) {
       return force_run_args_augment(std::move(c))
           .about("Force-run a syncable capability immediately, bypassing the schedule")
           .hide();
     },
     cli::read_as<SyncCommand, &force_run_args_from_matches>},
};
constexpr cli::SubcommandTable<SyncCommand> kSyncTable{kSyncRows};

}  // namespace

cli::Command sync_commands_augment(cli::Command parent) { return cli::add_subcommands(std::move(parent), kSyncTable); }

cli::ParseResult<SyncCommand> sync_commands_from_matches(const cli::Matches& matches) {
  return cli::read_subcommand(matches, kSyncTable);
}

}  // namespace brv::commands::workers::sync
