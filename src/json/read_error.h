#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "error/error_source.h"
#include "error/expected.h"

namespace brv::json {

// Why a JSON read stopped: the message and, when the failure was found while
// reading text, the 1-based line and column (counted in bytes) where reading
// stopped. Line 0 means no position.
class ReadError {
public:
  explicit ReadError(std::string message, std::size_t line = 0, std::size_t column = 0)
      : message_(std::move(message)), line_(line), column_(column) {}

  const std::string& message() const { return message_; }
  std::size_t line() const { return line_; }
  std::size_t column() const { return column_; }
  bool has_position() const { return line_ != 0; }

  // "{message} at line {line} column {column}", or the message alone.
  std::string text() const;
  // The error as the cause of a CliError.
  error::SourcePtr to_source() const;

  bool operator==(const ReadError&) const = default;

private:
  std::string message_;
  std::size_t line_;
  std::size_t column_;
};

// Success, or the ReadError that ended a read.
using ReadStatus = Expected<void, ReadError>;

// A value read from JSON, or the ReadError that ended the read.
template <typename T>
using ReadResult = Expected<T, ReadError>;

// Descriptions of a value found where another was expected, as they appear
// in "invalid type: {}, expected {}".
namespace found {
inline constexpr std::string_view kNull = "null";
inline constexpr std::string_view kSequence = "sequence";
inline constexpr std::string_view kMap = "map";
std::string boolean(bool value);
std::string integer(std::uint64_t value);
std::string integer(std::int64_t value);
std::string floating(double value);
std::string string(std::string_view value);
}  // namespace found

// The shortest decimal text that reads back as `value`, never in exponent
// form; a whole number keeps ".0".
std::string float_message_text(double value);

// "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
std::string expected_one_of(const std::vector<std::string_view>& names);

// Message texts shared by every reader.
namespace msg {
std::string invalid_type(std::string_view found, std::string_view expected);
std::string invalid_value(std::string_view found, std::string_view expected);
std::string invalid_length(std::size_t length, std::string_view expected);
std::string missing_field(std::string_view name);
std::string duplicate_field(std::string_view name);
std::string unknown_field(std::string_view name, const std::vector<std::string_view>& expected);
std::string unknown_variant(std::string_view name, const std::vector<std::string_view>& expected);
// "struct {} with {} elements" / "struct variant {}::{} with 1 element".
std::string with_elements(std::string_view kind_text, std::size_t count);
// "{} elements in sequence" / "1 element in sequence".
std::string elements_in_sequence(std::size_t count);

inline constexpr std::string_view kTrailingCharacters = "trailing characters";
inline constexpr std::string_view kTrailingComma = "trailing comma";
inline constexpr std::string_view kRecursionLimit = "recursion limit exceeded";
inline constexpr std::string_view kExpectedValue = "expected value";
inline constexpr std::string_view kExpectedIdent = "expected ident";
inline constexpr std::string_view kExpectedColon = "expected `:`";
inline constexpr std::string_view kExpectedCommaOrBrace = "expected `,` or `}`";
inline constexpr std::string_view kExpectedCommaOrBracket = "expected `,` or `]`";
inline constexpr std::string_view kKeyMustBeString = "key must be a string";
inline constexpr std::string_view kEofValue = "EOF while parsing a value";
inline constexpr std::string_view kEofObject = "EOF while parsing an object";
inline constexpr std::string_view kEofList = "EOF while parsing a list";
inline constexpr std::string_view kEofString = "EOF while parsing a string";
inline constexpr std::string_view kInvalidNumber = "invalid number";
inline constexpr std::string_view kNumberOutOfRange = "number out of range";
inline constexpr std::string_view kInvalidEscape = "invalid escape";
inline constexpr std::string_view kInvalidUnicode = "invalid unicode code point";
inline constexpr std::string_view kControlCharacter = "control character (\\u0000-\\u001F) found while parsing a string";
inline constexpr std::string_view kLoneSurrogate = "lone leading surrogate in hex escape";
inline constexpr std::string_view kUnexpectedEndOfHexEscape = "unexpected end of hex escape";
inline constexpr std::string_view kFewerElementsInArray = "fewer elements in array";
}  // namespace msg

}  // namespace brv::json
