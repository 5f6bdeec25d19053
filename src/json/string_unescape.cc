#include "json/string_unescape.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace brv::json {
namespace {

std::uint32_t hex4_value(const char* p) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    const char c = p[i];
    const std::uint32_t digit = c >= '0' && c <= '9' ? static_cast<std::uint32_t>(c - '0')
                                : c >= 'a' && c <= 'f' ? static_cast<std::uint32_t>(c - 'a' + 10)
                                                       : static_cast<std::uint32_t>(c - 'A' + 10);
    value = value << 4 | digit;
  }
  return value;
}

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
  while (read < size && write < capacity) {
    // The run up to the next escape moves over whole, or as much as fits.
    const void* found = std::memchr(raw + read, '\\', size - read);
    const std::size_t run_end = found == nullptr ? size : static_cast<std::size_t>(static_cast<const char*>(found) - raw);
    const std::size_t run = std::min(run_end - read, capacity - write);
    if (out + write != raw + read) std::memmove(out + write, raw + read, run);
    write += run;
    read += run;
    if (read != run_end || read == size || write == capacity) break;
    // An escape cut short by the end of `raw` is left for the next call.
    if (size - read < 2) break;
    const char e = raw[read + 1];
    if (e != 'u') {
      switch (e) {
        case 'b': out[write++] = '\b'; break;
        case 'f': out[write++] = '\f'; break;
        case 'n': out[write++] = '\n'; break;
        case 'r': out[write++] = '\r'; break;
        case 't': out[write++] = '\t'; break;
        default: out[write++] = e; break;  // '"', '\\', '/'
      }
      read += 2;
      continue;
    }
    if (size - read < 6) break;
    std::uint32_t cp = hex4_value(raw + read + 2);
    std::size_t used = 6;
    if (cp >= 0xD800 && cp <= 0xDBFF) {  // a pair: "\uD83D\uDE00"
      if (size - read < 12) break;
      const std::uint32_t low = hex4_value(raw + read + 8);
      used = 12;
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
    }
    char bytes[4];
    const std::size_t length = put_code_point(bytes, cp);
    if (capacity - write < length) break;  // left for the next call
    std::memcpy(out + write, bytes, length);
    write += length;
    read += used;
  }
  return write;
}

std::size_t unescape_in_place(char* text, std::size_t size) {
  std::size_t read = 0;
  return unescape_some(text, size, read, text, size);
}

}  // namespace brv::json
