#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "json/read_error.h"

namespace brv::json {

// Where the JSON text comes from. Byte input (response bodies, cache files)
// is not trusted to be UTF-8: the raw bytes of every string are checked.
// Text input is known to be UTF-8 already and is not checked again.
enum class Input { Bytes, Text };

// A JSON number as the text classifies it: a non-negative integer, a
// negative integer, or anything else (fraction, exponent, or an integer
// outside both 64-bit ranges) as a float.
struct Number {
  enum class Kind { U64, I64, F64 };
  Kind kind = Kind::U64;
  std::uint64_t u = 0;
  std::int64_t i = 0;
  double f = 0;
};
// "integer `5`", "floating point `1.5`".
std::string describe(const Number& number);

// Objects and arrays may be open at most this many at once.
inline constexpr std::size_t kMaxDepth = 127;

// A strict pull reader over one JSON text. Every operation skips leading
// whitespace (space, tab, line feed, carriage return only). Errors carry the
// line and column where reading stopped.
//
// Containers are walked as:
//   BRV_TRY_STATUS(r.begin_object("struct Foo"));
//   for (;;) { bool has; BRV_TRY_STATUS(r.next_key(has, key)); if (!has) break; ...read value... }
class Reader {
public:
  Reader(std::string_view text, Input input) : text_(text), input_(input) {}

  Input input() const { return input_; }
  std::size_t offset() const { return pos_; }
  std::size_t depth() const { return open_.size(); }

  // What the next value starts with, after whitespace.
  enum class Token { Null, True, False, Number, String, Array, Object, Invalid, End };
  Token peek_token();

  // Scalars. Each fails with "invalid type: {found}, expected {expected}"
  // when the next value is of another kind (containers are not consumed).
  ReadStatus read_string(std::string& out, std::string_view expected = "a string");
  // As read_string, without a copy: checks the string and gives the span
  // of its raw text between the quotes, escapes still in it
  // (json/string_unescape.h decodes them).
  // With `escaped`, tells whether the raw text holds an escape.
  ReadStatus read_string_span(std::size_t& begin, std::size_t& end, std::string_view expected = "a string",
                              bool* escaped = nullptr);
  ReadStatus read_bool(bool& out, std::string_view expected = "a boolean");
  ReadStatus read_number(Number& out, std::string_view expected);
  ReadStatus read_null(std::string_view expected = "unit");
  // Unsigned integer no larger than `max`; negatives and values above `max`
  // fail as invalid values, floats and other kinds as invalid types.
  ReadStatus read_unsigned(std::uint64_t& out, std::uint64_t max, std::string_view expected);
  ReadStatus read_u64(std::uint64_t& out) { return read_unsigned(out, UINT64_MAX, "u64"); }
  ReadStatus read_i64(std::int64_t& out, std::string_view expected = "i64");
  ReadStatus read_f64(double& out, std::string_view expected = "f64");

  // For optional values: when the next value is the literal null it is
  // consumed and `was_null` is set; otherwise nothing is consumed.
  ReadStatus take_null(bool& was_null);

  // Fails with the invalid-type message for the value at hand (or with the
  // syntax error met while reading it).
  ReadError invalid_type_here(std::string_view expected);

  // Containers. begin_* fails as an invalid type naming `expected` when the
  // next value is of another kind, and with "recursion limit exceeded" when
  // it would open the 128th container.
  ReadStatus begin_object(std::string_view expected);
  // Reads the next key and its colon, or consumes the closing brace and sets
  // `has` to false.
  ReadStatus next_key(bool& has, std::string& key);
  // As next_key, without a copy: gives the span of the key's raw text
  // between its quotes, escapes still in it (as read_string_span).
  ReadStatus next_key_span(bool& has, std::size_t& begin, std::size_t& end, bool* escaped = nullptr);
  ReadStatus begin_array(std::string_view expected);
  // Positions the reader on the next element, or consumes the closing
  // bracket and sets `has` to false.
  ReadStatus next_element(bool& has);
  // Closes an array whose wanted elements were all read: anything but the
  // closing bracket fails with "trailing characters".
  ReadStatus end_array_exact();

  // An object of exactly one entry (an enumeration value in object form):
  // after begin_object, the caller reads the key with read_string, then
  // expect_colon(), the value, then end_single_entry_object().
  ReadStatus expect_colon();
  ReadStatus end_single_entry_object();

  // Reads one value of any kind and drops it, without recursion. Limited:
  // the value's containers count towards the depth limit; Unlimited: they
  // do not (a record's unknown member is skipped whatever its depth).
  enum class SkipDepth { Limited, Unlimited };
  ReadStatus skip_value(SkipDepth depth = SkipDepth::Limited);

  // Requires that only whitespace is left ("trailing characters").
  ReadStatus finish();

  // An error at the current position.
  ReadError error(std::string_view message) const { return error_at(pos_, message); }
  // An error positioned at the next byte after whitespace (the byte that
  // made reading stop).
  ReadError error_at_next(std::string_view message) {
    peek_byte();
    return error_peeked(message);
  }
  // An error positioned just after the last key read by next_key.
  ReadError error_after_key(std::string_view message) const { return error_at(key_end_, message); }
  // `e` with the current position when it has none.
  ReadError fix(ReadError e) const;

private:
  // The tape reads its nodes with the steps below, as read_value would.
  friend class Tape;

  int peek_byte();  // after whitespace; -1 at the end
  // Steps over the string at hand (its quote next) and tells whether it
  // held an escape.
  ReadStatus skip_string(bool& escaped);
  ReadError error_at(std::size_t end, std::string_view message) const;
  ReadError error_peeked(std::string_view message) const;
  ReadError eof(std::string_view message) const { return error_at(text_.size(), message); }
  ReadStatus parse_string(std::string& out);
  template <class Out>
  ReadStatus parse_string_to(Out& out);
  ReadStatus parse_number(Number& out);
  ReadStatus parse_literal(std::string_view rest);
  ReadStatus parse_hex4(std::uint32_t& out);
  ReadStatus check_utf8();
  ReadStatus open(char kind, bool limited = true);
  // The part of next_key before the key: the separator, or the closing
  // brace (`has` false). On success with `has` set, the key's quote is next.
  ReadStatus before_key(bool& has);
  ReadStatus after_key();
  void close() { open_.pop_back(); }

  std::string_view text_;
  Input input_;
  std::size_t pos_ = 0;
  std::vector<char> open_;  // '{' or '[' per open container
  bool first_ = false;      // the innermost container has had no entry yet
  std::size_t key_end_ = 0;  // offset just after the last key
};

}  // namespace brv::json
