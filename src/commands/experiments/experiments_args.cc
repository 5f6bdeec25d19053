/*
 * Builds the command-line bindings of the experiments enable and disable subcommands, which share
 * one required positional NAME bound to each record's name.
 */
#include "commands/experiments/experiments_args.h"

namespace brv::commands::experiments {

namespace {

// `<NAME>`, bound to the record's `name`.
template <typename Record>
cli::Bindings<Record> experiment_name() {
  return {cli::bind(&Record::name,
                    cli::Arg::positional("name").value_name("NAME").required().help("Experiment name"))};
}

}  // namespace

cli::Bindings<Enable> Enable::command_line() { return experiment_name<Enable>(); }
cli::Bindings<Disable> Disable::command_line() { return experiment_name<Disable>(); }

}  // namespace brv::commands::experiments
