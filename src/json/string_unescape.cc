#include "json/string_unescape.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace brv::json {
namespace {

// The value of each hex digit byte (the text was checked: no other byte
// comes where a digit is due).
constexpr auto kHexDigitValue = [] {
  std::array<std::uint8_t, 256> table{};
  for (int c = '0'; c <= '9'; ++c) table[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - '0');
  for (int c = 'a'; c <= 'f'; ++c) table[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - 'a' + 10);
  for (int c = 'A'; c <= 'F'; ++c) table[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - 'A' + 10);
  return table;
}();

std::uint32_t hex4_value(const char* p) {
  auto digit = [p](int k) -> std::uint32_t { return kHexDigitValue[static_cast<unsigned char>(p[k])]; };
  return digit(0) << 12 | digit(1) << 8 | digit(2) << 4 | digit(3);
}

// The byte a one-letter escape stands for ('"', '\\' and '/' for
// themselves).
char simple_escape_byte(char e) {
  switch (e) {
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    default: return e;
  }
}

std::size_t code_point_length(std::uint32_t cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; }

std::size_t put_code_point(char* out, std::uint32_t cp) {
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (cp >> 18));
  out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return 4;
}

}  // namespace

std::size_t unescape_some(const char* raw, std::size_t size, std::size_t& read, char* out, std::size_t capacity) {
  std::size_t write = 0;
  std::size_t at = read;
  while (at < size && write < capacity) {
    if (raw[at] != '\\') {
      // The run up to the next escape moves over whole, or as much as fits.
      const void* found = std::memchr(raw + at, '\\', size - at);
      const std::size_t run_end = found == nullptr ? size : static_cast<std::size_t>(static_cast<const char*>(found) - raw);
      const std::size_t run = std::min(run_end - at, capacity - write);
      if (out + write != raw + at) std::memmove(out + write, raw + at, run);
      write += run;
      at += run;
      continue;
    }
    // An escape, taken whole; one cut short by the end of `raw`, or whose
    // bytes do not fit, is left for the next call. Escapes that follow one
    // another are taken one after the other without looking for them.
    if (size - at < 2) break;
    const char e = raw[at + 1];
    if (e != 'u') {
      out[write++] = simple_escape_byte(e);
      at += 2;
      continue;
    }
    if (size - at < 6) break;
    std::uint32_t cp = hex4_value(raw + at + 2);
    std::size_t used = 6;
    if (cp >= 0xD800 && cp <= 0xDBFF) {  // a pair: "\uD83D\uDE00"
      if (size - at < 12) break;
      cp = 0x10000 + ((cp - 0xD800) << 10) + (hex4_value(raw + at + 8) - 0xDC00);
      used = 12;
    }
    const std::size_t length = code_point_length(cp);
    if (capacity - write < length) break;
    // The escape has been read whole, so its own bytes may be overwritten.
    put_code_point(out + write, cp);
    write += length;
    at += used;
  }
  read = at;
  return write;
}

std::size_t unescape_in_place(char* text, std::size_t size) {
  std::size_t read = 0;
  return unescape_some(text, size, read, text, size);
}

}  // namespace brv::json
