#pragma once

// The JSON input of a command that takes one through `--data` or standard
// input (a capability run, a workflow trigger).

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "commands/context.h"
#include "error/result.h"

namespace brv::commands::shared {

// `data` parsed as exactly one JSON value ("Invalid JSON in --data"). Without
// it: an empty object when standard input is a terminal; otherwise all of
// standard input, which must be UTF-8 ("Failed to read from stdin"), trimmed
// (nothing left: an empty object) and parsed ("Invalid JSON from stdin").
Result<nlohmann::json> read_json_input(const Context& ctx, const std::optional<std::string>& data);

}  // namespace brv::commands::shared
