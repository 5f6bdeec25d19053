#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "cli/bind.h"
#include "commands/context_fwd.h"
#include "output/output_flags.h"

// The arguments of `brv workers download`. The destination is taken as typed;
// checking that it is empty or new is the download's.
namespace brv::commands::workers::download {

struct Args {
  std::optional<std::string> worker_id{};  // dashed UUID as typed
  std::filesystem::path dir{};
  output::OutputFlags output{};
  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};

// The command: the recovery, then its result.
Status run(Context& ctx, const Args& args);
}  // namespace brv::commands::workers::download
