/*
 * Checks for shared argument values. read_unsigned is the one integer reader behind both limits
 * and the duration, and unsigned_error_message turns its errors into fixed messages. The sort,
 * duration, blank and ID checks trim or split the typed text and answer either a typed value or a
 * refusal made by refuse.
 */
#include "commands/shared/value_parsers.h"

#include <cstddef>
#include <limits>
#include <optional>

#include "ids/id_args.h"
#include "ids/id_text.h"
#include "text/white_space.h"

namespace brv::commands::shared {

namespace {

template <typename T>
ids::ParsedArg<T> refuse(std::string reason) {
  // Wraps ids::refuse_arg so each check names only its value type.
  return ids::refuse_arg<T>(std::move(reason));
}

// The byte offset of the last Unicode white-space character of `text` and
// the offset just past it; none when there is none.
std::optional<std::pair<std::size_t, std::size_t>> last_white_space(std::string_view text) {
  // Tries shorter prefixes from the right until one ends in white space; n is that white space's
  // byte length, so the pair spans it.
  for (std::size_t end = text.size(); end > 0; --end) {
    if (std::size_t n = text::trailing_white_space_length(text.substr(0, end))) return std::make_pair(end - n, end);
  }
  return std::nullopt;
}

// `lower` must already be lower case: only the bytes A to Z of `text` are folded, and every other
// byte, non-ASCII included, must match exactly.
bool equals_ascii_ignore_case(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

}  // namespace

Expected<std::uint64_t, UnsignedError> read_unsigned(std::string_view text) {
  if (text.empty()) return UnsignedError::Empty;
  std::string_view digits = text;
  // A lone "+" is an invalid digit, not an empty string.
  if (digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return UnsignedError::InvalidDigit;
  std::uint64_t value = 0;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  // Left to right, as a digit-by-digit reader does: a bad character is found
  // before an overflow only when it comes first.
  for (char c : digits) {
    if (c < '0' || c > '9') return UnsignedError::InvalidDigit;
    auto digit = static_cast<std::uint64_t>(c - '0');
    // Overflow is caught before the multiply: with value 1844674407370955161, digit 5 still fits
    // (giving the 64-bit maximum) but digit 6 is TooLarge.
    if (value > (kMax - digit) / 10) return UnsignedError::TooLarge;
    value = value * 10 + digit;
  }
  return value;
}

std::string_view unsigned_error_message(UnsignedError error) {
  switch (error) {
    case UnsignedError::Empty:
      return "cannot parse integer from empty string";
    case UnsignedError::InvalidDigit:
      return "invalid digit found in string";
    case UnsignedError::TooLarge:
      return "number too large to fit in target type";
  }
  // Reached only with a value outside the three enumerators.
  return "invalid digit found in string";
}

ids::ParsedArg<std::uint64_t> parse_positive_limit(std::string_view text) {
  auto read = read_unsigned(text);
  if (!read) {
    return refuse<std::uint64_t>(std::string(unsigned_error_message(read.error())));
  }
  std::uint64_t value = *read;
  // Zero passes read_unsigned and is refused here; "+1" and "007" are accepted.
  if (value == 0) return refuse<std::uint64_t>("limit must be at least 1");
  return ids::ParsedArg<std::uint64_t>(value);
}

ids::ParsedArg<std::uint64_t> parse_sample_limit(std::string_view text) {
  auto read = read_unsigned(text);
  if (!read) {
    return refuse<std::uint64_t>(std::string(unsigned_error_message(read.error())));
  }
  std::uint64_t value = *read;
  // The message spells out 50, the value of kMaxSampleLimit.
  if (value < 1 || value > kMaxSampleLimit) return refuse<std::uint64_t>("limit must be between 1 and 50");
  return ids::ParsedArg<std::uint64_t>(value);
}

ids::ParsedArg<SortSpec> parse_sort_spec(std::string_view text) {
  std::string_view trimmed = ids::trim_white_space(text);
  if (trimmed.empty()) return refuse<SortSpec>("sort cannot be empty. Use `<property>` or `<property> asc|desc`.");
  // trimmed starts and ends with non-white space, so the property before the last white space and
  // the direction after it are both non-empty.
  auto space = last_white_space(trimmed);
  if (!space) return ids::ParsedArg<SortSpec>(SortSpec{std::string(trimmed), false});

  std::string_view direction = trimmed.substr(space->second);
  // The property is trimmed again, so "Due Date   desc" gives "Due Date" whether the white space
  // found covers one character or the whole run.
  std::string_view property = ids::trim_white_space(trimmed.substr(0, space->first));
  bool descending;
  if (equals_ascii_ignore_case(direction, "asc") || equals_ascii_ignore_case(direction, "ascending")) {
    descending = false;
  } else if (equals_ascii_ignore_case(direction, "desc") || equals_ascii_ignore_case(direction, "descending")) {
    descending = true;
  } else {
    // The message quotes the value as typed, before trimming; "name up" is refused with direction
    // `up`.
    return refuse<SortSpec>("invalid sort `" + std::string(text) +
                            "`: expected `<property>` or `<property> asc|desc`, got direction `" +
                            std::string(direction) +
                            "`. Quote property names with spaces, for example: `\"Due Date desc\"`.");
  }
  return ids::ParsedArg<SortSpec>(SortSpec{std::string(property), descending});
}

ids::ParsedArg<std::chrono::seconds> parse_duration(std::string_view text) {
  auto invalid = [&] {
    return refuse<std::chrono::seconds>("invalid duration '" + std::string(text) +
                                        "'; use a positive number with an optional s, m, or h suffix");
  };
  if (text.empty()) return invalid();
  std::uint64_t unit = 1;
  std::string_view number = text;
  // Only lower-case suffixes count: "5H" keeps its H, which read_unsigned refuses.
  switch (text.back()) {
    case 'h':
      unit = 3600;
      number.remove_suffix(1);
      break;
    case 'm':
      unit = 60;
      number.remove_suffix(1);
      break;
    case 's':
      number.remove_suffix(1);
      break;
    default:
      break;
  }
  // A bare suffix such as "h" leaves an empty number, which is refused as invalid.
  auto read = read_unsigned(number);
  if (!read) return invalid();
  std::uint64_t count = *read;
  if (count == 0) return invalid();
  const auto max = static_cast<std::uint64_t>(kMaxDuration.count());
  // Comparing with max / unit keeps count * unit from overflowing: for hours the bound is 2592000
  // / 3600 = 720, so "720h" passes and "721h" is too long.
  if (count > max / unit) {
    return refuse<std::chrono::seconds>("duration '" + std::string(text) + "' is too long; the maximum is 720h");
  }
  return ids::ParsedArg<std::chrono::seconds>(
      std::chrono::seconds(static_cast<std::chrono::seconds::rep>(count * unit)));
}

ids::ParsedArg<std::string> parse_non_empty(std::string_view text) {
  std::string_view trimmed = ids::trim_white_space(text);
  if (trimmed.empty()) return refuse<std::string>("value cannot be empty");
  return ids::ParsedArg<std::string>(std::string(trimmed));
}

ids::ParsedArg<std::string> parse_page_id(std::string_view text) { return ids::parse_page_id_arg(text); }

ids::ParsedArg<std::string> parse_join_target(std::string_view text) {
  if (std::optional<std::string> id = ids::parse_id_from_text(text)) {
    return ids::ParsedArg<std::string>(std::move(*id));
  }
  return refuse<std::string>("Invalid join target `" + std::string(text) +
                             "`. Expected an Ravo table ID, Brivel database ID, data source ID, or Brivel "
                             "database link.");
}

}  // namespace brv::commands::shared
