#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "ids/parsed_arg.h"

// Value checks of arguments shared by several command families. Each takes
// the value exactly as typed and returns the typed value or the reason the
// command-line parser shows when it refuses the value (attach one with
// as_value_parser, commands/shared/value_adapters.h).
namespace brv::commands::shared {

// Why a text is not an unsigned 64-bit integer.
enum class UnsignedError { Empty, InvalidDigit, TooLarge };

// Reads an unsigned decimal integer: at most one leading '+', then one or
// more ASCII digits and nothing else; leading zeros allowed; must fit in 64 bits.
Expected<std::uint64_t, UnsignedError> read_unsigned(std::string_view text);

// "cannot parse integer from empty string", "invalid digit found in string",
// "number too large to fit in target type".
std::string_view unsigned_error_message(UnsignedError error);

// `datasources query --limit`: at least 1.
ids::ParsedArg<std::uint64_t> parse_positive_limit(std::string_view text);

// `workers customblocks sample --limit`: 1 to 50.
inline constexpr std::uint64_t kMaxSampleLimit = 50;
ids::ParsedArg<std::uint64_t> parse_sample_limit(std::string_view text);

// One sort of a query: `<property> [asc|desc]`.
struct SortSpec {
  std::string property;  // trimmed, inner spaces and case kept; never empty
  bool descending = false;

  bool operator==(const SortSpec&) const = default;
};

// `--sort <SPEC>`: the value trimmed; the word after its last white space is
// the direction (asc, ascending, desc, descending, any ASCII case) and the
// text before it the property; without white space the whole text is the
// property, ascending.
ids::ParsedArg<SortSpec> parse_sort_spec(std::string_view text);

// `--timeout <TIMEOUT>`: a positive whole number with an optional unit
// letter s, m or h (seconds when none), at most 720 hours.
inline constexpr std::chrono::seconds kMaxDuration{720 * 3600};
ids::ParsedArg<std::chrono::seconds> parse_duration(std::string_view text);

// A text that is not blank, returned trimmed of Unicode white space.
ids::ParsedArg<std::string> parse_non_empty(std::string_view text);

// A page ID or a link to a page (the link's own ID; its query is not read),
// in lower-case dashed form.
ids::ParsedArg<std::string> parse_page_id(std::string_view text);

// A Ravo table, Brivel database or data-source ID, or a database link, in
// lower-case dashed form.
ids::ParsedArg<std::string> parse_join_target(std::string_view text);

}  // namespace brv::commands::shared
