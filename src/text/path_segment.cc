/*
 * Converts bytes to and from percent-encoding for one URL path segment. Encoding keeps a fixed set
 * of bytes and writes each other byte as "%" and two hexadecimal digits. Decoding turns each valid
 * "%XY" back into one byte and copies everything else.
 */
#include "text/path_segment.h"

namespace brv::text {
namespace {

bool is_segment_char(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '-': case '.': case '_': case '~':
    case '!': case '$': case '&': case '\'': case '(': case ')': case '*': case '+': case ',': case ';': case '=':
    case ':': case '@':
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string percent_encode_path_segment(std::string_view segment) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(segment.size());
  for (char ch : segment) {
    // The unsigned cast keeps c >> 4 and c & 0xf within 0..15 for bytes above 0x7F, so kHex is
    // never indexed with a negative value. For example, a space (0x20) becomes "%20".
    const auto c = static_cast<unsigned char>(ch);
    if (is_segment_char(c)) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0xf]);
    }
  }
  return out;
}

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The bound i + 2 < size ensures both digits exist. A "%" that fails any test is copied as it
    // stands, so "%4" at the end, or "%zz", passes through unchanged.
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      // Lower- and upper-case digits both decode: "%2f" gives 2*16+15 = 47, which is "/".
      out.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

}  // namespace brv::text
