#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// UTF-8 at the byte level: the one place that knows how characters are
// encoded. Strict reading (decode_utf8, is_valid_utf8, to_utf8_lossy) follows
// the well-formed byte ranges of the Unicode standard; the lenient helpers
// (char_count, lenient_char_length, the boundary helpers) only look at the bit
// patterns, so they give an answer for any bytes.
namespace brv::text {

// Whether `byte` is a continuation byte (10xxxxxx), one that starts no character.
constexpr bool is_continuation_byte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The sequence length the bit pattern of `lead` announces: 2, 3 or 4 for
// 110xxxxx, 1110xxxx, 11110xxx; 1 for any other byte (no range checks).
std::size_t announced_length(char lead);

// The bytes of the character at `text[i]` read leniently: the byte and as many
// of the continuation bytes it announces as follow it (at least 1).
std::size_t lenient_char_length(std::string_view text, std::size_t i);

enum class Utf8Status {
  Ok,         // a well-formed sequence: `code_point`, `length` bytes
  Invalid,    // the first `length` bytes begin a sequence the byte after them cannot continue (0: bad first byte)
  Truncated,  // all `length` bytes begin a well-formed sequence that the end of the input cuts short
};

struct Utf8Sequence {
  Utf8Status status = Utf8Status::Truncated;
  char32_t code_point = 0;  // set when Ok
  std::size_t length = 0;
};

// Strictly decodes the sequence at the start of `bytes`: no overlong forms, no
// surrogates, nothing above U+10FFFF. Empty `bytes` read as Truncated, length 0.
Utf8Sequence decode_utf8(std::string_view bytes);

// Appends the UTF-8 form of the Unicode scalar value `code_point` to `out`.
void append_utf8(std::string& out, char32_t code_point);

// Whether `bytes` are well-formed UTF-8: no overlong forms, no surrogates,
// nothing above U+10FFFF, no truncated sequence at the end.
bool is_valid_utf8(std::string_view bytes);

// The number of leading bytes of `bytes` below 0x80 (read a word at a time).
std::size_t ascii_prefix_length(std::string_view bytes);

// `bytes` as text: well-formed sequences are kept, and each ill-formed one (a
// bad byte, or the longest start of a sequence that breaks off) becomes U+FFFD.
std::string to_utf8_lossy(std::string_view bytes);

// The characters of `text`, counted leniently: every byte that is not a
// continuation byte starts one.
std::size_t char_count(std::string_view text);

// The last character boundary at or before byte `i` (at most text.size()):
// the first index from `i` down that is 0, the end, or no continuation byte.
std::size_t floor_char_boundary(std::string_view text, std::size_t i);

// Removes the last character of `text`: its trailing continuation bytes and the byte before them.
void pop_last_char(std::string& text);

// Whether `text` holds a C0 control, DEL, or a C1 control (U+0080..U+009F, encoded C2 80..C2 9F).
bool has_control_character(std::string_view text);

}  // namespace brv::text
