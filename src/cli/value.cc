/*
 * Parses an optionally signed decimal string into int64, refusing with the same texts as the range
 * parser.
 */
#include "cli/value.h"

#include <limits>

namespace brv::cli {

Expected<std::int64_t, Invalid> parse_decimal(std::string_view text) {
  if (text.empty()) return Invalid{"cannot parse integer from empty string"};
  bool negative = false;
  size_t i = 0;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    i = 1;
    if (text.size() == 1) return Invalid{"invalid digit found in string"};
  }
  // Accumulate as a negative number so that the minimum fits.
  std::int64_t value = 0;
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return Invalid{"invalid digit found in string"};
    int digit = c - '0';
    // Refuses before value*10-digit could pass kMin: with value -922337203685477580, digit 8 gives
    // bound -922337203685477580 and reaches kMin, while 9 gives -922337203685477579 and is
    // refused.
    if (value < (kMin + digit) / 10) {
      return Invalid{negative ? "number too small to fit in target type" : "number too large to fit in target type"};
    }
    value = value * 10 - digit;
  }
  if (!negative) {
    // kMin has no positive counterpart, so "9223372036854775808" fails here.
    if (value == kMin) return Invalid{"number too large to fit in target type"};
    value = -value;
  }
  return value;
}

}  // namespace brv::cli
