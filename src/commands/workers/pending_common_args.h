/*
 * Declares the argument builders, help texts and environment help sections shared by the workers
 * subcommands, and re-exports the shared output flag builders. It also provides lift, which widens
 * one subcommand's parse result to the variant of its command group.
 */
#pragma once

// Stand-in for the common workers argument pieces until the module that owns
// them is merged; same names and meaning, replaced by common_args.h.

#include <string>
#include <utility>
#include <variant>

#include "cli/arg.h"
#include "cli/matches.h"
#include "cli/outcome.h"
#include "commands/shared/output_mode_args.h"

namespace brv::commands::workers {

inline constexpr const char* kWorkerIdHelp = "The ID of the worker (reads from workers.json if omitted)";
inline constexpr const char* kWorkerIdConfiguredFileHelp =
    "The ID of the worker (reads from the configured workers file if omitted)";
inline constexpr const char* kJsonLocalPathHelp = "Output the local path and worker identity as JSON";
inline constexpr const char* kJsonStartupHelp = "Output startup details as JSON; keep logs on stderr";
inline constexpr const char* kPlainWithoutHeadersHelp = "Output tab-separated values without headers";
inline constexpr const char* kPlainTokenHelp = "Output as plain text (just the token, for piping)";

cli::Arg worker_id_positional(std::string help = kWorkerIdHelp);
cli::Arg worker_id_option(std::string help = kWorkerIdHelp);
cli::Arg unchecked_worker_id_positional(std::string help = kWorkerIdHelp);

using shared::json_arg;
using shared::json_only_arg;
using shared::plain_arg;

// Unlike the worker ID builders, this one has no default help text, so every caller must give one.
cli::Arg yes_arg(std::string help);

std::string standard_env_section();
std::string webhooks_list_env_section();
std::string make_env_section();
std::string sample_env_section();

// A failed or early-ending result keeps its outcome unchanged. A value is placed into Enumeration
// with std::in_place_type<T>, which picks alternative T exactly rather than by conversion.
template <typename Enumeration, typename T>
cli::ParseResult<Enumeration> lift(cli::ParseResult<T> result) {
  if (!result) return std::move(result).outcome();
  return Enumeration(std::in_place_type<T>, std::move(result).value());
}

}  // namespace brv::commands::workers
