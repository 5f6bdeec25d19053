#include "cli/value.h"

#include <limits>

namespace brv::cli {

namespace {

// The length of the well-formed UTF-8 sequence at the start of `bytes`, or 0.
size_t sequence_length(std::string_view bytes) {
  auto c = static_cast<unsigned char>(bytes[0]);
  if (c < 0x80) return 1;
  size_t len;
  std::uint32_t cp;
  if ((c & 0xE0) == 0xC0) {
    len = 2;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  if (len > bytes.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    auto cc = static_cast<unsigned char>(bytes[k]);
    if ((cc & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (cc & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
  if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
      (cp >= 0xD800 && cp <= 0xDFFF)) {
    return 0;
  }
  return len;
}

}  // namespace

bool is_utf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    size_t len = sequence_length(bytes.substr(i));
    if (len == 0) return false;
    i += len;
  }
  return true;
}

std::string to_utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    size_t len = sequence_length(bytes.substr(i));
    if (len == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(bytes.substr(i, len));
      i += len;
    }
  }
  return out;
}

std::variant<std::int64_t, Invalid> parse_decimal(std::string_view text) {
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
    if (value < (kMin + digit) / 10) {
      return Invalid{negative ? "number too small to fit in target type" : "number too large to fit in target type"};
    }
    value = value * 10 - digit;
  }
  if (!negative) {
    if (value == kMin) return Invalid{"number too large to fit in target type"};
    value = -value;
  }
  return value;
}

}  // namespace brv::cli
