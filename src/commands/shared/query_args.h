#pragma once

#include "cli/arg.h"
#include "cli/bind.h"
#include "cli/command.h"

namespace brv::commands::shared {

// The options that shape a data-source query, shared by every command that
// queries one: `--sort/-s SPEC` (repeatable), and `--filter JSON` or
// `--filter-file PATH` (`-` for standard input).
cli::Arg sort_arg();
cli::Arg filter_arg();
cli::Arg filter_file_arg();

// The three bound to the record's `sort` (std::vector<SortSpec>), `filter`
// (std::optional<std::string>) and `filter_file`
// (std::optional<std::filesystem::path>), in this order:
//   cli::Bindings<Args>{..., shared::sort_and_filter<Args>(), ...}
template <typename Args>
cli::Bindings<Args> sort_and_filter() {
  return {
      cli::bind(&Args::sort, sort_arg()),
      cli::bind(&Args::filter, filter_arg()),
      cli::bind(&Args::filter_file, filter_file_arg()),
  };
}

// The three added to a command whose reader reads them itself.
cli::Command& add_sort_and_filter_args(cli::Command& command);

}  // namespace brv::commands::shared
