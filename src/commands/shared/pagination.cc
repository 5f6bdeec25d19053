/*
 * Defines the `--page-size` and `--cursor` options of cursor-paginated list commands and reads
 * them into PaginationArgs. The page size goes through parse_page_size, which refuses values that
 * are not numbers or fall outside 1 to kMaxPageSize; the cursor is kept as typed.
 * pagination_args_augment and pagination_args_from_matches each build a fresh binding set, so both
 * the declaring and the reading side see the same two options.
 */
#include "commands/shared/pagination.h"

#include <variant>

#include "commands/shared/value_adapters.h"
#include "commands/shared/value_parsers.h"

namespace brv::commands::shared {

ids::ParsedArg<std::uint64_t> parse_page_size(std::string_view text) {
  auto read = read_unsigned(text);
  // When read_unsigned yields nothing, the range check is never reached, so this message is used
  // instead of the range one.
  if (!read) {
    return ids::refuse_arg<std::uint64_t>("page size must be a positive integer");
  }
  std::uint64_t value = *read;
  // Example: 0 and 101 are refused here, while 1 and 100 pass unchanged.
  if (value < 1 || value > kMaxPageSize) {
    return ids::refuse_arg<std::uint64_t>("page size must be between 1 and " + std::to_string(kMaxPageSize));
  }
  return ids::ParsedArg<std::uint64_t>(value);
}

cli::Bindings<PaginationArgs> pagination() {
  return {
      cli::bind(&PaginationArgs::page_size, cli::Arg::option("page_size")
                                                .default_value(std::to_string(kMaxPageSize))
                                                .value_parser(as_value_parser(&parse_page_size))
                                                .help("Number of results to return per page")),
      cli::bind(&PaginationArgs::cursor, cli::Arg::option("cursor").help("Cursor to resume pagination from")),
  };
}

cli::Command pagination_args_augment(cli::Command command) { return pagination().declare(std::move(command)); }

cli::ParseResult<PaginationArgs> pagination_args_from_matches(const cli::Matches& matches) {
  return pagination().read(matches);
}

}  // namespace brv::commands::shared
