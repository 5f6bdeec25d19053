#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cli/command.h"
#include "cli/matches.h"
#include "ids/parsed_arg.h"

// Shared CLI arguments for cursor-paginated list commands.
namespace brv::commands::shared {

inline constexpr std::uint64_t kMaxPageSize = 100;

struct PaginationArgs {
  std::uint64_t page_size = kMaxPageSize;  // 1 to 100
  std::optional<std::string> cursor;       // where to resume; as typed

  bool operator==(const PaginationArgs&) const = default;
};

// `--page-size`: an unsigned integer from 1 to 100.
ids::ParsedArg<std::uint64_t> parse_page_size(std::string_view text);

// Adds `--page-size <PAGE_SIZE>` (default 100) and `--cursor <CURSOR>`, in
// this order, to the command.
cli::Command pagination_args_augment(cli::Command command);

// Reads the two options of pagination_args_augment.
cli::ParseResult<PaginationArgs> pagination_args_from_matches(const cli::Matches& matches);

}  // namespace brv::commands::shared
