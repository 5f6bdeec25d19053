#pragma once

#include <optional>
#include <string>

#include "cli/bind.h"
#include "commands/context_fwd.h"
#include "output/output_flags.h"

// The argument records of `brv tools call` and `brv tools list` (alias `ls`).
namespace brv::commands::tools {

// With `name` and `help`: the tool's details (as JSON with `json`); with
// `name` alone: a call; without `name` (only `--help` may be given): the
// help of `brv tools call`.
struct CallArgs {
  std::optional<std::string> name{};
  std::optional<std::string> data{};  // the tool's input, a JSON object's text, as typed
  bool help = false;                  // `-h`/`--help`: the command's own flag, not the parser's
  bool json = false;

  bool operator==(const CallArgs&) const = default;
  static cli::Bindings<CallArgs> command_line();
};

struct ListArgs {
  output::OutputFlags output{};

  bool operator==(const ListArgs&) const = default;
  static cli::Bindings<ListArgs> command_line();
};

Status run(Context& ctx, const CallArgs& args);
Status run(Context& ctx, const ListArgs& args);

}  // namespace brv::commands::tools
