/*
 * Splits a leading YAML frontmatter block from page Markdown. split_frontmatter checks for an
 * opening "---" line, find_closing_line scans for the closing one, and read_frontmatter_root
 * parses the text between them with yaml-cpp. The parse sorts the root into refused, empty or
 * mapping and pulls out a string-typed title through frontmatter_string. Every refusal falls back
 * to the whole text with no title, so callers never see an error.
 */
#include "commands/pages/frontmatter.h"

#include <exception>

#include <yaml-cpp/yaml.h>

#include "yaml/yaml_first_document.h"
#include "yaml/yaml_scalars.h"

namespace brv::commands::pages {

namespace {

// The full tag of YAML's str type, which an explicit `!!str` resolves to.
constexpr std::string_view kStrTag = "tag:yaml.org,2002:str";

// Where the closing line starts and where the text after it begins.
struct ClosingLine {
  std::size_t start = 0;
  std::size_t end = 0;
};

// Line by line from the start of `rest`, with trailing CR and LF bytes removed, so "---\n",
// "---\r\n" and a final "---" with no line end all close the block. Example: for "a: 1\n---\nBody"
// it gives start 5 and end 9.
std::optional<ClosingLine> find_closing_line(std::string_view rest) {
  std::size_t pos = 0;
  while (pos < rest.size()) {
    const std::size_t lf = rest.find('\n', pos);
    const std::size_t end = lf == std::string_view::npos ? rest.size() : lf + 1;
    std::string_view line = rest.substr(pos, end - pos);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line == "---") return ClosingLine{pos, end};
    pos = end;
  }
  return std::nullopt;
}

// A scalar that the core schema types as a string (a tag is looked through:
// quoted and `!!str` scalars are strings, others go by their text).
std::optional<std::string> frontmatter_string(const YAML::Node& node) {
  if (!node.IsScalar()) return std::nullopt;
  const std::string& tag = node.Tag();
  const std::string& text = node.Scalar();
  if (tag == "!" || tag == kStrTag) return text;
  // An untagged plain scalar such as `123`, `true` or `~` is not a string, so it gives none.
  if (yaml::core_schema_reads_as_non_string(text)) return std::nullopt;
  return text;
}

enum class FrontmatterRoot { Refused, Empty, Mapping };

// Parses the block; the title, when the root is a mapping with one.
FrontmatterRoot read_frontmatter_root(const std::string& yaml, std::optional<std::string>& title) {
  try {
    const yaml::YamlFirstDocument document = yaml::load_first_yaml_document(yaml);
    // A second document inside the block refuses the whole block.
    if (document.next) return FrontmatterRoot::Refused;
    const YAML::Node& root = document.root;
    // An empty block is accepted; the body is still split off, just with no title.
    if (root.IsNull()) return FrontmatterRoot::Empty;
    if (!root.IsMap()) return FrontmatterRoot::Refused;
    for (const auto& entry : root) {
      const std::optional<std::string> key = frontmatter_string(entry.first);
      // A `title` whose value is not a string assigns none.
      if (key && *key == "title") title = frontmatter_string(entry.second);
    }
    return FrontmatterRoot::Mapping;
  } catch (const std::exception&) {
    // Any parse error refuses the block, and the title is reset so no partly read value is left
    // behind.
    title.reset();
    return FrontmatterRoot::Refused;
  }
}

}  // namespace

MarkdownInput split_frontmatter(std::string_view text) {
  const MarkdownInput whole{std::string(text), std::nullopt};
  std::size_t opening = 0;
  if (text.starts_with("---\n")) {
    // The opening line is exactly "---" plus its line end, so 4 bytes for LF and 5 for CRLF are
    // skipped.
    opening = 4;
  } else if (text.starts_with("---\r\n")) {
    opening = 5;
  } else {
    return whole;
  }
  const std::string_view rest = text.substr(opening);
  const std::optional<ClosingLine> closing = find_closing_line(rest);
  if (!closing) return whole;

  std::optional<std::string> title;
  // The YAML text is everything up to the start of the closing line; e.g. "title: x\n" for "title:
  // x\n---\n".
  if (read_frontmatter_root(std::string(rest.substr(0, closing->start)), title) == FrontmatterRoot::Refused) {
    return whole;
  }
  std::string_view body = rest.substr(closing->end);
  // Only one line break is removed, so "\n\nText" after the closing line leaves "\nText" as the
  // body.
  if (body.starts_with("\r\n")) {
    body.remove_prefix(2);
  } else if (body.starts_with("\n")) {
    body.remove_prefix(1);
  }
  return MarkdownInput{std::string(body), std::move(title)};
}

}  // namespace brv::commands::pages
