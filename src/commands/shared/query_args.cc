/*
 * Builds the query options shared by data-source commands. `--sort/-s` is repeatable and parsed by
 * parse_sort_spec. `--filter` and `--filter-file` each name the other as a conflict, so only one
 * can be given. add_sort_and_filter_args adds all three to an existing command in place.
 */
#include "commands/shared/query_args.h"

#include "commands/shared/value_adapters.h"
#include "commands/shared/value_parsers.h"

namespace brv::commands::shared {

cli::Arg sort_arg() {
  return cli::Arg::option("sort")
      .short_name('s')
      .value_name("SPEC")
      .multiple()
      .value_parser(as_value_parser(&parse_sort_spec))
      .help("Sort by `<property> [asc|desc]` (default asc). Repeat for multiple sorts; order matters");
}

cli::Arg filter_arg() {
  return cli::Arg::option("filter")
      .value_name("JSON")
      .conflicts_with("filter_file")
      .help("Raw Brivel filter JSON passed through verbatim");
}

cli::Arg filter_file_arg() {
  // The option is wrapped by path_arg. Its conflict with `filter` mirrors the one declared in
  // filter_arg.
  return path_arg(cli::Arg::option("filter_file")
                      .value_name("PATH")
                      .conflicts_with("filter")
                      .help("Path to a file containing raw Brivel filter JSON. Use `-` for stdin"));
}

cli::Command& add_sort_and_filter_args(cli::Command& command) {
  // Returns the same command reference it was given, so callers can keep chaining.
  return command.arg(sort_arg()).arg(filter_arg()).arg(filter_file_arg());
}

}  // namespace brv::commands::shared
