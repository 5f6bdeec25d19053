#pragma once

// Checking a JSON text that arrives in pieces, without holding it: a body
// read off the network is checked as it comes in and set aside, and only
// used once all of it has been found good.
//
//   json::PushChecker checker("logs");
//   while (...) checker.feed(piece);
//   if (checker.finish() && checker.top_level_object()) ... checker.member() ...

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brv::json {

// Checks one JSON text handed over in pieces cut anywhere, exactly as
// strictly as Reader over the whole text with Input::Bytes reading one
// value (skip_value with SkipDepth::Unlimited) and then finish(): the
// checker accepts a text if and only if that reading does. Only the state
// of the token at hand is kept (a number's text, a cut UTF-8 sequence, a
// key being compared) and one byte per open container.
//
// It also looks out for one member of a top-level object, the `member`
// named at construction (keys compared with their escapes decoded): how
// often it appears, and where the raw text of its string value stands.
class PushChecker {
public:
  explicit PushChecker(std::string_view member = {});

  // Checks the next piece of the text. False once the text has been
  // refused; later pieces are then ignored.
  bool feed(std::string_view piece);

  // The end of the text: whether the whole text was accepted.
  bool finish();

  // Whether the text's value is an object (known once its first byte came).
  bool top_level_object() const { return top_level_object_; }

  // The watched member of a top-level object, as far as the text has gone.
  struct Member {
    std::size_t count = 0;  // members of the top-level object with that name
    bool string = false;    // the last one's value is a string
    // The raw text of that string between its quotes (escapes not decoded:
    // json/string_unescape.h), as offsets into the whole text.
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
  };
  const Member& member() const { return member_; }

private:
  enum class State : std::uint8_t {
    Value,         // a value is due: at the start, after ':', after ',' in an array
    ArrayFirst,    // after '[': a value or ']'
    ObjectFirst,   // after '{': a key or '}'
    Key,           // after ',' in an object: a key
    Colon,         // after a key
    AfterValue,    // after a value in a container: ',' or its closing bracket
    Done,          // after the text's value: only white space
    String,        // inside a string or key
    Escape,        // after a backslash
    Hex,           // among the four digits of "\u"
    PairBackslash, // after a high surrogate: the backslash of its low half
    PairU,         // the 'u' of the low half
    Utf8,          // inside a multi-byte UTF-8 sequence cut by the end of a piece
    Number,        // inside a number
    Literal,       // inside null, true or false
    Failed,
  };
  // Where a number stands: after its sign, its leading zero, among its
  // integer digits, after its point, among its fraction digits, after its
  // 'e', after the exponent's sign, among the exponent's digits.
  enum class NumberPart : std::uint8_t { Sign, Zero, Integer, Point, Fraction, E, ExponentSign, Exponent };

  // Each step reads from p[i] (of a piece of n bytes) and returns the
  // index of the next byte to read.
  std::size_t step(const char* p, std::size_t i, std::size_t n);
  std::size_t begin_value(const char* p, std::size_t i);
  std::size_t in_string(const char* p, std::size_t i, std::size_t n);
  std::size_t in_number(char c, std::size_t i);
  void begin_string(std::size_t i, bool key);
  void end_string(const char* p, std::size_t i);
  void keep_key_bytes(const char* p, std::size_t from, std::size_t to);
  std::size_t key_limit() const { return 6 * name_.size(); }
  void hex_digit(char c);
  bool number_in_range() const;
  void value_done();
  std::size_t fail();
  std::uint64_t at(std::size_t i) const { return consumed_ + i; }

  State state_ = State::Value;
  std::vector<char> open_;  // '{' or '[' per open container
  std::uint64_t consumed_ = 0;  // bytes of the text before the current piece
  bool top_level_object_ = false;

  // The string at hand.
  bool key_ = false;
  bool pair_low_ = false;  // the four digits are a surrogate pair's low half
  int hex_count_ = 0;
  std::uint32_t hex_value_ = 0;
  std::string utf8_;   // the bytes of a cut UTF-8 sequence so far
  std::string number_;  // the number at hand
  NumberPart number_part_ = NumberPart::Sign;
  std::string_view literal_;  // the letters of the literal still due

  // The watched member.
  std::string name_;
  bool capturing_key_ = false;   // a top-level key is being kept to compare
  std::size_t key_from_ = 0;     // where the kept key's bytes begin in the piece
  std::string key_text_;         // the raw text of that key so far
  bool watched_value_due_ = false;  // the last top-level key was the watched name
  bool watched_string_ = false;     // the string at hand is the watched value
  Member member_;
};

}  // namespace brv::json
