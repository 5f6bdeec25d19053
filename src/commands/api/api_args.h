#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cli/bind.h"
#include "cli/command.h"
#include "cli/matches.h"
#include "output/output_flags.h"

// The command line of `brv api` and `brv api ls`.
namespace brv::commands::api {

// `brv api ls`
struct ListArgs {
  output::OutputFlags output;
  bool help = false;
  bool operator==(const ListArgs&) const = default;
  static cli::Bindings<ListArgs> command_line();
};

// The subcommands of `brv api`.
struct ApiCommandLs {
  ListArgs args;
  bool operator==(const ApiCommandLs&) const = default;
  static cli::Bindings<ApiCommandLs> command_line();
};
using ApiCommand = std::variant<ApiCommandLs>;

// `brv api`
struct Args {
  std::optional<ApiCommand> command;
  std::optional<std::string> path;
  std::vector<std::string> inputs;
  std::optional<std::string> data;
  std::optional<std::string> method;
  bool spec = false;
  bool docs = false;
  std::optional<std::filesystem::path> file;
  std::optional<std::string> brivel_version;
  bool help = false;
  bool operator==(const Args&) const = default;
  // The arguments, then the `ls` subcommand when it was given.
  static cli::Bindings<Args> command_line();
};

// The texts printed after the help of `brv api` and of `brv api ls`.
std::string api_after_help();
std::string ls_after_help();

// Adds the arguments, the `ls` subcommand and the settings to the `api`
// node the root created.
cli::Command args_augment(cli::Command command);
cli::ParseResult<Args> args_from_matches(const cli::Matches& matches);

}  // namespace brv::commands::api
