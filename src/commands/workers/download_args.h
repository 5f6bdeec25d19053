#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "cli/command.h"
#include "cli/matches.h"

// The arguments of `brv workers download`. The destination is taken as typed;
// checking that it is empty or new is the download's.
namespace brv::commands::workers::download {

struct Args {
  std::optional<std::string> worker_id;  // dashed UUID as typed
  std::filesystem::path dir;
  bool json = false;
  bool plain = false;
  bool operator==(const Args&) const = default;
};

cli::Command args_augment(cli::Command command);
cli::ParseResult<Args> args_from_matches(const cli::Matches& matches);

}  // namespace brv::commands::workers::download
