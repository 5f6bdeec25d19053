#include "output/server_text.h"

#include <algorithm>

#include "text/utf8.h"

namespace brv::output {

namespace {

// One pass for both shapes: `keep_lines` keeps line feeds and tabs, else
// tab, LF, VT, FF and CR each become one space.
std::string sanitize_server_text_shaped(std::string_view text, bool keep_lines) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const text::Utf8Sequence sequence = text::decode_utf8(text.substr(i));
    const std::size_t length = std::max<std::size_t>(sequence.length, 1);
    const char32_t c = sequence.code_point;
    if (sequence.status != text::Utf8Status::Ok) {
      out += "\xEF\xBF\xBD";
    } else if (keep_lines && (c == '\n' || c == '\t')) {
      out += static_cast<char>(c);
    } else if (!keep_lines && c >= 0x09 && c <= 0x0D) {
      out += ' ';
    } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
      // dropped
    } else {
      out.append(text.substr(i, length));
    }
    i += length;
  }
  return out;
}

}  // namespace

std::string sanitize_server_text(std::string_view text) { return sanitize_server_text_shaped(text, false); }

std::string sanitize_server_text_multiline(std::string_view text) {
  return sanitize_server_text_shaped(text, true);
}

std::string quote_server_text(std::string_view text, std::size_t max_bytes) {
  // Only a bounded prefix is looked at, so a huge body costs no more than a
  // short one. Sanitising never makes text longer except where an invalid
  // byte becomes U+FFFD, so a prefix of max_bytes is enough.
  const bool cut_input = text.size() > max_bytes;
  std::string out = sanitize_server_text(text.substr(0, max_bytes));
  if (!cut_input && out.size() <= max_bytes) return out;
  // Back up to the start of a character.
  std::size_t end = text::floor_char_boundary(out, max_bytes);
  // A prefix that stopped inside a character left U+FFFD at the end; drop it.
  if (cut_input && end == out.size() && out.size() >= 3 && out.compare(out.size() - 3, 3, "\xEF\xBF\xBD") == 0 &&
      text::is_continuation_byte(text[max_bytes])) {
    end -= 3;
  }
  out.resize(end);
  out += "\xE2\x80\xA6";  // …
  return out;
}

}  // namespace brv::output
