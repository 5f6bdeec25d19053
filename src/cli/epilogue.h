#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace brv::cli {

// Texts shown after the options in long help. Sections are joined by one
// empty line; no line feed follows the last line.

// The heading line: ESC "[1;4m", the text, ESC "[0m".
std::string heading(std::string_view text);

struct EnvRow {
  std::string_view name;
  std::string_view description;
};

// The heading, then per row two spaces, the name left-aligned in a field of
// `width` characters (a longer name is not cut), then the description.
std::string env_section(std::string_view title, std::initializer_list<EnvRow> rows, std::size_t width);

// The heading, then each line after two spaces; an empty line stays empty.
std::string text_section(std::string_view title, std::initializer_list<std::string_view> lines);

// The sections separated by one empty line.
std::string join_sections(std::initializer_list<std::string_view> sections);

}  // namespace brv::cli
