#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "cli/bind.h"
#include "commands/context_fwd.h"
#include "output/output_flags.h"

// The argument records of `brv brivel-as-code apply`, `list` and the `state`
// subcommands. State names are any text here; the as-code logic checks
// them when it resolves the state file.
namespace brv::commands::brivel_as_code {

struct ApplyArgs {
  std::filesystem::path script{};  // a project directory or a `.json` intents file
  std::string name = "default";    // the saved state's name
  std::optional<std::filesystem::path> state{};  // an explicit state file; never beside an explicit `--name`
  std::optional<std::string> brivel_version{};   // `--brivel-version`, else BRIVEL_API_VERSION
  bool json = false;

  bool operator==(const ApplyArgs&) const = default;
  static cli::Bindings<ApplyArgs> command_line();
};

// `list` and `state list`.
struct StateListArgs {
  bool all_workspaces = false;
  output::OutputFlags output{};

  bool operator==(const StateListArgs&) const = default;
  static cli::Bindings<StateListArgs> command_line();
};

struct StateShowArgs {
  std::string name{};
  output::OutputFlags output{};

  bool operator==(const StateShowArgs&) const = default;
  static cli::Bindings<StateShowArgs> command_line();
};

struct StateRmArgs {
  std::string name{};
  bool yes = false;

  bool operator==(const StateRmArgs&) const = default;
  static cli::Bindings<StateRmArgs> command_line();
};

Status run(Context& ctx, const ApplyArgs& args);
Status run(Context& ctx, const StateListArgs& args);
Status run(Context& ctx, const StateShowArgs& args);
Status run(Context& ctx, const StateRmArgs& args);

}  // namespace brv::commands::brivel_as_code
