#pragma once

#include "cli/command.h"

namespace brv::commands::shared {

// The options that shape a data-source query, shared by every command that
// queries one: `--sort/-s SPEC` (repeatable), and `--filter JSON` or
// `--filter-file PATH` (`-` for standard input).
cli::Command& add_sort_and_filter_args(cli::Command& command);

}  // namespace brv::commands::shared
