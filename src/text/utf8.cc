/*
 * Reads and writes UTF-8 at the byte level. The strict decoder checks one sequence at a time.
 * Whole-string validation alternates a word-at-a-time ASCII scan with that decoder, and the lossy
 * conversion uses both, replacing each failed sequence with U+FFFD. The lenient helpers only test
 * bit patterns and give an answer for any input.
 */
#include "text/utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace brv::text {
namespace {

unsigned char byte_at(std::string_view text, std::size_t i) { return static_cast<unsigned char>(text[i]); }

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

std::size_t announced_length(char lead) {
  const auto c = static_cast<unsigned char>(lead);
  if ((c & 0xE0) == 0xC0) return 2;
  if ((c & 0xF0) == 0xE0) return 3;
  if ((c & 0xF8) == 0xF0) return 4;
  return 1;
}

std::size_t lenient_char_length(std::string_view text, std::size_t i) {
  const std::size_t announced = announced_length(text[i]);
  std::size_t size = 1;
  while (size < announced && i + size < text.size() && is_continuation_byte(text[i + size])) ++size;
  return size;
}

Utf8Sequence decode_utf8(std::string_view bytes) {
  if (bytes.empty()) return {Utf8Status::Truncated, 0, 0};
  const unsigned char lead = byte_at(bytes, 0);
  if (lead < 0x80) return {Utf8Status::Ok, lead, 1};
  std::size_t length;
  char32_t code_point;
  unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
  // C0 and C1 could only encode values below 0x80, so they fall through to Invalid with length 0,
  // as do 80..BF and F5..FF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0F;
    if (lead == 0xE0) lo = 0xA0;  // no overlong forms
    if (lead == 0xED) hi = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07;
    if (lead == 0xF0) lo = 0x90;  // no overlong forms
    if (lead == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    return {Utf8Status::Invalid, 0, 0};
  }
  for (std::size_t k = 1; k < length; ++k) {
    // Running out of input mid-sequence gives Truncated, with the k bytes already seen, all of
    // which passed their range checks.
    if (k >= bytes.size()) return {Utf8Status::Truncated, 0, k};
    const unsigned char c = byte_at(bytes, k);
    if (c < (k == 1 ? lo : 0x80) || c > (k == 1 ? hi : 0xBF)) return {Utf8Status::Invalid, 0, k};
    // For example, E2 82 AC starts at 2, becomes (2<<6)|0x02 = 0x82, then (0x82<<6)|0x2C = 0x20AC.
    code_point = (code_point << 6) | (c & 0x3F);
  }
  return {Utf8Status::Ok, code_point, length};
}

void append_utf8(std::string& out, char32_t code_point) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code_point >> 18));
    out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

std::size_t ascii_prefix_length(std::string_view bytes) {
  // Eight bytes at a time while none has its high bit set.
  constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
  const char* data = bytes.data();
  const std::size_t size = bytes.size();
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word;
    // memcpy gives an unaligned 8-byte load. Byte order does not matter, because a high bit in any
    // byte stops the fast loop.
    std::memcpy(&word, data + i, sizeof word);
    if (word & kHighBits) break;
  }
  while (i < size && static_cast<unsigned char>(data[i]) < 0x80) ++i;
  return i;
}

bool is_valid_utf8(std::string_view bytes) {
  std::size_t i = 0;
  for (;;) {
    i += ascii_prefix_length(bytes.substr(i));
    if (i == bytes.size()) return true;
    // A run of multi-byte characters is checked sequence by sequence until
    // the next ASCII byte, where the word-wise scan takes over again.
    do {
      // At most 4 bytes are passed, since no sequence is longer. A sequence cut off by the end of
      // input comes back Truncated and fails validation.
      const Utf8Sequence sequence = decode_utf8(bytes.substr(i, 4));
      if (sequence.status != Utf8Status::Ok) return false;
      i += sequence.length;
    } while (i < bytes.size() && byte_at(bytes, i) >= 0x80);
  }
}

std::string to_utf8_lossy(std::string_view bytes) {
  if (is_valid_utf8(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const Utf8Sequence sequence = decode_utf8(bytes.substr(i));
    if (sequence.status == Utf8Status::Ok) {
      out.append(bytes.substr(i, sequence.length));
    } else {
      out.append(kReplacement);
    }
    // A failed sequence of length k is replaced by one U+FFFD and skipped. A bad lead has length
    // 0, so the step is 1. For example, E2 82 41 gives Invalid with length 2, and then "A" is
    // kept.
    i += std::max<std::size_t>(sequence.length, 1);
  }
  return out;
}

std::size_t char_count(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) { return !is_continuation_byte(c); }));
}

std::size_t floor_char_boundary(std::string_view text, std::size_t i) {
  i = std::min(i, text.size());
  while (i > 0 && i < text.size() && is_continuation_byte(text[i])) --i;
  return i;
}

void pop_last_char(std::string& text) {
  // Cutting at the boundary at or before the last byte drops that byte and the lead it continues.
  // For example, C3 A9 becomes empty.
  if (!text.empty()) text.resize(floor_char_boundary(text, text.size() - 1));
}

bool has_control_character(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = byte_at(text, i);
    if (c < 0x20 || c == 0x7F) return true;
    // Only C2 followed by 80..9F is tested, which is the two-byte form of the C1 range. A lone C2
    // at the end does not count.
    if (c == 0xC2 && i + 1 < text.size() && byte_at(text, i + 1) >= 0x80 && byte_at(text, i + 1) <= 0x9F) return true;
  }
  return false;
}

}  // namespace brv::text
