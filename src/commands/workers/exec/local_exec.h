#pragma once

// Running one capability of the worker project in the current directory on
// this machine: the project's own tsx launcher (node_modules/.bin/tsx) is
// started directly, without a shell, with a one-line script that imports
// src/index.ts and calls its `run` with the key and the input. The project's
// env file reaches the child's environment. Nothing is sent to the platform.
//
//   BRV_TRY(nlohmann::json input, shared::read_json_input(ctx, args.data));
//   return exec_capability_locally(ctx, args.key, input, args.dotenv, args.no_dotenv);

#include <filesystem>
#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "commands/context.h"
#include "error/result.h"

namespace brv::commands::workers::exec {

// Runs capability `key` with `input` and waits for the child to end. Its
// error output is shown on standard error whatever its status; its result
// (standard output, trimmed) is printed only when it exits with 0. The env
// file is `dotenv`, else the project's `.env` (missing: no variables);
// `no_dotenv` reads none. Errors: "Could not find tsx.", "Could not find
// <entry>", "Failed to read <env file>", "Failed to execute tsx" and
// "Local execution failed." (the child failed).
Status exec_capability_locally(Context& ctx, std::string_view key, const nlohmann::json& input,
                               const std::optional<std::filesystem::path>& dotenv, bool no_dotenv);

}  // namespace brv::commands::workers::exec
