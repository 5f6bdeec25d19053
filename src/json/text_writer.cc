#include "json/text_writer.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "error/error_source.h"

namespace brv::json {

namespace {

// What a byte becomes inside a JSON string: 0 copies it unchanged, 'u' writes
// \u00xx, any other value is the letter after the backslash.
constexpr std::array<char, 256> make_escape_table() {
  std::array<char, 256> t{};
  for (int c = 0; c < 0x20; ++c) t[c] = 'u';
  t['\b'] = 'b';
  t['\t'] = 't';
  t['\n'] = 'n';
  t['\f'] = 'f';
  t['\r'] = 'r';
  t['"'] = '"';
  t['\\'] = '\\';
  return t;
}

constexpr std::array<char, 256> kEscape = make_escape_table();
constexpr char kHex[] = "0123456789abcdef";
constexpr std::string_view kIndentUnit = "  ";

// The first byte from `p` on that a JSON string escapes, or `end`: eight
// bytes at a time while none of them is below 0x20, '"' or '\\'. Fewer
// than eight left over are looked at as the last eight bytes of the text
// from `begin`, when it has that many.
const char* next_escaped(const char* begin, const char* p, const char* end) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
  // Non-zero exactly when some byte of the eight at `at` is below `n`, or
  // equal to `c` (the byte xor c is zero).
  const auto below = [](std::uint64_t w, std::uint64_t n) { return (w - kOnes * n) & ~w & kHighBits; };
  const auto equal = [&](std::uint64_t w, std::uint64_t c) { return below(w ^ (kOnes * c), 1); };
  const auto any_escaped = [&](const char* at) {
    std::uint64_t w;
    std::memcpy(&w, at, sizeof w);
    return (below(w, 0x20) | equal(w, '"') | equal(w, '\\')) != 0;
  };
  for (; end - p >= 8; p += 8) {
    if (any_escaped(p)) break;
  }
  if (p != end && end - p < 8 && end - begin >= 8 && !any_escaped(end - 8)) return end;
  while (p != end && kEscape[static_cast<unsigned char>(*p)] == 0) ++p;
  return p;
}

// Appends to a string or to a small stack buffer alike.
template <class Out>
void escape_into(Out& out, std::string_view text) {
  out.append("\"", 1);
  const char* run = text.data();
  const char* end = text.data() + text.size();
  for (const char* p = next_escaped(run, run, end); p != end; p = next_escaped(text.data(), p + 1, end)) {
    char e = kEscape[static_cast<unsigned char>(*p)];
    if (p != run) out.append(run, static_cast<std::size_t>(p - run));
    if (e == 'u') {
      unsigned char c = static_cast<unsigned char>(*p);
      char seq[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
      out.append(seq, 6);
    } else {
      char seq[2] = {'\\', e};
      out.append(seq, 2);
    }
    run = p + 1;
  }
  if (run != end) out.append(run, static_cast<std::size_t>(end - run));
  out.append("\"", 1);
}

// Collects the pieces of one string for a stream writer, so the stream sees
// whole runs rather than single bytes.
struct StringPieces {
  std::string text;
  void append(const char* p, std::size_t n) { text.append(p, n); }
};

// Counts the bytes of one string's JSON text.
struct StringLength {
  std::size_t length = 0;
  void append(const char*, std::size_t n) { length += n; }
};

}  // namespace

void write_json_string(std::string& out, std::string_view text) {
  out.reserve(out.size() + text.size() + 2);
  escape_into(out, text);
}

std::size_t put_json_string(char* dest, std::string_view text) {
  struct Raw {
    char* at;
    void append(const char* p, std::size_t n) {
      std::memcpy(at, p, n);
      at += n;
    }
  } raw{dest};
  escape_into(raw, text);
  return static_cast<std::size_t>(raw.at - dest);
}

void escape_c1_controls(std::string& document) {
  std::size_t at = document.find('\xC2');
  if (at == std::string::npos) return;
  std::string out;
  out.reserve(document.size() + 16);
  std::size_t copied = 0;
  for (; at != std::string::npos; at = document.find('\xC2', at + 1)) {
    if (at + 1 >= document.size()) break;
    const auto next = static_cast<unsigned char>(document[at + 1]);
    if (next < 0x80 || next > 0x9F) continue;
    out.append(document, copied, at - copied);
    const char seq[6] = {'\\', 'u', '0', '0', kHex[next >> 4], kHex[next & 0xF]};
    out.append(seq, 6);
    copied = at + 2;
    ++at;
  }
  out.append(document, copied, std::string::npos);
  document.swap(out);
}

std::size_t format_double(double v, char* buf) {
  if (!std::isfinite(v)) {
    std::memcpy(buf, "null", 4);
    return 4;
  }
  char* out = buf;
  if (std::signbit(v)) {
    *out++ = '-';
    v = -v;
  }
  if (v == 0) {
    std::memcpy(out, "0.0", 3);
    return static_cast<std::size_t>(out - buf) + 3;
  }
  // The shortest digits that read back to v, as d.ddde±x.
  char sci[40];
  auto res = std::to_chars(sci, sci + sizeof sci, v, std::chars_format::scientific);
  char digits[20];
  int n = 0;
  const char* p = sci;
  for (; p != res.ptr && *p != 'e'; ++p) {
    if (*p != '.') digits[n++] = *p;
  }
  int exponent = 0;
  ++p;  // 'e'
  bool negative_exponent = *p == '-';
  ++p;  // sign
  std::from_chars(p, res.ptr, exponent);
  if (negative_exponent) exponent = -exponent;

  if (exponent >= -5 && exponent <= 15) {
    if (exponent < 0) {
      *out++ = '0';
      *out++ = '.';
      for (int i = 0; i < -exponent - 1; ++i) *out++ = '0';
      std::memcpy(out, digits, static_cast<std::size_t>(n));
      out += n;
    } else if (exponent < n - 1) {
      std::memcpy(out, digits, static_cast<std::size_t>(exponent + 1));
      out += exponent + 1;
      *out++ = '.';
      std::memcpy(out, digits + exponent + 1, static_cast<std::size_t>(n - exponent - 1));
      out += n - exponent - 1;
    } else {
      std::memcpy(out, digits, static_cast<std::size_t>(n));
      out += n;
      for (int i = 0; i < exponent + 1 - n; ++i) *out++ = '0';
      *out++ = '.';
      *out++ = '0';
    }
  } else {
    *out++ = digits[0];
    if (n > 1) {
      *out++ = '.';
      std::memcpy(out, digits + 1, static_cast<std::size_t>(n - 1));
      out += n - 1;
    }
    *out++ = 'e';
    *out++ = exponent < 0 ? '-' : '+';
    out = std::to_chars(out, buf + 32, exponent < 0 ? -exponent : exponent).ptr;
  }
  return static_cast<std::size_t>(out - buf);
}

std::string format_double(double v) {
  char buf[32];
  return std::string(buf, format_double(v, buf));
}

TextWriter::TextWriter(std::string& out, Style style) : buffer_(&out), style_(style) {
  if (out.capacity() < 128) out.reserve(128);
}

TextWriter::TextWriter(std::FILE* stream, Style style) : stream_(stream), style_(style) {
  flockfile(stream_);
}

TextWriter::TextWriter(std::size_t& length, Style style) : length_(&length), style_(style) {}

TextWriter::~TextWriter() {
  if (stream_ != nullptr) {
    flush();
    funlockfile(stream_);
  }
}

void TextWriter::flush() {
  if (stream_ == nullptr || failed()) return;
  errno = 0;
  if (fflush_unlocked(stream_) != 0) fail_with_errno();
}

void TextWriter::fail_with_errno() {
  int code = errno != 0 ? errno : EIO;
  auto source = error::ErrorSource::from_errno(code);
  fail(CliError::io(source->text(), source));
}

void TextWriter::put(std::string_view bytes) {
  if (failed() || bytes.empty()) return;
  if (buffer_ != nullptr) {
    buffer_->append(bytes);
    return;
  }
  if (length_ != nullptr) {
    *length_ += bytes.size();
    return;
  }
  errno = 0;
  if (fwrite_unlocked(bytes.data(), 1, bytes.size(), stream_) != bytes.size()) fail_with_errno();
}

void TextWriter::put_string(std::string_view text) {
  if (failed()) return;
  if (buffer_ != nullptr) {
    write_json_string(*buffer_, text);
    return;
  }
  if (length_ != nullptr) {
    StringLength counted;
    escape_into(counted, text);
    *length_ += counted.length;
    return;
  }
  StringPieces pieces;
  pieces.text.reserve(text.size() + 2);
  escape_into(pieces, text);
  put(pieces.text);
}

void TextWriter::newline_and_indent(std::size_t depth) {
  // A line feed and up to 32 levels of indent in one piece.
  static constexpr std::string_view kBreak =
      "\n                                                                ";
  constexpr std::size_t kLevels = (kBreak.size() - 1) / kIndentUnit.size();
  put(kBreak.substr(0, 1 + std::min(depth, kLevels) * kIndentUnit.size()));
  for (std::size_t i = kLevels; i < depth; ++i) put(kIndentUnit);
}

// Separator and indent before a value: nothing after a key or at the top
// level; inside an array a comma after the first element, and in the pretty
// form a line break and the indent of the element's depth.
void TextWriter::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (levels_.empty()) return;
  Level& level = levels_.back();
  if (style_ == Style::Pretty) {
    put(level.has_members ? std::string_view(",") : std::string_view());
    newline_and_indent(levels_.size());
  } else if (level.has_members) {
    put(",");
  }
  level.has_members = true;
}

void TextWriter::open(char bracket) {
  before_value();
  put(std::string_view(&bracket, 1));
  levels_.push_back(Level{false});
}

void TextWriter::close(char bracket) {
  assert(!levels_.empty() && !after_key_);
  bool had_members = levels_.back().has_members;
  levels_.pop_back();
  if (style_ == Style::Pretty && had_members) newline_and_indent(levels_.size());
  put(std::string_view(&bracket, 1));
}

void TextWriter::null() {
  before_value();
  put("null");
}

void TextWriter::boolean(bool v) {
  before_value();
  put(v ? std::string_view("true") : std::string_view("false"));
}

void TextWriter::unsigned_int(std::uint64_t v) {
  before_value();
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  put(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)));
}

void TextWriter::signed_int(std::int64_t v) {
  before_value();
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  put(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)));
}

void TextWriter::floating(double v) {
  before_value();
  char buf[32];
  put(std::string_view(buf, format_double(v, buf)));
}

void TextWriter::string(std::string_view text) {
  before_value();
  put_string(text);
}

void TextWriter::begin_object() { open('{'); }
void TextWriter::end_object() { close('}'); }
void TextWriter::begin_array() { open('['); }
void TextWriter::end_array() { close(']'); }

void TextWriter::key(std::string_view text) {
  assert(!levels_.empty() && !after_key_);
  Level& level = levels_.back();
  if (style_ == Style::Pretty) {
    put(level.has_members ? std::string_view(",") : std::string_view());
    newline_and_indent(levels_.size());
  } else if (level.has_members) {
    put(",");
  }
  level.has_members = true;
  put_string(text);
  put(style_ == Style::Pretty ? std::string_view(": ") : std::string_view(":"));
  after_key_ = true;
}

}  // namespace brv::json
