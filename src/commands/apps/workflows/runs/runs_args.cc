/*
 * Defines the command-line shape of the five `apps workflows runs` subcommands and hooks them
 * under a parent command. Each Args type's command_line binds its fields to cli::Arg definitions,
 * and the run-ID positional and --attempt option come from shared helpers so every subcommand
 * parses and completes them the same way. One constexpr row table feeds both
 * runs_commands_augment, which adds the subcommands when the parser is built, and
 * runs_commands_from_matches, which reads the chosen subcommand back as a RunsCommand alternative.
 * Because both read the same table, subcommand names and Args types cannot drift apart.
 */
#include "commands/apps/workflows/runs/runs_args.h"

#include "cli/subcommand_table.h"
#include "commands/apps/apps_help.h"
#include "commands/apps/common_args.h"
#include "commands/apps/completion_hooks.h"
#include "commands/shared/output_mode_args.h"
#include "commands/shared/value_adapters.h"
#include "ids/id_args.h"

namespace brv::commands::apps::workflows::runs {

namespace {

// Shared by get, logs, attempts and cancel; the value parser rejects text that
// ids::parse_workflow_run_id_arg does not accept before any run function is reached, and
// completion offers cached workflow run IDs.
cli::Arg workflow_run_id_positional() {
  return cli::Arg::positional("run_id")
      .required()
      .value_parser(shared::as_value_parser(&ids::parse_workflow_run_id_arg))
      .completer(&complete_workflow_run_ids)
      .help("Logical workflow run ID");
}

// Used by get and logs; the help text says that leaving it out reads the latest attempt, and the
// parsed value is what Args::attempt stores.
cli::Arg attempt_run_id_option() {
  return cli::Arg::option("attempt")
      .value_name("ATTEMPT_RUN_ID")
      .value_parser(shared::as_value_parser(&ids::parse_attempt_run_id_arg))
      .completer(&complete_attempt_run_ids)
      .help("Attempt run ID to read instead of the latest attempt. Each retry or resumption of a run is an "
            "attempt with its own ID, shown as the attempt run ID by `runs get` and `runs logs`");
}

}  // namespace

// The follow note is placed before the apps environment section by note_then_apps_env_section,
// while the other four subcommands use apps_env_section alone.
std::string logs::after_help() {
  return note_then_apps_env_section(
      "With --follow, the command streams new output and keeps following while the run waits for input, an event, "
      "or a timer. It stops once the run reaches a final status. Human output prints a header when a new attempt "
      "starts; plain output contains only raw logs. Status notices go to stderr in both modes.");
}

// The workflow key positional is not marked required, so it may be left out. --status goes through
// shared::enum_arg, so only values of the run-status enumeration parse.
cli::Bindings<list::Args> list::Args::command_line() {
  return {
      cli::bind(&Args::workflow_key, cli::Arg::positional("workflow_key")
                                         .completer(&complete_workflow_keys)
                                         .help("Workflow key to filter by")),
      cli::bind(&Args::status,
                shared::enum_arg<WorkflowRunStatus>(cli::Arg::option("status").help("Run status to filter by"))),
      cli::bind(&Args::worker_id, app_worker_id_option()),
      cli::bind(&Args::pagination, shared::pagination()),
      cli::bind(&Args::output, shared::output_flags()),
  };
}

cli::Bindings<get::Args> get::Args::command_line() {
  return {
      cli::bind(&Args::run_id, workflow_run_id_positional()),
      cli::bind(&Args::worker_id, app_worker_id_option()),
      cli::bind(&Args::attempt, attempt_run_id_option()),
      cli::bind(&Args::output, shared::output_flags()),
  };
}

// --follow declares conflicts with json and attempt, so the parser refuses `--follow --json` and
// `--follow --attempt` before logs::run is called; the plain flag's help is replaced to say it
// drops the attempt header.
cli::Bindings<logs::Args> logs::Args::command_line() {
  return {
      cli::bind(&Args::run_id, workflow_run_id_positional()),
      cli::bind(&Args::worker_id, app_worker_id_option()),
      cli::bind(&Args::follow, cli::Arg::flag("follow")
                                   .short_name('f')
                                   .conflicts_with("json")
                                   .conflicts_with("attempt")
                                   .help("Keep streaming logs, across attempts, until the run finishes")),
      cli::bind(&Args::attempt, attempt_run_id_option()),
      cli::bind(&Args::output, shared::output_flags(shared::kJsonHelp, "Output raw logs without the attempt header")),
  };
}

cli::Bindings<attempts::Args> attempts::Args::command_line() {
  return {
      cli::bind(&Args::run_id, workflow_run_id_positional()),
      cli::bind(&Args::worker_id, app_worker_id_option()),
      cli::bind(&Args::pagination, shared::pagination()),
      cli::bind(&Args::output, shared::output_flags()),
  };
}

// Only cancel has --yes, which skips its confirmation prompt.
cli::Bindings<cancel::Args> cancel::Args::command_line() {
  return {
      cli::bind(&Args::run_id, workflow_run_id_positional()),
      cli::bind(&Args::worker_id, app_worker_id_option()),
      cli::bind(&Args::yes, cli::Arg::flag("yes").help("Skip confirmation prompt")),
      cli::bind(&Args::output, shared::output_flags()),
  };
}

namespace {

// Each row pairs a subcommand name with its Args type, so read_subcommand returns that alternative
// of RunsCommand; the lambda adds the about text, the help epilogue and, for list only, the `ls`
// alias.
constexpr cli::SubcommandRow<RunsCommand> kWorkflowRunsRows[] = {
    cli::leaf<RunsCommand, list::Args>("list", [](cli::Command c) {
      return std::move(c).alias("ls").about("List workflow runs").after_help(apps_env_section());
    }),
    cli::leaf<RunsCommand, get::Args>("get", [](cli::Command c) {
      return std::move(c).about("Get a workflow run").after_help(apps_env_section());
    }),
    cli::leaf<RunsCommand, logs::Args>("logs", [](cli::Command c) {
      return std::move(c).about("Get logs for a workflow run").after_help(logs::after_help());
    }),
    cli::leaf<RunsCommand, attempts::Args>("attempts", [](cli::Command c) {
      return std::move(c).about("List a workflow run's physical attempts").after_help(apps_env_section());
    }),
    cli::leaf<RunsCommand, cancel::Args>("cancel", [](cli::Command c) {
      return std::move(c).about("Cancel a running or waiting workflow run").after_help(apps_env_section());
    }),
};
// The single source for both functions below, keeping what is registered and what is read back
// identical.
constexpr cli::SubcommandTable<RunsCommand> kWorkflowRunsTable{kWorkflowRunsRows};

}  // namespace

cli::Command runs_commands_augment(cli::Command parent) {
  return cli::add_subcommands(std::move(parent), kWorkflowRunsTable);
}

// Expects matches from a command built through runs_commands_augment, since it finds the
// subcommand by the same table.
cli::ParseResult<RunsCommand> runs_commands_from_matches(const cli::Matches& matches) {
  return cli::read_subcommand(matches, kWorkflowRunsTable);
}

}  // namespace brv::commands::apps::workflows::runs
