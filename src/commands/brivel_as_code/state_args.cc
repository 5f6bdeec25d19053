/*
 * Builds the command-line bindings for the apply command and for the state list, show and rm
 * subcommands, with each binding tying one struct field to one argument spec. Show and rm share
 * the required NAME positional, and list and show share the help text for tab-separated output.
 */
#include "commands/brivel_as_code/state_args.h"

#include "commands/shared/brivel_version_arg.h"
#include "commands/shared/output_mode_args.h"

namespace brv::commands::brivel_as_code {

namespace {

constexpr const char* kPlainStateHelp = "Output as tab-separated values";

// One builder keeps show and rm describing the state name in the same way.
cli::Arg state_name_positional() {
  return cli::Arg::positional("name").value_name("NAME").required().help("Name of the saved state");
}

}  // namespace

// A default never conflicts: `--state` stands beside the default name, only
// beside an explicit `--name` is it refused.
cli::Bindings<ApplyArgs> ApplyArgs::command_line() {
  // The option default and the ApplyArgs initializer are both "default"; changing only one of them
  // would make a parsed record and a default-built record disagree.
  return {
      cli::bind(&ApplyArgs::script,
                cli::Arg::positional("script")
                    .value_name("SCRIPT")
                    .required()
                    .value_kind(cli::ValueKind::File)
                    .help("Project directory (runs its build script and applies dist/intents.json) or .json "
                          "intents file")),
      cli::bind(&ApplyArgs::name,
                cli::Arg::option("name")
                    .value_name("NAME")
                    .default_value("default")
                    .help("Name of the saved state for this script (scoped to environment + workspace)")),
      cli::bind(&ApplyArgs::state,
                cli::Arg::option("state")
                    .value_name("PATH")
                    .value_kind(cli::ValueKind::File)
                    .conflicts_with("name")
                    .help("Explicit state file to read and update (bypasses the named state store)")),
      cli::bind(&ApplyArgs::brivel_version, shared::brivel_version_arg()),
      cli::bind(&ApplyArgs::json, shared::json_only_arg("Print the run result as JSON to stdout")),
  };
}

// The empty-list message in the list command refers to this flag as --all-workspaces.
cli::Bindings<StateListArgs> StateListArgs::command_line() {
  return {
      cli::bind(&StateListArgs::all_workspaces,
                cli::Arg::flag("all_workspaces").help("List states for every workspace in the current environment")),
      cli::bind(&StateListArgs::output, shared::output_flags("", kPlainStateHelp)),
  };
}

cli::Bindings<StateShowArgs> StateShowArgs::command_line() {
  // Show passes its own JSON help text, because its JSON output is the whole state file rather
  // than one row per state.
  return {
      cli::bind(&StateShowArgs::name, state_name_positional()),
      cli::bind(&StateShowArgs::output, shared::output_flags("Output the full state file as JSON", kPlainStateHelp)),
  };
}

cli::Bindings<StateRmArgs> StateRmArgs::command_line() {
  // Without --yes, rm fails when the session cannot prompt, so this flag is the only way to remove
  // a state non-interactively.
  return {
      cli::bind(&StateRmArgs::name, state_name_positional()),
      cli::bind(&StateRmArgs::yes, cli::Arg::flag("yes").help("Skip confirmation prompt")),
  };
}

}  // namespace brv::commands::brivel_as_code
