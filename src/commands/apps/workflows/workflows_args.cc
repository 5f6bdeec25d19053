/*
 * Defines the command line of the `apps workflows` group. Each leaf record lists its arguments
 * through cli::bind, and one constant row table pairs each subcommand name with its record, its
 * help text and the notes shown after the help. workflows_commands_augment registers those rows
 * under a parent command, and workflows_commands_from_matches reads the parsed matches back into
 * the matching WorkflowsCommand alternative. Both read the same kWorkflowsTable, so the names
 * offered and the names decoded come from one list. Pause and Resume bind the same pause::Args.
 * The `runs` row hands both building and reading to the runs module.
 */
#include "commands/apps/workflows/workflows_args.h"

#include "cli/subcommand_table.h"
#include "commands/apps/apps_help.h"
#include "commands/apps/common_args.h"
#include "commands/apps/completion_hooks.h"
#include "commands/shared/output_mode_args.h"
#include "commands/shared/value_adapters.h"
#include "commands/shared/value_parsers.h"

namespace brv::commands::apps::workflows {

namespace {

// Each note is printed ahead of the apps environment section in its subcommand's after-help text.
constexpr const char* kGetNote = "Human output lists the manual input fields; use --json for the raw JSON Schema.";
// Both `pause` and `resume` show this note, since each one's help describes what the other undoes.
constexpr const char* kPauseNote =
    "Pausing blocks new runs, including manual triggers; resuming allows new runs again. Trigger deliveries "
    "received while paused are dropped, not replayed. Existing runs, including runs waiting for input or timers, "
    "continue normally.";
// The exit codes 6, 7 and 8 here are only text; what the command returns is decided by the trigger
// run.
constexpr const char* kTriggerNote =
    "With --wait, the command exits 0 when the run succeeds, 6 when it fails or is cancelled, 7 when it is waiting "
    "for input, an event, or a timer, and 8 when --timeout elapses first. Waiting or timing out does not cancel the "
    "run; pass its run ID to `brv apps workflows runs get` to check it later.";

// Required positional whose completer offers every workflow key. `trigger` builds its own
// positional instead, because it completes only the keys of manually runnable workflows.
cli::Arg workflow_key_positional(std::string help) {
  return cli::Arg::positional("workflow_key").required().completer(&complete_workflow_keys).help(std::move(help));
}

}  // namespace

cli::Bindings<list::Args> list::Args::command_line() {
  return {
      cli::bind(&Args::worker_id, app_worker_id_option()),
      cli::bind(&Args::output, shared::output_flags()),
  };
}

cli::Bindings<get::Args> get::Args::command_line() {
  return {
      cli::bind(&Args::workflow_key, workflow_key_positional("Workflow key to inspect")),
      cli::bind(&Args::worker_id, app_worker_id_option()),
      cli::bind(&Args::output, shared::output_flags()),
  };
}

cli::Bindings<pause::Args> pause::Args::command_line() {
  return {
      cli::bind(&Args::workflow_key, workflow_key_positional("Workflow key to pause or resume")),
      cli::bind(&Args::worker_id, app_worker_id_option()),
      cli::bind(&Args::output, shared::output_flags()),
  };
}

// `pause` and `resume` read the same record; the row picks the alternative.
cli::Bindings<Pause> Pause::command_line() { return {cli::bind(&Pause::args, pause::Args::command_line())}; }

// Binds exactly the same arguments as Pause, so a parsed Pause and a parsed Resume differ only in
// which variant alternative holds them.
cli::Bindings<Resume> Resume::command_line() { return {cli::bind(&Resume::args, pause::Args::command_line())}; }

// Because of requires_arg("wait"), the parser rejects --timeout given without --wait. The duration
// text, such as "90s" or "10m", is turned into seconds by shared::parse_duration through
// as_value_parser.
cli::Bindings<trigger::Args> trigger::Args::command_line() {
  return {
      cli::bind(&Args::workflow_key, cli::Arg::positional("workflow_key")
                                         .required()
                                         .completer(&complete_manual_workflow_keys)
                                         .help("Workflow key to trigger")),
      cli::bind(&Args::data, cli::Arg::option("data").short_name('d').help(
                                 "JSON input data (reads from stdin if not provided and stdin is not a TTY)")),
      cli::bind(&Args::wait, cli::Arg::flag("wait").help(
                                 "Poll until the run succeeds, fails, is cancelled, or starts waiting, then print its "
                                 "status")),
      cli::bind(&Args::timeout, cli::Arg::option("timeout")
                                    .requires_arg("wait")
                                    .value_parser(shared::as_value_parser(&shared::parse_duration))
                                    .help("Stop waiting after this long (e.g. 90s, 10m, 1h) without cancelling the "
                                          "run")),
      cli::bind(&Args::worker_id, app_worker_id_option()),
      cli::bind(&Args::output, shared::output_flags()),
  };
}

namespace {

// Leaf rows bind one record type each. The `runs` row is written out in full: a builder that turns
// the command into a subcommand group, and a reader that delegates to runs_commands_from_matches.
constexpr cli::SubcommandRow<WorkflowsCommand> kWorkflowsRows[] = {
    cli::leaf<WorkflowsCommand, list::Args>("list", [](cli::Command c) {
      return std::move(c).alias("ls").about("List deployed workflows").after_help(apps_env_section());
    }),
    cli::leaf<WorkflowsCommand, get::Args>("get", [](cli::Command c) {
      return std::move(c)
          .about("Show a workflow's triggers and manual input")
          .after_help(note_then_apps_env_section(kGetNote));
    }),
    cli::leaf<WorkflowsCommand, Pause>("pause", [](cli::Command c) {
      return std::move(c)
          .about("Pause a workflow\u2019s triggers, including manual triggers")
          .after_help(note_then_apps_env_section(kPauseNote));
    }),
    cli::leaf<WorkflowsCommand, Resume>("resume", [](cli::Command c) {
      return std::move(c)
          .about("Resume a workflow\u2019s triggers")
          .after_help(note_then_apps_env_section(kPauseNote));
    }),
    cli::leaf<WorkflowsCommand, trigger::Args>("trigger", [](cli::Command c) {
      return std::move(c)
          .about("Trigger a manually runnable workflow")
          .after_help(note_then_apps_env_section(kTriggerNote));
    }),
    {"runs",
     [](cli::Command c) { return cli::subcommand_group(runs::runs_commands_augment(std::move(c))).about("Inspect and cancel workflow runs"); },
     cli::read_as<WorkflowsCommand, &runs::runs_commands_from_matches>},
};
// The one table that both the augment function and the read function below use.
constexpr cli::SubcommandTable<WorkflowsCommand> kWorkflowsTable{kWorkflowsRows};

}  // namespace

// Only subcommands are added here; the parent's about text and its required-subcommand setting are
// left to the caller.
cli::Command workflows_commands_augment(cli::Command parent) {
  return cli::add_subcommands(std::move(parent), kWorkflowsTable);
}

// Yields the alternative of the row that the user chose, with that row's arguments read into it.
cli::ParseResult<WorkflowsCommand> workflows_commands_from_matches(const cli::Matches& matches) {
  return cli::read_subcommand(matches, kWorkflowsTable);
}

}  // namespace brv::commands::apps::workflows
