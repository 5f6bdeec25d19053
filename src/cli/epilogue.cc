/*
 * Builds the styled sections shown after the options in long help. Each section starts with a
 * bold, underlined heading and adds one line per row or line, and join_sections places an empty
 * line between the sections.
 */
#include "cli/epilogue.h"

#include "output/style.h"

namespace brv::cli {

std::string heading(std::string_view text) {
  std::string out = output::style::kBoldUnderline;
  out += text;
  out += output::style::kReset;
  return out;
}

std::string env_section(std::string_view title, std::initializer_list<EnvRow> rows, std::size_t width) {
  std::string out = heading(title);
  for (const EnvRow& row : rows) {
    out += "\n  ";
    out += row.name;
    // A name as long as the width or longer gets no padding, and the description follows it
    // directly.
    if (row.name.size() < width) out.append(width - row.name.size(), ' ');
    out += row.description;
  }
  return out;
}

std::string text_section(std::string_view title, std::initializer_list<std::string_view> lines) {
  std::string out = heading(title);
  for (std::string_view line : lines) {
    out += '\n';
    if (!line.empty()) {
      out += "  ";
      out += line;
    }
  }
  return out;
}

std::string join_sections(std::initializer_list<std::string_view> sections) {
  std::string out;
  for (std::string_view section : sections) {
    // The separator is added only once out holds text, so a leading empty section adds no blank
    // line.
    if (!out.empty()) out += "\n\n";
    out += section;
  }
  return out;
}

}  // namespace brv::cli
