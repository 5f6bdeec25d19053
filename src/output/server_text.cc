#include "output/server_text.h"

#include <algorithm>

#include "text/utf8.h"

namespace brv::output {

namespace {

constexpr char kEsc = '\x1b';
constexpr char kBel = '\x07';
constexpr char kCan = '\x18';
constexpr char kSub = '\x1a';

// The C1 controls that open a sequence, as their code points.
constexpr char32_t kC1Dcs = 0x90;
constexpr char32_t kC1Sos = 0x98;
constexpr char32_t kC1Csi = 0x9B;
constexpr char32_t kC1St = 0x9C;
constexpr char32_t kC1Osc = 0x9D;
constexpr char32_t kC1Pm = 0x9E;
constexpr char32_t kC1Apc = 0x9F;

bool in_range(char c, unsigned char low, unsigned char high) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= low && byte <= high;
}

// Whether U+009C (C2 9C in UTF-8) starts at `i`.
bool string_terminator_at(std::string_view text, std::size_t i) {
  return i + 1 < text.size() && text[i] == '\xC2' && text[i + 1] == '\x9C';
}

// The end of a control sequence whose parameters start at `i`: parameter
// bytes, then intermediate bytes, then one final byte. A sequence that breaks
// off (another byte, or the end of the text) ends where it breaks off; CAN
// and SUB cancel it and are dropped with it.
std::size_t skip_control_sequence(std::string_view text, std::size_t i) {
  while (i < text.size() && in_range(text[i], 0x20, 0x3F)) ++i;
  if (i < text.size() && (in_range(text[i], 0x40, 0x7E) || text[i] == kCan || text[i] == kSub)) ++i;
  return i;
}

// The end of a control string (OSC, DCS, SOS, PM, APC) whose body starts at
// `i`: after its terminator — ST (ESC "\" or U+009C) or, as terminals also
// accept, BEL. CAN and SUB cancel it; another ESC ends it and starts a
// sequence of its own; an unterminated string runs to the end of the text.
std::size_t skip_control_string(std::string_view text, std::size_t i) {
  while (i < text.size()) {
    const char c = text[i];
    if (c == kBel || c == kCan || c == kSub) return i + 1;
    if (string_terminator_at(text, i)) return i + 2;
    if (c == kEsc) return i + 1 < text.size() && text[i + 1] == '\\' ? i + 2 : i;
    ++i;
  }
  return i;
}

// The end of the escape sequence that starts with the ESC at `i`. An ESC that
// starts no sequence (the end of the text, a control or non-ASCII byte next)
// is dropped alone.
std::size_t skip_escape_sequence(std::string_view text, std::size_t i) {
  std::size_t next = i + 1;
  if (next >= text.size()) return next;
  switch (text[next]) {
    case '[':
      return skip_control_sequence(text, next + 1);
    case ']':
    case 'P':
    case 'X':
    case '^':
    case '_':
      return skip_control_string(text, next + 1);
    default:
      break;
  }
  // ESC, intermediate bytes, one final byte (ESC "(" "B", ESC "7", ESC "c").
  while (next < text.size() && in_range(text[next], 0x20, 0x2F)) ++next;
  if (next < text.size() && in_range(text[next], 0x30, 0x7E)) ++next;
  return next;
}

enum class Shape { OneLine, MultiLine };

void sanitize_into(std::string& out, std::string_view text, Shape shape) {
  out.reserve(out.size() + text.size());
  const char line_break = shape == Shape::MultiLine ? '\n' : ' ';
  for (std::size_t i = 0; i < text.size();) {
    // A run of printable ASCII stays as it is.
    std::size_t run = i;
    while (run < text.size() && in_range(text[run], 0x20, 0x7E)) ++run;
    if (run != i) {
      out.append(text.substr(i, run - i));
      i = run;
      continue;
    }
    const char byte = text[i];
    if (byte == kEsc) {
      i = skip_escape_sequence(text, i);
      continue;
    }
    if (byte == '\r') {
      out += line_break;
      i += i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
      continue;
    }
    const text::Utf8Sequence sequence = text::decode_utf8(text.substr(i));
    const std::size_t length = std::max<std::size_t>(sequence.length, 1);
    const char32_t c = sequence.code_point;
    if (sequence.status != text::Utf8Status::Ok) {
      out += "\xEF\xBF\xBD";
    } else if (c == '\n') {
      out += line_break;
    } else if (c == '\t') {
      out += shape == Shape::MultiLine ? '\t' : ' ';
    } else if (c == '\v' || c == '\f') {
      out += ' ';
    } else if (c == kC1Csi) {
      i = skip_control_sequence(text, i + length);
      continue;
    } else if (c == kC1Osc || c == kC1Dcs || c == kC1Sos || c == kC1Pm || c == kC1Apc) {
      i = skip_control_string(text, i + length);
      continue;
    } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == kC1St) {
      // a lone control character: dropped
    } else {
      out.append(text.substr(i, length));
    }
    i += length;
  }
}

std::string sanitize(std::string_view text, Shape shape) {
  std::string out;
  sanitize_into(out, text, shape);
  return out;
}

}  // namespace

std::string sanitize_server_text(std::string_view text) { return sanitize(text, Shape::OneLine); }

void append_sanitized_server_text(std::string& out, std::string_view text) {
  sanitize_into(out, text, Shape::OneLine);
}

std::string sanitize_server_text_multiline(std::string_view text) { return sanitize(text, Shape::MultiLine); }

std::string quote_server_text(std::string_view text, std::size_t max_bytes) {
  // Only a bounded prefix is looked at, so a huge body costs no more than a
  // short one. Sanitising never makes text longer except where an invalid
  // byte becomes U+FFFD, so a prefix of max_bytes is enough.
  const bool cut_input = text.size() > max_bytes;
  std::string out = sanitize_server_text_multiline(text.substr(0, max_bytes));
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
