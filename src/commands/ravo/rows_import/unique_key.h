#pragma once

// The canonical text of a unique-key value, used only to find two rows of
// one import with the same key. Numbers are compared as the doubles the
// service stores, so 1, 1.0 and 1e0 are one key.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "json/emitter.h"
#include "json/text_writer.h"

namespace brv::commands::ravo::rows_import {

// Receives one key value as tokens and appends its canonical text to `text`:
// null, booleans and strings unchanged; a number as the string "number:"
// and the 16 lower-case hex digits of its IEEE 754 double bits (integers
// converted to the nearest double, -0 taken as 0); arrays element by
// element; objects member by member in ascending byte order of the names.
// It also counts the length of the value's own compact text, the part it
// adds to a request.
class KeyValueWriter final : public json::Emitter {
public:
  explicit KeyValueWriter(std::string& text);

  // Starts the next value: empties the text and the counts. The value
  // before must be whole, or not begun.
  void restart();

  // Whether the value was null or the empty string, which no key may be.
  bool is_empty_value() const { return empty_value_; }
  // The length of the value's compact JSON text.
  std::size_t compact_length() const { return compact_length_; }

  void null() override;
  void boolean(bool v) override;
  void unsigned_int(std::uint64_t v) override;
  void signed_int(std::int64_t v) override;
  void floating(double v) override;
  void string(std::string_view text) override;
  void begin_object() override;
  void key(std::string_view text) override;
  void end_object() override;
  void begin_array() override;
  void end_array() override;

private:
  void canonical_number(double number);

  std::string* text_;
  json::TextWriter canonical_;
  std::size_t compact_length_ = 0;
  json::TextWriter compact_;
  bool empty_value_ = false;
};

}  // namespace brv::commands::ravo::rows_import
