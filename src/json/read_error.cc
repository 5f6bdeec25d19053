/*
 * Builds the text of JSON read failures: a ReadError with its position, descriptions of found
 * values, lists of expected names and the message templates shared by readers. float_message_text
 * writes doubles in plain decimal so found::floating never shows an exponent.
 */
#include "json/read_error.h"

#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

namespace brv::json {

std::string ReadError::text() const {
  if (line_ == 0) return message_;
  return fmt::format("{} at line {} column {}", message_, line_, column_);
}

error::SourcePtr ReadError::to_source() const { return error::ErrorSource::make(text()); }

std::string float_message_text(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // fmt's default form is the shortest that reads back; expand any exponent.
  std::string shortest = fmt::format("{}", std::fabs(value));
  std::string mantissa = shortest;
  int exponent = 0;
  if (auto e = shortest.find('e'); e != std::string::npos) {
    mantissa = shortest.substr(0, e);
    // Trace 1.5e-7: fmt gives "1.5e-07", so the mantissa is "1.5" and atoi reads -7.
    exponent = std::atoi(shortest.c_str() + e + 1);
  }
  std::string digits;
  int point = static_cast<int>(mantissa.size());  // digits before the point
  for (std::size_t i = 0; i < mantissa.size(); ++i) {
    if (mantissa[i] == '.') {
      point = static_cast<int>(i);
    } else {
      digits += mantissa[i];
    }
  }
  // For 1.5e-7, digits are "15" and point is 1 - 7 = -6, giving "0." then six zeros then "15".
  point += exponent;
  std::string out = std::signbit(value) ? "-" : "";
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else if (point >= static_cast<int>(digits.size())) {
    out += digits;
    out.append(static_cast<std::size_t>(point) - digits.size(), '0');
    out += ".0";
  } else {
    out += digits.substr(0, static_cast<std::size_t>(point));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(point));
  }
  return out;
}

namespace found {
std::string boolean(bool value) { return value ? "boolean `true`" : "boolean `false`"; }
std::string integer(std::uint64_t value) { return fmt::format("integer `{}`", value); }
std::string integer(std::int64_t value) { return fmt::format("integer `{}`", value); }
std::string floating(double value) { return fmt::format("floating point `{}`", float_message_text(value)); }
std::string string(std::string_view value) {
  std::string out = "string \"";
  for (unsigned char c : value) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          out += fmt::format("\\u{{{:x}}}", c);
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}
}  // namespace found

std::string expected_one_of(const std::vector<std::string_view>& names) {
  switch (names.size()) {
    case 0: return "nothing";
    case 1: return fmt::format("`{}`", names[0]);
    case 2: return fmt::format("`{}` or `{}`", names[0], names[1]);
    // Three or more names are joined by commas with no "or": "one of `a`, `b`, `c`".
    default: {
      std::string out = "one of ";
      for (std::size_t i = 0; i < names.size(); ++i) {
        if (i) out += ", ";
        out += fmt::format("`{}`", names[i]);
      }
      return out;
    }
  }
}

namespace msg {
std::string invalid_type(std::string_view found, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", found, expected);
}
std::string invalid_value(std::string_view found, std::string_view expected) {
  return fmt::format("invalid value: {}, expected {}", found, expected);
}
std::string invalid_length(std::size_t length, std::string_view expected) {
  return fmt::format("invalid length {}, expected {}", length, expected);
}
std::string missing_field(std::string_view name) { return fmt::format("missing field `{}`", name); }
std::string duplicate_field(std::string_view name) { return fmt::format("duplicate field `{}`", name); }
std::string unknown_field(std::string_view name, const std::vector<std::string_view>& expected) {
  // An empty list gets its own wording instead of "expected nothing".
  if (expected.empty()) return fmt::format("unknown field `{}`, there are no fields", name);
  return fmt::format("unknown field `{}`, expected {}", name, expected_one_of(expected));
}
std::string unknown_variant(std::string_view name, const std::vector<std::string_view>& expected) {
  if (expected.empty()) return fmt::format("unknown variant `{}`, there are no variants", name);
  return fmt::format("unknown variant `{}`, expected {}", name, expected_one_of(expected));
}
std::string with_elements(std::string_view kind_text, std::size_t count) {
  // Only a count of exactly 1 drops the plural "s".
  return fmt::format("{} with {} element{}", kind_text, count, count == 1 ? "" : "s");
}
std::string elements_in_sequence(std::size_t count) {
  return fmt::format("{} element{} in sequence", count, count == 1 ? "" : "s");
}
}  // namespace msg

}  // namespace brv::json
