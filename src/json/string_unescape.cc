#include "json/string_unescape.h"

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

std::size_t unescape_in_place(char* text, std::size_t size) {
  std::size_t read = 0, write = 0;
  while (read < size) {
    // The run up to the next escape moves over whole.
    const void* found = std::memchr(text + read, '\\', size - read);
    const std::size_t run_end = found == nullptr ? size : static_cast<std::size_t>(static_cast<const char*>(found) - text);
    if (write != read) std::memmove(text + write, text + read, run_end - read);
    write += run_end - read;
    read = run_end;
    if (read == size) break;
    const char e = text[read + 1];
    read += 2;
    switch (e) {
      case 'b': text[write++] = '\b'; break;
      case 'f': text[write++] = '\f'; break;
      case 'n': text[write++] = '\n'; break;
      case 'r': text[write++] = '\r'; break;
      case 't': text[write++] = '\t'; break;
      case 'u': {
        std::uint32_t cp = hex4_value(text + read);
        read += 4;
        if (cp >= 0xD800 && cp <= 0xDBFF) {  // a pair: "\uD83D\uDE00"
          const std::uint32_t low = hex4_value(text + read + 2);
          read += 6;
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        write += put_code_point(text + write, cp);
        break;
      }
      default: text[write++] = e; break;  // '"', '\\', '/'
    }
  }
  return write;
}

}  // namespace brv::json
