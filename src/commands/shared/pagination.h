#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cli/bind.h"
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

// `--page-size <PAGE_SIZE>` (default 100) and `--cursor <CURSOR>`, in this
// order, bound to a PaginationArgs member:
//   cli::bind(&Args::pagination, shared::pagination())
cli::Bindings<PaginationArgs> pagination();

// The two options added to a command, and read from its matches, outside a
// record's bindings.
cli::Command pagination_args_augment(cli::Command command);
cli::ParseResult<PaginationArgs> pagination_args_from_matches(const cli::Matches& matches);

}  // namespace brv::commands::shared
