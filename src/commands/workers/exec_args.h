#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "cli/bind.h"
#include "commands/context_fwd.h"

// The arguments of `brv workers exec`. `data` is handed on as typed; reading
// standard input when it is absent, and the default env file, are the exec
// command's.
namespace brv::commands::workers::exec {

struct Args {
  std::string key{};                  // the capability to execute
  std::optional<std::string> data{};  // JSON input, not parsed here
  bool stream = false;
  bool local = false;
  std::optional<std::string> worker_id{};  // dashed UUID as typed
  std::optional<std::filesystem::path> dotenv{};
  bool no_dotenv = false;
  bool operator==(const Args&) const = default;
  static cli::Bindings<Args> command_line();
};

// Local: the input, then the local run; no worker, credentials or request.
// Remote: worker ID, credentials (no sign-in), input, one request.
Status run(Context& ctx, const Args& args);
}  // namespace brv::commands::workers::exec
