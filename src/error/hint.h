#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error/cli_error.h"

namespace brv::error {

// The hint text to show for `error`, or nullopt.
std::optional<std::string> shown_hint(const CliError& error);

// Splits a hint into lines: each line feed ends a line (and drops one
// carriage return right before it); a non-empty rest after the last line
// feed is a final line.
std::vector<std::string_view> split_hint_lines(std::string_view hint);

}  // namespace brv::error
