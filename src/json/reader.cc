/*
 * Implements the strict pull reader. Every read skips whitespace with peek_byte, classifies the
 * next value by its first byte, then consumes one token or literal and advances pos_. Container
 * reads share a stack of open brackets (open_) and one first_ flag. The flag tells next_key and
 * next_element whether a comma is due, so callers must alternate them with value reads as in the
 * header's walk. Line and column are found by rescanning the text only when an error is built.
 * skip_value uses the same steps in a loop instead of recursing.
 */
#include "json/reader.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <cmath>
#include <limits>

#include "json/string_scan.h"
#include "text/utf8.h"

namespace brv::json {

namespace {

bool is_ws(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// Takes int so the -1 end marker from peek_byte and at() is never a digit.
bool is_digit(int c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string describe(const Number& number) {
  switch (number.kind) {
    case Number::Kind::U64: return found::integer(number.u);
    case Number::Kind::I64: return found::integer(number.i);
    case Number::Kind::F64: break;
  }
  return found::floating(number.f);
}

ReadError Reader::error_at(std::size_t end, std::string_view message) const {
  if (end > text_.size()) end = text_.size();
  std::size_t line = 1;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < end; ++i) {
    if (text_[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  return ReadError(std::string(message), line, end - line_start);
}

// Counts the byte at pos_ as read so the column names it; peek_byte must already have skipped
// whitespace.
ReadError Reader::error_peeked(std::string_view message) const { return error_at(pos_ + 1, message); }

// Errors built without a position, such as those from string_from_value, get the current offset;
// positioned ones pass through unchanged.
ReadError Reader::fix(ReadError e) const {
  if (e.has_position()) return e;
  return error(e.message());
}

int Reader::peek_byte() {
  while (pos_ < text_.size() && is_ws(text_[pos_])) ++pos_;
  // Bytes are returned as 0 to 255, so -1 cannot be mistaken for one.
  if (pos_ == text_.size()) return -1;
  return static_cast<unsigned char>(text_[pos_]);
}

Reader::Token Reader::peek_token() {
  int c = peek_byte();
  switch (c) {
    case -1: return Token::End;
    case 'n': return Token::Null;
    case 't': return Token::True;
    case 'f': return Token::False;
    case '"': return Token::String;
    case '[': return Token::Array;
    case '{': return Token::Object;
    // Only the first byte is looked at, so "nope" is Null here and fails later in parse_literal; a
    // leading '+' or '.' is Invalid.
    default: return (c == '-' || is_digit(c)) ? Token::Number : Token::Invalid;
  }
}

ReadStatus Reader::parse_literal(std::string_view rest) {
  // The first letter has been consumed.
  for (char want : rest) {
    // Running out midway is end of input rather than a bad identifier: "tr" at the end reports
    // EOF, while "tx" reports an expected identifier.
    if (pos_ == text_.size()) return eof(msg::kEofValue);
    if (text_[pos_] != want) return error_peeked(msg::kExpectedIdent);
    ++pos_;
  }
  return {};
}

// Consumes a mismatched scalar so the message can describe its value, and positions the error just
// after it. Containers are left unread and reported at their opening bracket.
ReadError Reader::invalid_type_here(std::string_view expected) {
  switch (peek_token()) {
    case Token::End: return eof(msg::kEofValue);
    case Token::Invalid: return error_peeked(msg::kExpectedValue);
    case Token::Array: return error_peeked(msg::invalid_type(found::kSequence, expected));
    case Token::Object: return error_peeked(msg::invalid_type(found::kMap, expected));
    case Token::Null: {
      ++pos_;
      // A malformed literal reports its own syntax error instead of the type mismatch.
      if (auto s = parse_literal("ull"); !s) return std::move(s).error();
      return error(msg::invalid_type(found::kNull, expected));
    }
    case Token::True:
    case Token::False: {
      bool value = text_[pos_] == 't';
      ++pos_;
      if (auto s = parse_literal(value ? "rue" : "alse"); !s) return std::move(s).error();
      return error(msg::invalid_type(found::boolean(value), expected));
    }
    case Token::String: {
      std::string s;
      if (auto st = parse_string(s); !st) return std::move(st).error();
      return error(msg::invalid_type(found::string(s), expected));
    }
    case Token::Number: {
      Number n;
      if (auto st = parse_number(n); !st) return std::move(st).error();
      return error(msg::invalid_type(describe(n), expected));
    }
  }
  return error(msg::kExpectedValue);
}

ReadStatus Reader::read_string(std::string& out, std::string_view expected) {
  if (peek_token() != Token::String) return invalid_type_here(expected);
  // Cleared only after the type check, so a mismatch leaves out as it was.
  out.clear();
  return parse_string(out);
}

ReadStatus Reader::read_bool(bool& out, std::string_view expected) {
  Token t = peek_token();
  if (t != Token::True && t != Token::False) return invalid_type_here(expected);
  // The first letter picks the literal; parse_literal then requires the rest.
  out = t == Token::True;
  ++pos_;
  return parse_literal(out ? "rue" : "alse");
}

ReadStatus Reader::read_null(std::string_view expected) {
  if (peek_token() != Token::Null) return invalid_type_here(expected);
  ++pos_;
  return parse_literal("ull");
}

ReadStatus Reader::take_null(bool& was_null) {
  was_null = false;
  // Anything else, including end of input, is left for the caller's next read.
  if (peek_token() != Token::Null) return {};
  ++pos_;
  BRV_TRY_STATUS(parse_literal("ull"));
  was_null = true;
  return {};
}

ReadStatus Reader::read_number(Number& out, std::string_view expected) {
  if (peek_token() != Token::Number) return invalid_type_here(expected);
  return parse_number(out);
}

ReadStatus Reader::read_unsigned(std::uint64_t& out, std::uint64_t max, std::string_view expected) {
  Number n;
  BRV_TRY_STATUS(read_number(n, expected));
  switch (n.kind) {
    case Number::Kind::U64:
      // A value above max fails as an invalid value: 300 with max 255, for example.
      if (n.u > max) return error(msg::invalid_value(describe(n), expected));
      out = n.u;
      return {};
    // Every I64 is negative, since parse_number gives non-negative integers U64.
    case Number::Kind::I64: return error(msg::invalid_value(describe(n), expected));
    case Number::Kind::F64: break;
  }
  // Floats fail as invalid types even when whole, so 1.0 is not taken as an integer.
  return error(msg::invalid_type(describe(n), expected));
}

ReadStatus Reader::read_i64(std::int64_t& out, std::string_view expected) {
  Number n;
  BRV_TRY_STATUS(read_number(n, expected));
  switch (n.kind) {
    case Number::Kind::U64:
      // From 2^63 up the value does not fit int64 and fails as an invalid value.
      if (n.u > static_cast<std::uint64_t>(INT64_MAX)) return error(msg::invalid_value(describe(n), expected));
      out = static_cast<std::int64_t>(n.u);
      return {};
    case Number::Kind::I64: out = n.i; return {};
    case Number::Kind::F64: break;
  }
  return error(msg::invalid_type(describe(n), expected));
}

ReadStatus Reader::read_f64(double& out, std::string_view expected) {
  Number n;
  BRV_TRY_STATUS(read_number(n, expected));
  switch (n.kind) {
    // Integers beyond 2^53 become the nearest representable double.
    case Number::Kind::U64: out = static_cast<double>(n.u); break;
    case Number::Kind::I64: out = static_cast<double>(n.i); break;
    case Number::Kind::F64: out = n.f; break;
  }
  return {};
}

// Checks the JSON number grammar by hand, then converts the scanned span with from_chars. An
// integer with no fraction or exponent becomes U64 or I64 when it fits. One that fits neither,
// such as 18446744073709551616, falls through to the double conversion.
ReadStatus Reader::parse_number(Number& out) {
  const std::size_t start = pos_;
  const std::size_t size = text_.size();
  // at() yields -1 past the end, so the grammar checks below need no separate bounds tests.
  auto at = [&](std::size_t i) -> int { return i < size ? static_cast<unsigned char>(text_[i]) : -1; };
  bool negative = false;
  if (at(pos_) == '-') {
    negative = true;
    ++pos_;
  }
  std::size_t int_digits = 0;
  if (at(pos_) == '0') {
    ++pos_;
    int_digits = 1;
    // A leading zero may not be followed by a digit: "01" fails at the 1.
    if (is_digit(at(pos_))) return error_peeked(msg::kInvalidNumber);
  } else if (is_digit(at(pos_))) {
    while (is_digit(at(pos_))) {
      ++pos_;
      ++int_digits;
    }
  } else {
    // A lone '-' at the end of input is EOF; "-x" is an invalid number.
    if (pos_ == size) return eof(msg::kEofValue);
    return error_peeked(msg::kInvalidNumber);
  }
  bool is_float = false;
  long exponent = 0;
  if (at(pos_) == '.') {
    ++pos_;
    is_float = true;
    if (!is_digit(at(pos_))) return pos_ == size ? eof(msg::kEofValue) : error_peeked(msg::kInvalidNumber);
    while (is_digit(at(pos_))) ++pos_;
  }
  if (at(pos_) == 'e' || at(pos_) == 'E') {
    ++pos_;
    is_float = true;
    bool exp_negative = false;
    if (at(pos_) == '+' || at(pos_) == '-') {
      exp_negative = at(pos_) == '-';
      ++pos_;
    }
    if (!is_digit(at(pos_))) return pos_ == size ? eof(msg::kEofValue) : error_peeked(msg::kInvalidNumber);
    while (is_digit(at(pos_))) {
      // The exponent stops accumulating once it reaches 100000, so a long run of digits cannot
      // overflow it. It serves only the range test below.
      if (exponent < 100000) exponent = exponent * 10 + (at(pos_) - '0');
      ++pos_;
    }
    if (exp_negative) exponent = -exponent;
  }
  const char* first = text_.data() + start;
  const char* last = text_.data() + pos_;
  if (!is_float) {
    if (!negative) {
      std::uint64_t u = 0;
      auto r = std::from_chars(first, last, u);
      // r.ptr == last rejects a partial parse; for a negative integer the minus sign is part of
      // the span.
      if (r.ec == std::errc() && r.ptr == last) {
        out.kind = Number::Kind::U64;
        out.u = u;
        return {};
      }
    } else {
      std::int64_t i = 0;
      auto r = std::from_chars(first, last, i);
      if (r.ec == std::errc() && r.ptr == last) {
        out.kind = Number::Kind::I64;
        out.i = i;
        return {};
      }
    }
  }
  double d = 0;
  auto r = std::from_chars(first, last, d);
  // from_chars reports out_of_range for values too large and too small alike; integer digits plus
  // exponent tell them apart. 1e400 gives 1 + 400, above 1, an error, while 1e-400 gives 1 - 400
  // and reads as a zero carrying the sign.
  if (r.ec == std::errc::result_out_of_range) {
    // Too large is an error; too small reads as zero.
    if (static_cast<long>(int_digits) + exponent > 1) return error(msg::kNumberOutOfRange);
    d = negative ? -0.0 : 0.0;
  } else if (r.ec != std::errc() || !std::isfinite(d)) {
    return error(msg::kNumberOutOfRange);
  }
  out.kind = Number::Kind::F64;
  out.f = d;
  return {};
}

ReadStatus Reader::parse_hex4(std::uint32_t& out) {
  out = 0;
  for (int i = 0; i < 4; ++i) {
    if (pos_ == text_.size()) return eof(msg::kEofString);
    char c = text_[pos_];
    std::uint32_t v;
    if (c >= '0' && c <= '9') {
      v = static_cast<std::uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      v = static_cast<std::uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      v = static_cast<std::uint32_t>(c - 'A' + 10);
    } else {
      return error_peeked(msg::kInvalidEscape);
    }
    ++pos_;
    out = out * 16 + v;
  }
  return {};
}

// Checks the UTF-8 sequence that starts at pos_ (a byte >= 0x80) and steps
// over it.
ReadStatus Reader::check_utf8() {
  // The rest of the text is passed so a sequence cut off by the end (Truncated, reported as EOF)
  // is told apart from a malformed one.
  const text::Utf8Sequence sequence = text::decode_utf8(text_.substr(pos_));
  switch (sequence.status) {
    case text::Utf8Status::Ok:
      pos_ += sequence.length;
      return {};
    case text::Utf8Status::Truncated:
      return eof(msg::kEofString);
    case text::Utf8Status::Invalid:
      break;
  }
  // A zero length puts the error on the first byte; otherwise the column is counted length bytes
  // further on.
  if (sequence.length == 0) return error_peeked(msg::kInvalidUnicode);
  return error_at(pos_ + sequence.length + 1, msg::kInvalidUnicode);
}

namespace {

// Where a string's text goes when only its validity matters (and whether
// it held an escape).
struct DiscardedText {
  // Set only by escapes: operator+= and the matching append_code_point are reached only from
  // escape handling, while plain runs go through append.
  bool escaped = false;
  void append(const char*, std::size_t) {}
  DiscardedText& operator+=(char) {
    escaped = true;
    return *this;
  }
};
void append_code_point(std::string& out, char32_t code_point) { text::append_utf8(out, code_point); }
void append_code_point(DiscardedText& out, char32_t) { out.escaped = true; }

}  // namespace

ReadStatus Reader::parse_string(std::string& out) { return parse_string_to(out); }

ReadStatus Reader::skip_string(bool& escaped) {
  DiscardedText discarded;
  BRV_TRY_STATUS(parse_string_to(discarded));
  escaped = discarded.escaped;
  return {};
}

ReadStatus Reader::read_string_span(std::size_t& begin, std::size_t& end, std::string_view expected,
                                    bool* escaped) {
  if (peek_token() != Token::String) return invalid_type_here(expected);
  // begin skips the opening quote; end is taken after the closing quote is consumed and lands on
  // that quote, so [begin, end) is the raw content.
  begin = pos_ + 1;
  DiscardedText discarded;
  BRV_TRY_STATUS(parse_string_to(discarded));
  end = pos_ - 1;
  if (escaped != nullptr) *escaped = discarded.escaped;
  return {};
}

template <class Out>
ReadStatus Reader::parse_string_to(Out& out) {
  // Called with pos_ on the opening quote. Plain runs are appended whole and escapes one decoded
  // character at a time, so out receives the text in order.
  ++pos_;  // opening quote
  const std::size_t size = text_.size();
  for (;;) {
    std::size_t run = pos_;
    while (pos_ < size) {
      // Eight plain bytes at a time: none is '"', '\\', a control or (for
      // byte input) non-ASCII.
      pos_ += plain_string_bytes(text_.data() + pos_, size - pos_, input_ == Input::Bytes);
      if (pos_ == size) break;
      unsigned char c = static_cast<unsigned char>(text_[pos_]);
      if (c == '"' || c == '\\' || c < 0x20) break;
      // Only byte input has its multi-byte sequences checked; text input steps over non-ASCII
      // bytes one at a time.
      if (c >= 0x80 && input_ == Input::Bytes) {
        BRV_TRY_STATUS(check_utf8());  // the sequence stays in the run
        continue;
      }
      ++pos_;
    }
    out.append(text_.data() + run, pos_ - run);
    if (pos_ == size) return eof(msg::kEofString);
    char c = text_[pos_];
    if (c == '"') {
      ++pos_;
      return {};
    }
    // Only a raw byte below 0x20 stops a run here, and JSON strings may not hold one.
    if (c != '\\') return error_peeked(msg::kControlCharacter);
    ++pos_;
    if (pos_ == size) return eof(msg::kEofString);
    char e = text_[pos_++];
    switch (e) {
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case '/': out += '/'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': {
        std::uint32_t cp;
        BRV_TRY_STATUS(parse_hex4(cp));
        // A low surrogate cannot start a pair.
        if (cp >= 0xDC00 && cp <= 0xDFFF) return error(msg::kInvalidUnicode);
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          // Fewer than two bytes remain. Nothing left, or a final backslash, may be a cut text and
          // is reported as EOF; any other byte means a lone surrogate.
          if (pos_ + 1 >= size) {
            if (pos_ == size || text_[pos_] == '\\') return eof(msg::kEofString);
            return error_peeked(msg::kLoneSurrogate);
          }
          if (text_[pos_] != '\\' || text_[pos_ + 1] != 'u') return error_at(pos_ + 1, msg::kLoneSurrogate);
          pos_ += 2;
          std::uint32_t low;
          BRV_TRY_STATUS(parse_hex4(low));
          if (low < 0xDC00 || low > 0xDFFF) return error(msg::kLoneSurrogate);
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        append_code_point(out, cp);
        break;
      }
      default: return error(msg::kInvalidEscape);
    }
  }
}

ReadStatus Reader::open(char kind, bool limited) {
  // The check runs before the push, so with kMaxDepth 127 the 128th open container fails.
  // skip_value may pass limited as false to go deeper.
  if (limited && open_.size() >= kMaxDepth) return error_peeked(msg::kRecursionLimit);
  ++pos_;
  open_.push_back(kind);
  // Tells the next separator step that no comma is due.
  first_ = true;
  return {};
}

ReadStatus Reader::begin_object(std::string_view expected) {
  if (peek_token() != Token::Object) return invalid_type_here(expected);
  return open('{');
}

ReadStatus Reader::begin_array(std::string_view expected) {
  if (peek_token() != Token::Array) return invalid_type_here(expected);
  return open('[');
}

// first_ is one flag, not one per container. That works because a nested container always ends
// with a next_key or next_element call that clears it, and by then the outer one has had an entry.
// {} closes at once, while {"a":1,} fails with trailing comma.
ReadStatus Reader::before_key(bool& has) {
  const bool first = first_;
  first_ = false;
  has = false;
  int c = peek_byte();
  if (first) {
    if (c == -1) return eof(msg::kEofObject);
    if (c == '}') {
      ++pos_;
      close();
      return {};
    }
    if (c != '"') return error_peeked(msg::kKeyMustBeString);
  } else {
    if (c == -1) return eof(msg::kEofObject);
    if (c == '}') {
      ++pos_;
      close();
      return {};
    }
    if (c != ',') return error_peeked(msg::kExpectedCommaOrBrace);
    ++pos_;
    c = peek_byte();
    if (c == -1) return eof(msg::kEofValue);
    if (c == '}') return error_peeked(msg::kTrailingComma);
    if (c != '"') return error_peeked(msg::kKeyMustBeString);
  }
  has = true;
  return {};
}

ReadStatus Reader::after_key() {
  // Recorded before whitespace is skipped, so error_after_key points just past the key's closing
  // quote.
  key_end_ = pos_;
  const int c = peek_byte();
  if (c == -1) return eof(msg::kEofObject);
  if (c != ':') return error_peeked(msg::kExpectedColon);
  ++pos_;
  return {};
}

ReadStatus Reader::next_key(bool& has, std::string& key) {
  BRV_TRY_STATUS(before_key(has));
  if (!has) return {};
  key.clear();
  BRV_TRY_STATUS(parse_string(key));
  return after_key();
}

ReadStatus Reader::next_key_span(bool& has, std::size_t& begin, std::size_t& end, bool* escaped) {
  BRV_TRY_STATUS(before_key(has));
  if (!has) return {};
  // Same span rule as read_string_span: [begin, end) is the raw key between its quotes.
  begin = pos_ + 1;
  DiscardedText discarded;
  BRV_TRY_STATUS(parse_string_to(discarded));
  end = pos_ - 1;
  if (escaped != nullptr) *escaped = discarded.escaped;
  return after_key();
}

ReadStatus Reader::next_element(bool& has) {
  const bool first = first_;
  first_ = false;
  int c = peek_byte();
  // End of input is reported as an unfinished list whether or not a comma was due.
  if (c == -1) return eof(msg::kEofList);
  if (c == ']') {
    ++pos_;
    close();
    has = false;
    return {};
  }
  if (!first) {
    if (c != ',') return error_peeked(msg::kExpectedCommaOrBracket);
    ++pos_;
    c = peek_byte();
    if (c == ']') return error_peeked(msg::kTrailingComma);
    // The end of the input after a comma is reported by the element reader.
  }
  has = true;
  return {};
}

// For a fixed number of elements already read: a comma here means extra elements and fails as
// trailing characters.
ReadStatus Reader::end_array_exact() {
  first_ = false;
  int c = peek_byte();
  if (c == -1) return eof(msg::kEofList);
  if (c != ']') return error_peeked(msg::kTrailingCharacters);
  ++pos_;
  close();
  return {};
}

ReadStatus Reader::expect_colon() {
  // Clears first_ because the single key was read with read_string, not next_key.
  first_ = false;
  int c = peek_byte();
  if (c == -1) return eof(msg::kEofObject);
  if (c != ':') return error_peeked(msg::kExpectedColon);
  ++pos_;
  return {};
}

ReadStatus Reader::end_single_entry_object() {
  int c = peek_byte();
  if (c == -1) return eof(msg::kEofObject);
  // Anything but the closing brace, a comma for a second entry included, fails here.
  if (c != '}') return error_peeked(msg::kExpectedValue);
  ++pos_;
  close();
  return {};
}

// Avoids recursion: opened containers go on open_, and the loop returns once the stack is back at
// its size on entry (base). A caller inside an open container thus keeps its own level. Keys are
// read into scratch only to be dropped.
ReadStatus Reader::skip_value(SkipDepth depth) {
  const std::size_t base = open_.size();
  const bool limited = depth == SkipDepth::Limited;
  std::string scratch;
  for (;;) {
    // A value is due here.
    switch (peek_token()) {
      // Unlimited skips pass limited as false, so deep containers are still tracked on open_ but
      // never fail at kMaxDepth.
      case Token::Object: BRV_TRY_STATUS(open('{', limited)); break;
      case Token::Array: BRV_TRY_STATUS(open('[', limited)); break;
      case Token::String: {
        DiscardedText discarded;
        BRV_TRY_STATUS(parse_string_to(discarded));
        break;
      }
      case Token::Number: {
        Number n;
        BRV_TRY_STATUS(parse_number(n));
        break;
      }
      case Token::Null: ++pos_; BRV_TRY_STATUS(parse_literal("ull")); break;
      case Token::True: ++pos_; BRV_TRY_STATUS(parse_literal("rue")); break;
      case Token::False: ++pos_; BRV_TRY_STATUS(parse_literal("alse")); break;
      case Token::End: return eof(msg::kEofValue);
      case Token::Invalid: return error_peeked(msg::kExpectedValue);
    }
    // Move on to the next value due, closing finished containers.
    for (;;) {
      // A scalar at the entry level, or a container that has closed back down to it, ends the
      // skip.
      if (open_.size() == base) return {};
      bool has = false;
      if (open_.back() == '{') {
        BRV_TRY_STATUS(next_key(has, scratch));
      } else {
        BRV_TRY_STATUS(next_element(has));
      }
      // has false means the innermost container just closed; loop again to step the one around it.
      if (has) break;
    }
  }
}

ReadStatus Reader::finish() {
  // Only whitespace may follow the value; the error points at the first extra byte.
  if (peek_byte() != -1) return error_peeked(msg::kTrailingCharacters);
  return {};
}

}  // namespace brv::json
