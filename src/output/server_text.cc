#include "output/server_text.h"

#include <algorithm>

#include <unicode/utf8.h>

namespace brv::output {

std::string sanitize_server_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  int32_t i = 0;
  while (i < length) {
    int32_t start = i;
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) {
      out += "\xEF\xBF\xBD";
    } else if (c >= 0x09 && c <= 0x0D) {
      out += ' ';
    } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
      // dropped
    } else {
      out.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    }
  }
  return out;
}

std::string quote_server_text(std::string_view text, std::size_t max_bytes) {
  // Only a bounded prefix is looked at, so a huge body costs no more than a
  // short one. Sanitising never makes text longer except where an invalid
  // byte becomes U+FFFD, so a prefix of max_bytes is enough.
  const bool cut_input = text.size() > max_bytes;
  std::string out = sanitize_server_text(text.substr(0, max_bytes));
  if (!cut_input && out.size() <= max_bytes) return out;
  std::size_t end = std::min(out.size(), max_bytes);
  // Back up to the start of a character.
  while (end > 0 && end < out.size() && (static_cast<unsigned char>(out[end]) & 0xC0) == 0x80) --end;
  // A prefix that stopped inside a character left U+FFFD at the end; drop it.
  if (cut_input && end == out.size() && out.size() >= 3 && out.compare(out.size() - 3, 3, "\xEF\xBF\xBD") == 0 &&
      (static_cast<unsigned char>(text[max_bytes]) & 0xC0) == 0x80) {
    end -= 3;
  }
  out.resize(end);
  out += "\xE2\x80\xA6";  // …
  return out;
}

}  // namespace brv::output
