/*
 * Drives PushChecker's byte-level state machine: feed hands each piece to step, which dispatches
 * on state_ to begin_value, in_string, in_number, hex_digit and the punctuation cases; each
 * returns the index of the next byte to read. Anything a token needs across a cut (the
 * open-container stack, a number's text, a cut UTF-8 sequence, the literal letters still due, hex
 * digits so far, the raw bytes of a top-level key) lives in members, so a piece may end at any
 * byte. Member offsets are consumed_ plus an index in the piece, so consumed_ grows only after a
 * whole piece is stepped. finish settles a top-level number left open, because no following byte
 * ended it.
 */
#include "json/push_checker.h"

#include <algorithm>

#include "json/reader.h"
#include "json/string_scan.h"
#include "json/string_unescape.h"
#include "text/utf8.h"

namespace brv::json {
namespace {

bool push_checker_white(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool push_checker_digit(char c) { return c >= '0' && c <= '9'; }

int push_checker_hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The four hex digits at `p` as a number, or -1 when one is no hex digit.
std::int32_t push_checker_hex4(const char* p) {
  // Digits are shifted in four bits at a time: "00e9" gives 0xE9.
  std::int32_t value = 0;
  for (int k = 0; k < 4; ++k) {
    const int digit = push_checker_hex(p[k]);
    if (digit < 0) return -1;
    value = value << 4 | digit;
  }
  return value;
}

// The length of the valid escape at the start of `p` (whose first byte is
// the backslash) when all of it lies within the `size` bytes; 0 when the
// end cuts it or when it is invalid: the escape is then taken byte by byte
// by the states, which wait for the next piece or refuse the text where
// the reader does.
std::size_t push_checker_whole_escape(const char* p, std::size_t size) {
  // With fewer than two bytes, the letter after the backslash is still in the next piece.
  if (size < 2) return 0;
  switch (p[1]) {
    case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't': return 2;
    case 'u': break;
    default: return 0;
  }
  if (size < 6) return 0;
  const std::int32_t unit = push_checker_hex4(p + 2);
  // A bad digit or a low surrogate alone gives 0, so hex_digit meets it byte by byte and refuses
  // it there.
  if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF)) return 0;
  if (unit < 0xD800 || unit > 0xDBFF) return 6;
  // A high surrogate: its low half must follow at once.
  if (size < 12 || p[6] != '\\' || p[7] != 'u') return 0;
  const std::int32_t low = push_checker_hex4(p + 8);
  return low >= 0xDC00 && low <= 0xDFFF ? 12 : 0;
}

}  // namespace

PushChecker::PushChecker(std::string_view member) : name_(member) {}

bool PushChecker::feed(std::string_view piece) {
  const char* p = piece.data();
  const std::size_t n = piece.size();
  std::size_t i = 0;
  while (i < n && state_ != State::Failed) i = step(p, i, n);
  if (state_ == State::Failed) return false;
  // A top-level key still open at the end of the piece: its bytes from key_from_ to the end are
  // kept now, because the piece is not held, and its bytes in the next piece start at index 0.
  if (capturing_key_) {
    keep_key_bytes(p, key_from_, n);
    key_from_ = 0;
  }
  consumed_ += n;
  return true;
}

bool PushChecker::finish() {
  // A number is ended only by a byte after it, so a top-level number at the end of the text is
  // closed here; one ending in a sign, a point or an 'e' is not whole and the text is refused.
  if (state_ == State::Number && open_.empty()) {
    const bool whole = number_part_ == NumberPart::Zero || number_part_ == NumberPart::Integer ||
                       number_part_ == NumberPart::Fraction || number_part_ == NumberPart::Exponent;
    if (whole && number_in_range()) value_done();
  }
  // Only the Done state, reached when the outermost value closed, accepts the text.
  if (state_ == State::Done) return true;
  state_ = State::Failed;
  return false;
}

std::size_t PushChecker::step(const char* p, std::size_t i, std::size_t n) {
  const char c = p[i];
  switch (state_) {
    case State::Value: return begin_value(p, i);
    case State::ArrayFirst:
      // White space also goes to begin_value, which skips it without leaving ArrayFirst, so "[ ]"
      // still closes.
      if (c != ']') return begin_value(p, i);
      open_.pop_back();
      value_done();
      return i + 1;
    case State::ObjectFirst:
    case State::Key:
      if (push_checker_white(c)) return i + 1;
      if (c == '"') {
        begin_string(i, true);
        return i + 1;
      }
      if (c != '}' || state_ == State::Key) return fail();  // after a comma, a closing brace is a trailing comma
      open_.pop_back();
      value_done();
      return i + 1;
    case State::Colon:
      if (push_checker_white(c)) return i + 1;
      if (c != ':') return fail();
      state_ = State::Value;
      return i + 1;
    case State::AfterValue:
      if (push_checker_white(c)) return i + 1;
      if (c == ',') {
        // After a comma an object needs a key and an array needs a value.
        state_ = open_.back() == '{' ? State::Key : State::Value;
        return i + 1;
      }
      // The closing byte must match the innermost container: "[1}" is refused here.
      if (c != (open_.back() == '{' ? '}' : ']')) return fail();
      open_.pop_back();
      value_done();
      return i + 1;
    case State::Done:
      if (push_checker_white(c)) return i + 1;
      return fail();
    case State::String: return in_string(p, i, n);
    case State::Escape:
      switch (c) {
        case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't':
          state_ = State::String;
          return i + 1;
        case 'u':
          state_ = State::Hex;
          pair_low_ = false;
          hex_count_ = 0;
          hex_value_ = 0;
          return i + 1;
        default: return fail();
      }
    // When hex_digit fails, the Failed state ends feed's loop whatever index is returned.
    case State::Hex: hex_digit(c); return i + 1;
    case State::PairBackslash:
      if (c != '\\') return fail();
      state_ = State::PairU;
      return i + 1;
    case State::PairU:
      if (c != 'u') return fail();
      state_ = State::Hex;
      pair_low_ = true;
      hex_count_ = 0;
      hex_value_ = 0;
      return i + 1;
    // Cut bytes gather in utf8_ until decode_utf8 reports Ok or Invalid; while it reports
    // Truncated the sequence may run on into further pieces.
    case State::Utf8: {
      utf8_ += c;
      const text::Utf8Sequence sequence = text::decode_utf8(utf8_);
      if (sequence.status == text::Utf8Status::Invalid) return fail();
      if (sequence.status == text::Utf8Status::Ok) state_ = State::String;
      return i + 1;
    }
    case State::Number: return in_number(c, i);
    case State::Literal:
      // literal_ views a string literal, so it stays valid from one piece to the next.
      if (c != literal_.front()) return fail();
      literal_.remove_prefix(1);
      if (literal_.empty()) value_done();
      return i + 1;
    case State::Failed: break;
  }
  return fail();
}

std::size_t PushChecker::begin_value(const char* p, std::size_t i) {
  const char c = p[i];
  if (push_checker_white(c)) return i + 1;
  // The watched flag is dropped at the value's first byte that is not white space, so every
  // occurrence of the name is counted; begin and end keep an earlier string's offsets, so `string`
  // tells whether they belong to the last occurrence.
  const bool watched = watched_value_due_;
  watched_value_due_ = false;
  if (watched) {
    ++member_.count;
    member_.string = c == '"';
  }
  switch (c) {
    case '{':
      // Only the outermost container can set top_level_object_.
      if (open_.empty()) top_level_object_ = true;
      open_.push_back('{');
      state_ = State::ObjectFirst;
      return i + 1;
    case '[':
      open_.push_back('[');
      state_ = State::ArrayFirst;
      return i + 1;
    case '"':
      watched_string_ = watched;
      // begin is the offset of the byte just past the opening quote.
      if (watched) member_.begin = at(i + 1);
      begin_string(i, false);
      return i + 1;
    // The first letter has been matched; the Literal state checks the rest one byte at a time.
    case 'n': literal_ = "ull"; break;
    case 't': literal_ = "rue"; break;
    case 'f': literal_ = "alse"; break;
    default:
      if (c != '-' && !push_checker_digit(c)) return fail();
      // The number's text starts here; '-' leads to Sign, '0' to Zero and any other digit to
      // Integer.
      number_.assign(1, c);
      number_part_ = c == '-' ? NumberPart::Sign : c == '0' ? NumberPart::Zero : NumberPart::Integer;
      state_ = State::Number;
      return i + 1;
  }
  state_ = State::Literal;
  return i + 1;
}

std::size_t PushChecker::in_string(const char* p, std::size_t i, std::size_t n) {
  for (;;) {
    i += plain_string_bytes(p + i, n - i, true);
    if (i == n) return n;
    const unsigned char c = static_cast<unsigned char>(p[i]);
    if (c == '"') {
      end_string(p, i);
      return i + 1;
    }
    if (c == '\\') {
      // A whole escape within the piece is stepped over here, without a
      // trip through the states for each of its bytes.
      if (const std::size_t used = push_checker_whole_escape(p + i, n - i); used > 0) {
        i += used;
        continue;
      }
      // A cut or invalid escape is left to the Escape, Hex and Pair states, which read one byte at
      // a time.
      state_ = State::Escape;
      return i + 1;
    }
    // A control byte below 0x20 must be escaped inside a string.
    if (c < 0x20) return fail();
    const text::Utf8Sequence sequence = text::decode_utf8(std::string_view(p + i, n - i));
    switch (sequence.status) {
      case text::Utf8Status::Ok: i += sequence.length; continue;
      case text::Utf8Status::Invalid: return fail();
      case text::Utf8Status::Truncated: break;
    }
    // The piece ends inside the sequence: the rest of it comes with the next.
    utf8_.assign(p + i, n - i);
    state_ = State::Utf8;
    return n;
  }
}

// Trace "-0.5e+3,": '-' Sign, '0' Zero, '.' Point, '5' Fraction, 'e' E, '+' ExponentSign, '3'
// Exponent; ',' is no digit, so the number ends and "-0.5e+3" is checked by number_in_range.
std::size_t PushChecker::in_number(char c, std::size_t i) {
  const bool digit = push_checker_digit(c);
  const bool exponent = c == 'e' || c == 'E';
  bool ended = false;
  switch (number_part_) {
    case NumberPart::Sign:
      if (!digit) return fail();
      number_part_ = c == '0' ? NumberPart::Zero : NumberPart::Integer;
      break;
    case NumberPart::Zero:
      if (digit) return fail();  // no leading zeros
      [[fallthrough]];
    case NumberPart::Integer:
      if (c == '.') number_part_ = NumberPart::Point;
      else if (exponent) number_part_ = NumberPart::E;
      else ended = !digit;
      break;
    case NumberPart::Point:
      if (!digit) return fail();
      number_part_ = NumberPart::Fraction;
      break;
    case NumberPart::Fraction:
      if (exponent) number_part_ = NumberPart::E;
      else ended = !digit;
      break;
    case NumberPart::E:
      if (c == '+' || c == '-') number_part_ = NumberPart::ExponentSign;
      else if (digit) number_part_ = NumberPart::Exponent;
      else return fail();
      break;
    case NumberPart::ExponentSign:
      if (!digit) return fail();
      number_part_ = NumberPart::Exponent;
      break;
    case NumberPart::Exponent: ended = !digit; break;
  }
  if (!ended) {
    number_ += c;
    return i + 1;
  }
  // The byte after the number is read again in the state after a value.
  if (!number_in_range()) return fail();
  value_done();
  // Returning i rather than i + 1 makes the byte that ended the number be read again in AfterValue
  // or Done.
  return i;
}

void PushChecker::begin_string(std::size_t i, bool key) {
  key_ = key;
  state_ = State::String;
  // Only keys directly inside the top-level object are kept, and only when a member name is
  // watched.
  if (key && open_.size() == 1 && !name_.empty()) {
    capturing_key_ = true;
    key_from_ = i + 1;
    key_text_.clear();
  }
}

void PushChecker::end_string(const char* p, std::size_t i) {
  if (key_) {
    if (capturing_key_) {
      keep_key_bytes(p, key_from_, i);
      capturing_key_ = false;
      // The raw key is decoded in place and compared with name_; one cut short by keep_key_bytes
      // is longer than key_limit, so the size test refuses it before decoding.
      watched_value_due_ = key_text_.size() <= key_limit() &&
                           std::string_view(key_text_.data(), unescape_in_place(key_text_.data(), key_text_.size())) ==
                               name_;
    }
    state_ = State::Colon;
    return;
  }
  if (watched_string_) {
    member_.end = at(i);
    watched_string_ = false;
  }
  value_done();
}

void PushChecker::keep_key_bytes(const char* p, std::size_t from, std::size_t to) {
  // A key longer than this in raw text cannot be the name: six bytes of
  // escape ("\u006c") are the longest a byte of the name can take.
  const std::size_t room = key_limit() + 1 - std::min(key_text_.size(), key_limit() + 1);
  key_text_.append(p + from, std::min(to - from, room));
}

void PushChecker::hex_digit(char c) {
  const int digit = push_checker_hex(c);
  if (digit < 0) {
    fail();
    return;
  }
  // hex_value_ and hex_count_ persist across pieces, so the four digits may be cut anywhere.
  hex_value_ = hex_value_ * 16 + static_cast<std::uint32_t>(digit);
  if (++hex_count_ < 4) return;
  const bool low = hex_value_ >= 0xDC00 && hex_value_ <= 0xDFFF;
  if (pair_low_) {
    if (!low) fail();
    else state_ = State::String;
    return;
  }
  if (low) fail();  // a low half alone
  else if (hex_value_ >= 0xD800 && hex_value_ <= 0xDBFF) state_ = State::PairBackslash;
  else state_ = State::String;
}

bool PushChecker::number_in_range() const {
  // The reader's own number rules, over the number's whole text.
  Reader reader(number_, Input::Text);
  Number number;
  return static_cast<bool>(reader.read_number(number, "a number"));
}

// A closed value ends the text at the top level and is followed by ',' or a closing bracket inside
// a container.
void PushChecker::value_done() { state_ = open_.empty() ? State::Done : State::AfterValue; }

// The returned 0 becomes step's next index; feed stops on the Failed state, and later calls to
// feed return false at once.
std::size_t PushChecker::fail() {
  state_ = State::Failed;
  return 0;
}

}  // namespace brv::json
