/*
 * Feeds each token of a key value to two JSON writers: one appends the canonical text to the
 * caller's string, the other only counts into compact_length_. Numbers reach the canonical side as
 * strings, and restart must come between values.
 */
#include "commands/ravo/rows_import/unique_key.h"

#include <bit>
#include <cassert>

namespace brv::commands::ravo::rows_import {

KeyValueWriter::KeyValueWriter(std::string& text)
    : text_(&text), canonical_(text, json::Style::Compact), compact_(compact_length_, json::Style::Compact) {}

void KeyValueWriter::restart() {
  assert(canonical_.depth() == 0 && compact_.depth() == 0);
  text_->clear();
  compact_length_ = 0;
  empty_value_ = false;
}

void KeyValueWriter::canonical_number(double number) {
  if (number == 0.0) number = 0.0;  // -0 and 0 are one key
  static constexpr char kHexDigits[] = "0123456789abcdef";
  char text[23] = {'n', 'u', 'm', 'b', 'e', 'r', ':'};
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(number);
  // Digit i takes bits 63-4i down to 60-4i, most significant first: 1.0 (bits 0x3ff0000000000000)
  // gives "number:3ff0000000000000".
  for (int i = 0; i < 16; ++i) text[7 + i] = kHexDigits[(bits >> (60 - 4 * i)) & 0xF];
  canonical_.string(std::string_view(text, sizeof text));
}

void KeyValueWriter::null() {
  // Depth is read before writing, so only a null at the top level counts, not one inside an array
  // or object.
  empty_value_ = compact_.depth() == 0;
  canonical_.null();
  compact_.null();
}

void KeyValueWriter::boolean(bool v) {
  canonical_.boolean(v);
  compact_.boolean(v);
}

void KeyValueWriter::unsigned_int(std::uint64_t v) {
  // Past 2^53 the conversion rounds, so 2^53 and 2^53+1 become one key while the compact text
  // keeps both exact.
  canonical_number(static_cast<double>(v));
  compact_.unsigned_int(v);
}

void KeyValueWriter::signed_int(std::int64_t v) {
  canonical_number(static_cast<double>(v));
  compact_.signed_int(v);
}

void KeyValueWriter::floating(double v) {
  canonical_number(v);
  compact_.floating(v);
}

void KeyValueWriter::string(std::string_view text) {
  empty_value_ = compact_.depth() == 0 && text.empty();
  canonical_.string(text);
  compact_.string(text);
}

void KeyValueWriter::begin_object() {
  canonical_.begin_object();
  compact_.begin_object();
}

void KeyValueWriter::key(std::string_view text) {
  canonical_.key(text);
  compact_.key(text);
}

void KeyValueWriter::end_object() {
  canonical_.end_object();
  compact_.end_object();
}

void KeyValueWriter::begin_array() {
  canonical_.begin_array();
  compact_.begin_array();
}

void KeyValueWriter::end_array() {
  canonical_.end_array();
  compact_.end_array();
}

}  // namespace brv::commands::ravo::rows_import
