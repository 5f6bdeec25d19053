#pragma once

#include <string>
#include <utility>
#include <variant>

#include "cli/arg.h"
#include "cli/matches.h"
#include "cli/outcome.h"
#include "commands/shared/output_mode_args.h"
#include "commands/shared/worker_id_arg.h"

// Argument pieces that recur across the `brv workers` commands: the worker-ID
// argument, the output-mode switches, the confirmation switch and the
// environment-variable sections of long help. Each command's module picks the
// pieces it has and gives them its own help texts.
namespace brv::commands::workers {

// Help texts of the worker-ID argument; each command uses the one its help
// shows (shared::kWorkerIdHelp by default).
using shared::kWorkerIdHelp;
inline constexpr const char* kWorkerIdConfiguredFileHelp =
    "The ID of the worker (reads from the configured workers file if omitted)";
inline constexpr const char* kWorkerIdShortHelp = "Worker ID (reads from workers.json if omitted)";
inline constexpr const char* kWorkerIdTerseHelp = "Worker ID (reads workers.json if omitted)";
inline constexpr const char* kWorkerIdOverrideHelp = "Worker ID (overrides workers.json)";

// The worker ID: `[WORKER_ID]` or `--worker-id <WORKER_ID>` (dashed UUID,
// kept as typed), or `[WORKER_ID]` taking any text for the one command that
// resolves names itself.
using shared::unchecked_worker_id_positional;
using shared::worker_id_option;
using shared::worker_id_positional;

// `--json` and `--plain` (each conflicting with the other) come from
// shared::output_flags (or shared::json_arg / shared::plain_arg); these are
// the texts that differ from their defaults.
inline constexpr const char* kJsonLocalPathHelp = "Output the local path and worker identity as JSON";
inline constexpr const char* kJsonStartupHelp = "Output startup details as JSON; keep logs on stderr";
inline constexpr const char* kPlainWithoutHeadersHelp = "Output tab-separated values without headers";
inline constexpr const char* kPlainTokenHelp = "Output as plain text (just the token, for piping)";

using shared::json_arg;
using shared::json_only_arg;
using shared::output_flags;
using output::OutputFlags;
using shared::plain_arg;

// `--yes`: skips the command's confirmation prompt. There is no `-y`.
cli::Arg yes_arg(std::string help);

// "Environment Variables:" sections shown at the end of long help.
// The standard rows: token, workers base URL, env, keyring, workers file, workspace.
std::string standard_env_section();
// `webhooks list`: the API base URL in place of the workers base URL.
std::string webhooks_list_env_section();
// `customblocks make` and `customblocks sample`, placed after their own sections.
std::string make_env_section();
std::string sample_env_section();

using cli::lift;

}  // namespace brv::commands::workers
