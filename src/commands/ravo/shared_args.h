#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "cli/arg.h"
#include "cli/bind.h"
#include "cli/command.h"
#include "cli/epilogue.h"
#include "cli/matches.h"
#include "ids/parsed_arg.h"
#include "commands/shared/env_help_rows.h"
#include "output/output_flags.h"

// The argument groups that recur across the `brv ravo` commands, the
// environment section that ends their long help, the value checks and
// completion sources they share.
namespace brv::commands::ravo {

// `--json` and `--plain`; at most one of them is set.
using OutputArgs = output::OutputFlags;

// One table, printed in the chosen mode.
struct TableArgs {
  std::string table_id{};  // as typed
  OutputArgs output{};

  bool operator==(const TableArgs&) const = default;
  // `<TABLE_ID>` (with table-ID completion) and the output switches.
  static cli::Bindings<TableArgs> command_line();
};

// One view, printed in the chosen mode.
struct ViewArgs {
  std::string view_id{};  // as typed
  OutputArgs output{};

  bool operator==(const ViewArgs&) const = default;
  // `<VIEW_ID>` and the output switches.
  static cli::Bindings<ViewArgs> command_line();
};

// The rows of the "Environment Variables:" sections of the `ravo` commands.
inline constexpr std::string_view kEnvSectionTitle = "Environment Variables:";
inline constexpr std::size_t kEnvNameWidth = 28;
inline constexpr cli::EnvRow kApiTokenRow = shared::env_rows::kApiToken;
inline constexpr cli::EnvRow kBaseUrlRow{"BRIVEL_BASE_URL", "Base URL for Ravo requests (default varies by --env)"};
inline constexpr cli::EnvRow kExperimentsRow = shared::env_rows::kExperimentsRavo;
inline constexpr cli::EnvRow kEnvRow = shared::env_rows::kEnv;
inline constexpr cli::EnvRow kKeyringRow = shared::env_rows::kKeyring;
inline constexpr cli::EnvRow kWorkersConfigFileRow = shared::env_rows::kWorkersConfigFile;
inline constexpr cli::EnvRow kWorkspaceIdRow = shared::env_rows::kWorkspaceId;

// The section that ends the long help of every `ravo` command: the seven
// variables of a Ravo call.
std::string ravo_env_section();

// The long help of a deletion that prompts with both IDs (`columns delete`,
// `views properties delete`, `views joins delete`): confirmation, retries,
// then the environment section.
std::string deletion_after_help();

// `--timeout`: an unsigned 64-bit decimal number (an optional leading '+')
// of at least 1.
ids::ParsedArg<std::uint64_t> parse_positive_u64(std::string_view text);
// `--offset`: any unsigned 64-bit decimal number (an optional leading '+').
ids::ParsedArg<std::uint64_t> parse_u64(std::string_view text);

using cli::lift;

}  // namespace brv::commands::ravo
