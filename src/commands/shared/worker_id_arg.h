#pragma once

#include <string>

#include "cli/arg.h"

// The worker-ID argument of the commands that act on one worker (the
// `workers` subcommands and the env commands they share with `apps`), bound
// to a `std::optional<std::string> worker_id` member:
//   cli::bind(&Args::worker_id, shared::worker_id_positional())
namespace brv::commands::shared {

inline constexpr const char* kWorkerIdHelp = "The ID of the worker (reads from workers.json if omitted)";

// `[WORKER_ID]`: only the dashed 36-character form is accepted; the value is
// kept exactly as typed.
cli::Arg worker_id_positional(std::string help = kWorkerIdHelp);
// The same check on the option `--worker-id <WORKER_ID>`.
cli::Arg worker_id_option(std::string help = kWorkerIdHelp);
// `[WORKER_ID]` taking any text, for a command that resolves names itself.
cli::Arg unchecked_worker_id_positional(std::string help = kWorkerIdHelp);

}  // namespace brv::commands::shared
