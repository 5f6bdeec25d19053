/*
 * Defines the command line of the sync subcommands. Per-subcommand bindings map flags and
 * positionals onto the Args structs, and two value parsers check `--interval` and `--dotenv`.
 * Constant subcommand tables build the parent command and also turn a parsed match back into a
 * SyncCommand or StateCommand, so each row keeps its name, Args type and help text together. The
 * state group is a nested table plugged into the sync table as a single row with its own reader.
 */
#include "commands/workers/sync_args.h"

#include "cli/subcommand_table.h"
#include "commands/shared/value_adapters.h"
#include "commands/shared/value_parsers.h"
#include "commands/workers/common_args.h"

namespace brv::commands::workers::sync {

namespace {

// Every keyed subcommand takes the key as a required positional named "key".
cli::Arg key_arg(const char* help) { return cli::Arg::positional("key").required().help(help); }

// `pause` and `resume` differ only in the key's help and the record type.
template <typename Args>
cli::Bindings<Args> sync_key_bindings(const char* key_help) {
  // Pause and resume bind the same three fields, so one template serves both record types.
  return {
      cli::bind(&Args::key, key_arg(key_help)),
      cli::bind(&Args::worker_id, worker_id_option()),
      cli::bind(&Args::output, output_flags()),
  };
}

}  // namespace

ids::ParsedArg<std::uint64_t> parse_interval(std::string_view text) {
  // read_unsigned decides what is accepted; its error is turned into the refusal message through
  // unsigned_error_message.
  auto parsed = shared::read_unsigned(text);
  if (!parsed) {
    return ids::refuse_arg<std::uint64_t>(std::string(shared::unsigned_error_message(parsed.error())));
  }
  return ids::ParsedArg<std::uint64_t>(*parsed);
}

ids::ParsedArg<std::filesystem::path> parse_dotenv_path(std::string_view text) {
  // An empty path is refused; any other text becomes a path as typed, with no existence check.
  if (text.empty()) return ids::refuse_arg<std::filesystem::path>("the path cannot be empty");
  return ids::ParsedArg<std::filesystem::path>(std::filesystem::path(std::string(text)));
}

cli::Bindings<pause::Args> pause::Args::command_line() { return sync_key_bindings<Args>("The sync key to pause"); }

cli::Bindings<resume::Args> resume::Args::command_line() { return sync_key_bindings<Args>("The sync key to resume"); }

// The parser enforces the flag rules: --context and --local need --preview, while --dotenv and
// --no_dotenv need --local and exclude each other. For example, `trigger k --local` without
// --preview is refused before run is reached.
cli::Bindings<trigger::Args> trigger::Args::command_line() {
  return {
      cli::bind(&Args::key, key_arg("The syncable capability key to trigger")),
      cli::bind(&Args::worker_id, worker_id_option()),
      cli::bind(&Args::preview, cli::Arg::flag("preview").help(
                                    "Preview mode: invoke the capability callback without writing to the target")),
      cli::bind(&Args::context, cli::Arg::option("context")
                                    .short_name('c')
                                    .requires_arg("preview")
                                    .help("JSON context (cursor) to resume from a previous preview's nextContext")),
      cli::bind(&Args::local, cli::Arg::flag("local").short_name('l').requires_arg("preview").help(
                                  "Execute the capability locally using tsx")),
      cli::bind(&Args::dotenv, cli::Arg::option("dotenv")
                                   .raw()
                                   .value_kind(cli::ValueKind::File)
                                   .value_parser(shared::as_value_parser(&parse_dotenv_path))
                                   .requires_arg("local")
                                   .conflicts_with("no_dotenv")
                                   .help("Path to an env file to load (default: .env)")),
      cli::bind(&Args::no_dotenv, cli::Arg::flag("no_dotenv")
                                      .requires_arg("local")
                                      .conflicts_with("dotenv")
                                      .help("Skip loading .env file")),
      cli::bind(&Args::output, output_flags()),
  };
}

// The capability key is an optional positional, so omitting it shows every capability. The
// interval default is written as the text of kDefaultInterval, "2".
cli::Bindings<status::Args> status::Args::command_line() {
  return {
      cli::bind(&Args::worker_id, worker_id_option()),
      cli::bind(&Args::capability_key, cli::Arg::positional("capability_key").help(
                                           "Only show status for this syncable capability key")),
      cli::bind(&Args::output, output_flags()),
      cli::bind(&Args::no_watch,
                cli::Arg::flag("no_watch").help("Disable live-updating watch mode (print once and exit)")),
      cli::bind(&Args::interval, cli::Arg::option("interval")
                                     .default_value(std::to_string(kDefaultInterval))
                                     .value_parser(shared::as_value_parser(&parse_interval))
                                     .help("Poll interval in seconds (default: 2)")),
  };
}

namespace state {

// Uses a JSON-only flag instead of the shared output flags, so state get has no plain mode.
cli::Bindings<get::Args> get::Args::command_line() {
  return {
      cli::bind(&Args::worker_id, worker_id_option()),
      cli::bind(&Args::key, key_arg("The sync capability key to get state for")),
      cli::bind(&Args::json, json_only_arg()),
  };
}

// Binds only the worker and the key: there is no output flag and no confirmation.
cli::Bindings<reset::Args> reset::Args::command_line() {
  return {
      cli::bind(&Args::worker_id, worker_id_option()),
      cli::bind(&Args::key, key_arg("The syncable capability key to reset state for")),
  };
}

namespace {

// Each leaf pairs a name with an Args type and a closure that sets the about text and the standard
// environment help.
constexpr cli::SubcommandRow<StateCommand> kStateRows[] = {
    cli::leaf<StateCommand, get::Args>("get", [](cli::Command c) {
      return std::move(c)
          .about("Get sync state, including cursor and stats")
          .after_long_help(standard_env_section());
    }),
    cli::leaf<StateCommand, reset::Args>("reset", [](cli::Command c) {
      return std::move(c)
          .about("Reset syncable state, clearing the cursor and stats")
          .after_long_help(standard_env_section());
    }),
};
// The same table serves both adding the subcommands and reading the match back.
constexpr cli::SubcommandTable<StateCommand> kStateTable{kStateRows};

}  // namespace

cli::Command state_commands_augment(cli::Command parent) {
  return cli::add_subcommands(std::move(parent), kStateTable);
}

// Maps a match under state to the get or reset alternative of StateCommand.
cli::ParseResult<StateCommand> state_commands_from_matches(const cli::Matches& matches) {
  return cli::read_subcommand(matches, kStateTable);
}

}  // namespace state

// Unlike trigger, --context has no requires_arg, because a dry run is always a preview.
cli::Bindings<DryRunArgs> DryRunArgs::command_line() {
  return {
      cli::bind(&DryRunArgs::key, key_arg("The syncable capability key to dry-run")),
      cli::bind(&DryRunArgs::worker_id, worker_id_option()),
      cli::bind(&DryRunArgs::context,
                cli::Arg::option("context").short_name('c').help(
                    "JSON context (cursor) to resume from a previous dry-run's nextContext")),
  };
}

// Binds the worker before the key, matching the field order of ForceRunArgs.
cli::Bindings<ForceRunArgs> ForceRunArgs::command_line() {
  return {
      cli::bind(&ForceRunArgs::worker_id, worker_id_option()),
      cli::bind(&ForceRunArgs::key, key_arg("The syncable capability key to force-run")),
  };
}

namespace {

// The rows follow the alternative order of SyncCommand: pause, resume, trigger, state, status,
// dry-run, force-run.
constexpr cli::SubcommandRow<SyncCommand> kSyncRows[] = {
    cli::leaf<SyncCommand, pause::Args>("pause", [](cli::Command c) {
      return std::move(c).about("Pause a sync").after_long_help(standard_env_section());
    }),
    cli::leaf<SyncCommand, resume::Args>("resume", [](cli::Command c) {
      return std::move(c).about("Resume a sync").after_long_help(standard_env_section());
    }),
    cli::leaf<SyncCommand, trigger::Args>("trigger", [](cli::Command c) {
      return std::move(c)
          .about("Trigger a syncable capability to run now, bypassing schedule")
          .after_long_help(standard_env_section());
    }),
    {"state",
     [](cli::Command c) {
       // The state row is written out by hand. Its command is made a subcommand group from the
       // state table, and its reader delegates to state_commands_from_matches, so a state match
       // yields the nested StateCommand.
       return cli::subcommand_group(state::state_commands_augment(std::move(c)))
           .about("Manage syncable capability state");
     },
     cli::read_as<SyncCommand, &state::state_commands_from_matches>},
    cli::leaf<SyncCommand, status::Args>("status", [](cli::Command c) {
      return std::move(c)
          .about("Show status for a worker's syncable capabilities")
          .after_long_help(standard_env_section());
    }),
    cli::leaf<SyncCommand, DryRunArgs>("dry-run", [](cli::Command c) {
      // hide() keeps the older spelling out of the help listing while it still parses.
      return std::move(c)
          .about("Execute a syncable capability without writing to the target")
          .hide()
          .after_long_help(standard_env_section());
    }),
    cli::leaf<SyncCommand, ForceRunArgs>("force-run", [](cli::Command c) {
      return std::move(c)
          .about("Force-run a syncable capability immediately, bypassing the schedule")
          .hide()
          .after_long_help(standard_env_section());
    }),
};
// One table drives both sync_commands_augment and sync_commands_from_matches.
constexpr cli::SubcommandTable<SyncCommand> kSyncTable{kSyncRows};

}  // namespace

cli::Command sync_commands_augment(cli::Command parent) { return cli::add_subcommands(std::move(parent), kSyncTable); }

cli::ParseResult<SyncCommand> sync_commands_from_matches(const cli::Matches& matches) {
  return cli::read_subcommand(matches, kSyncTable);
}

}  // namespace brv::commands::workers::sync
