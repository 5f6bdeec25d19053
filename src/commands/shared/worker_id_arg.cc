/*
 * Builds the worker-ID arguments: the two checked forms each get a parser made from
 * ids::parse_worker_id_arg, while the unchecked form attaches none.
 */
#include "commands/shared/worker_id_arg.h"

#include <utility>

#include "commands/shared/value_adapters.h"
#include "ids/id_args.h"

namespace brv::commands::shared {

namespace {

// A new parser is built on each call, one per argument.
cli::ValueParser checked_worker_id_parser() { return as_value_parser(&ids::parse_worker_id_arg); }

}  // namespace

cli::Arg worker_id_positional(std::string help) {
  return cli::Arg::positional("worker_id").value_parser(checked_worker_id_parser()).help(std::move(help));
}

cli::Arg worker_id_option(std::string help) {
  return cli::Arg::option("worker_id").value_parser(checked_worker_id_parser()).help(std::move(help));
}

cli::Arg unchecked_worker_id_positional(std::string help) {
  return cli::Arg::positional("worker_id").help(std::move(help));
}

}  // namespace brv::commands::shared
