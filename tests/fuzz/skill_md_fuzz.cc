// Runs the SKILL.md reader and writer over arbitrary text:
//  - a file text splits into its opening line, frontmatter and the rest
//    without losing a byte, and its frontmatter reads or is refused (never
//    a crash, an exception or a runaway recursion);
//  - a skill written out reads back as the same name, description and page
//    ID, and its body as the body without trailing line feeds, plus one.
//
// Input: a SKILL.md text, then a NUL byte, then a skill to write as
// "name\x01description\x01page ID\x01body" (a missing page ID piece is no
// page ID).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "commands/skills/skill_md.h"

namespace {

namespace skills = brv::commands::skills;

[[noreturn]] void fail(const char* what, std::string_view text) {
  std::fprintf(stderr, "%s: %.*s\n", what, static_cast<int>(text.size()), text.data());
  std::abort();
}

// The next piece of `rest` up to a \x01 byte, none when `rest` is used up.
std::optional<std::string> next_piece(std::string_view& rest, bool last) {
  if (rest.data() == nullptr) return std::nullopt;
  const std::size_t split = last ? std::string_view::npos : rest.find('\x01');
  std::string piece(rest.substr(0, split));
  rest = split == std::string_view::npos ? std::string_view() : rest.substr(split + 1);
  return piece;
}

void check_file_text(std::string_view text) {
  auto parts = skills::split_skill_md(text);
  if (!parts) return;
  const std::string joined =
      std::string(parts->opening) + std::string(parts->frontmatter) + std::string(parts->closing_and_rest);
  if (joined != text) fail("the parts do not make up the file", text);
  if (parts->body.size() > parts->closing_and_rest.size()) fail("the body is longer than the rest", text);
  (void)skills::parse_frontmatter(parts->frontmatter);
}

void check_round_trip(std::string_view fields) {
  std::string_view rest = fields;
  skills::SkillDocument skill;
  skill.name = next_piece(rest, false).value_or("");
  skill.description = next_piece(rest, false).value_or("");
  skill.brivel_page_id = next_piece(rest, false);
  skill.body = next_piece(rest, true).value_or("");

  auto text = skills::render_skill_md(skill);
  if (!text) return;
  auto parts = skills::split_skill_md(*text);
  if (!parts) fail("a written SKILL.md does not split", *text);
  auto front = skills::parse_frontmatter(parts->frontmatter);
  if (!front) fail("a written frontmatter does not read", *text);
  if (front->name.value_or("") != skill.name || front->description.value_or("") != skill.description ||
      front->brivel_page_id != skill.brivel_page_id) {
    fail("a written frontmatter reads back other fields", *text);
  }
  std::string_view body = skill.body;
  while (!body.empty() && body.back() == '\n') body.remove_suffix(1);
  const std::string expected_body = body.empty() ? std::string() : std::string(body) + "\n";
  if (parts->body != expected_body) fail("a written body reads back changed", *text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = input.find('\0');
  check_file_text(input.substr(0, nul));
  if (nul != std::string_view::npos) check_round_trip(input.substr(nul + 1));
  return 0;
}
