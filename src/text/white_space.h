#pragma once

#include <cstddef>
#include <string_view>

// Unicode white space (the White_Space property), for trimming and splitting
// text. The property is a fixed list of 25 code points, kept here rather
// than asked of a Unicode library so that no such library is loaded to
// trim a command-line argument.
namespace brv::text {

// Whether `c` has the White_Space property: U+0009..U+000D, U+0020, U+0085,
// U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
bool is_white_space(char32_t c);

// The byte length of the white-space character `text` starts with, 0 when it
// starts with anything else (ill-formed UTF-8 included).
std::size_t leading_white_space_length(std::string_view text);

// The byte length of the white-space character `text` ends with, 0 when it
// ends with anything else (ill-formed UTF-8 included).
std::size_t trailing_white_space_length(std::string_view text);

// Whether `text` is empty or holds white space only (ill-formed UTF-8 is not
// white space).
bool is_blank(std::string_view text);

}  // namespace brv::text
