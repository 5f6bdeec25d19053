#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "error/expected.h"

namespace brv::cli {

// A command-line word kept as the operating system gave it: bytes that need
// not be valid UTF-8. Stored for arguments marked raw().
struct OsString {
  std::string bytes;
  friend bool operator==(const OsString&, const OsString&) = default;
};

// The refusal of a value parser; the parser reports it as
// "invalid value '<value>' for '<arg>': <message>".
struct Invalid {
  std::string message;
};

// What a value parser returns: the typed value, or the reason for refusing it.
using ValueResult = Expected<std::any, Invalid>;

// A check of the program's own that turns one value text (bytes, already
// checked to be UTF-8 unless the argument is raw) into a typed value.
using ValueParser = std::function<ValueResult(std::string_view text)>;

// Reads a decimal integer (optional sign) the way the range parser does;
// on failure returns the reason ("invalid digit found in string", ...).
Expected<std::int64_t, Invalid> parse_decimal(std::string_view text);

// The integer range check: a whole number from `lo` to `hi` inclusive,
// stored as T. Refusals read "invalid digit found in string" or
// "<n> is not in <lo>..=<hi>".
template <typename T>
ValueParser ranged(std::int64_t lo, std::int64_t hi) {
  return [lo, hi](std::string_view text) -> ValueResult {
    Expected<std::int64_t, Invalid> parsed = parse_decimal(text);
    if (!parsed) return parsed.error();
    const std::int64_t n = *parsed;
    if (n < lo || n > hi) {
      return Invalid{std::to_string(n) + " is not in " + std::to_string(lo) + "..=" + std::to_string(hi)};
    }
    return std::any(static_cast<T>(n));
  };
}

}  // namespace brv::cli
