#pragma once

#include "error/cli_error.h"
#include "output/styled_stream.h"

namespace brv::output {

// Writes `error` on `stream` (the run's standard error): the "error:" line,
// one "hint:" line per line of its hint (the fixed keychain hint for
// credential-store errors) and, with `verbose`, one "caused by:" line per
// error of its source chain. Failed writes are ignored. A child's exit code
// handed on (error::child_exit) writes nothing.
void render_cli_error_to(StyledStream& stream, const CliError& error, bool verbose);

}  // namespace brv::output
