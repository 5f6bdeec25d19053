/*
 * Binds the fields of CallArgs and ListArgs to command-line arguments. `call` takes a positional
 * name, -d/--data, its own -h/--help and --json, and the parser enforces their dependencies;
 * `list` reuses the shared output flags.
 */
#include "commands/tools/tools_args.h"

#include "commands/shared/output_mode_args.h"

namespace brv::commands::tools {

// The parser rejects --data together with --help and --data without a name; --json needs both
// --help and a name.
cli::Bindings<CallArgs> CallArgs::command_line() {
  return {
      cli::bind(&CallArgs::name,
                cli::Arg::positional("name").value_name("NAME").help("Name of the Brivel agent tool to call")),
      cli::bind(&CallArgs::data, cli::Arg::option("data")
                                     .short_name('d')
                                     .value_name("DATA")
                                     .conflicts_with("help")
                                     .requires_arg("name")
                                     .help("JSON object input (reads from stdin if not provided and stdin is not a TTY)")),
      cli::bind(&CallArgs::help, cli::Arg::flag("help").short_name('h').help(
                                     "Print the agent tool's detailed help instead of calling it")),
      cli::bind(&CallArgs::json,
                cli::Arg::flag("json").requires_arg("help").requires_arg("name").help("Output tool help as JSON")),
  };
}

cli::Bindings<ListArgs> ListArgs::command_line() {
  return {
      cli::bind(&ListArgs::output, shared::output_flags()),
  };
}

}  // namespace brv::commands::tools
