#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error/cli_error.h"
#include "output/styled_stream.h"

namespace brv::error {

// Writes `error` on `stream` (the run's standard error): the "error:" line,
// one "hint:" line per line of its hint (the fixed keychain hint for
// credential-store errors) and, with `verbose`, one "caused by:" line per
// error of its source chain. Failed writes are ignored.
void render_cli_error_to(output::StyledStream& stream, const CliError& error, bool verbose);

// The hint text to show for `error`, or nullopt.
std::optional<std::string> shown_hint(const CliError& error);

// Splits a hint into lines: each line feed ends a line (and drops one
// carriage return right before it); a non-empty rest after the last line
// feed is a final line.
std::vector<std::string_view> split_hint_lines(std::string_view hint);

}  // namespace brv::error
