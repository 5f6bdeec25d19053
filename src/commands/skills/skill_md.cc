/*
 * Reads and writes SKILL.md files. split_skill_md cuts the text into views of the opening line,
 * the frontmatter, the closing line with the rest, and the body. parse_frontmatter screens the
 * YAML's nesting depth, loads only its first document, and extracts the three string keys.
 * load_skill_directory chains stat, a size-bounded read, the split, the parse and the name check.
 * render_skill_md and set_skill_page_id both re-parse the text they produce, so a value that would
 * read back differently is never written.
 */
#include "commands/skills/skill_md.h"

#include <sys/stat.h>

#include <algorithm>
#include <set>

#include <fmt/format.h>
#include <yaml-cpp/yaml.h>

#include "commands/skills/skill_fields.h"
#include "error/cli_error.h"
#include "ids/id_text.h"
#include "platform/atomic_write.h"
#include "platform/file_read.h"
#include "text/ascii.h"
#include "text/white_space.h"
#include "yaml/yaml_first_document.h"
#include "yaml/yaml_scalars.h"

namespace brv::commands::skills {
namespace {

namespace fs = std::filesystem;

// Deeper nesting than any frontmatter needs; the YAML reader recurses.
constexpr std::size_t kSkillMdMaxNesting = 256;

CliError skill_md_no_opening() {
  return error::user_error_with_hint("SKILL.md does not start with a `---` frontmatter block.",
                                     "Begin the file with `---`, a `name:` and `description:` line, and a closing "
                                     "`---`.");
}

CliError skill_md_no_closing() {
  return error::user_error_with_hint("SKILL.md frontmatter has no closing `---` line.",
                                     "Close the frontmatter block with a `---` line before the skill content.");
}

// Removes every trailing CR and LF, so "---\n", "---\r\n" and a last line "---" with no break all
// compare equal to "---".
std::string_view skill_md_strip_breaks(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

// Names the node kind for error text; null and undefined nodes fall to the default.
const char* yaml_kind_name(const YAML::Node& node) {
  switch (node.Type()) {
    case YAML::NodeType::Sequence:
      return "sequence";
    case YAML::NodeType::Map:
      return "map";
    case YAML::NodeType::Scalar:
      return "string";
    default:
      return "unit value";
  }
}

// A frontmatter that nests deeper than kSkillMdMaxNesting, which the YAML
// reader would follow with its own recursion: by brackets, by block
// indicators ("- ", "? ") opening a line, or by indentation.
bool frontmatter_nests_too_deep(std::string_view yaml) {
  // depth counts open flow brackets; deepest is the greatest nesting seen. Each line's block depth
  // is indent/2 plus the "- " or "? " indicators that open it, so "    - - x" counts 4/2 + 2 = 4.
  std::size_t depth = 0;
  std::size_t deepest = 0;
  bool line_start = true;
  std::size_t indent = 0;
  std::size_t indicators = 0;
  for (std::size_t i = 0; i < yaml.size(); ++i) {
    const char c = yaml[i];
    if (c == '\n') {
      line_start = true;
      indent = indicators = 0;
      continue;
    }
    if (line_start) {
      if (c == ' ') {
        ++indent;
        continue;
      }
      // An indicator is a "-" or "?" followed by a space or line feed; one at the very end of the
      // text is not counted.
      if ((c == '-' || c == '?') && i + 1 < yaml.size() && (yaml[i + 1] == ' ' || yaml[i + 1] == '\n')) {
        ++indicators;
        continue;
      }
      line_start = false;
      // Scored at the line's first other character; tabs end the indent like any other character.
      deepest = std::max(deepest, indent / 2 + indicators);
    }
    if (c == '[' || c == '{') deepest = std::max(deepest, ++depth);
    // Closers only decrease depth above zero, so a stray "]" cannot wrap the unsigned counter.
    if ((c == ']' || c == '}') && depth > 0) --depth;
  }
  // Scores a last line made only of spaces or indicators, which never reached the score above.
  deepest = std::max(deepest, indent / 2 + indicators);
  return deepest > kSkillMdMaxNesting;
}

// The first key of the top-level mapping written twice. Nested mappings are
// not walked: their keys are ignored, and a walk through aliases could take
// time without end.
std::optional<std::string> yaml_duplicate_key(const YAML::Node& map) {
  std::set<std::string> seen;
  for (auto it = map.begin(); it != map.end(); ++it) {
    // insert's second is true on a key's first appearance, so the loop goes on; non-scalar keys
    // are skipped. The second "name" returns at once.
    if (!it->first.IsScalar() || seen.insert(it->first.Scalar()).second) continue;
    const YAML::Mark mark = it->first.Mark();
    return fmt::format("duplicate field `{}` at line {} column {}", it->first.Scalar(), mark.line + 1,
                       mark.column + 1);
  }
  return std::nullopt;
}

Expected<std::optional<std::string>, std::string> frontmatter_text_field(const YAML::Node& map, const char* key) {
  const YAML::Node value = map[key];
  // "name:" with nothing after it, or "name: ~", reads as absent, like a missing key; a sequence
  // or map value is an error naming the key.
  if (!value.IsDefined() || value.IsNull()) return std::optional<std::string>();
  if (!value.IsScalar()) {
    return fmt::format("{}: invalid type: {}, expected a string", key, yaml_kind_name(value));
  }
  return std::optional<std::string>(value.Scalar());
}

std::string_view skill_trim(std::string_view text) { return ids::trim_white_space(text); }

// --- writing YAML scalars -----------------------------------------------

// A value on its key's line: plain when both YAML 1.1 and 1.2 readers read
// it back as the same text, double quoted otherwise.
std::string skill_md_one_line_scalar(std::string_view value) {
  if (yaml::yaml_plain_allowed(value)) return std::string(value);
  return yaml::yaml_double_quoted(value);
}

// One value after its key: a literal block when it holds line feeds, on
// the key's line otherwise; `quote_all` double quotes every value.
std::string yaml_scalar(std::string_view value, bool quote_all) {
  // The leading space separates the value from the key's colon.
  if (quote_all) return " " + yaml::yaml_double_quoted(value) + "\n";
  if (value.find('\n') != std::string_view::npos) {
    // When no literal block can hold the value, it goes on the key's line, quoted if plain text
    // will not do.
    if (auto block = yaml::yaml_literal_block(value, 2)) return " " + *block;
  }
  return " " + skill_md_one_line_scalar(value) + "\n";
}

std::string frontmatter_yaml(const SkillDocument& skill, bool quote_all) {
  // Keys are always written in this order; the page ID line only when one is set.
  std::string out = "name:" + yaml_scalar(skill.name, quote_all);
  out += "description:" + yaml_scalar(skill.description, quote_all);
  if (skill.brivel_page_id) out += "brivel_page_id:" + yaml_scalar(*skill.brivel_page_id, quote_all);
  return out;
}

bool frontmatter_reads_back(const std::string& yaml, const SkillDocument& skill) {
  auto parsed = parse_frontmatter(yaml);
  if (!parsed) return false;
  // A missing name or description compares as empty text, matching the empty strings a
  // SkillDocument holds for them; the page ID must match exactly, absence included.
  return parsed->name.value_or("") == skill.name && parsed->description.value_or("") == skill.description &&
         parsed->brivel_page_id == skill.brivel_page_id;
}

// Whether `line` records the page ID: the key (bare or quoted) at its first
// character, then, after white space, a colon.
bool is_page_id_line(std::string_view line) {
  // The three spellings a YAML reader maps to the same key.
  static constexpr std::string_view kKeys[] = {"brivel_page_id", "\"brivel_page_id\"", "'brivel_page_id'"};
  for (std::string_view key : kKeys) {
    // The key must start the line, so an indented key inside a nested mapping is never taken for
    // the top-level one.
    if (line.substr(0, key.size()) != key) continue;
    std::string_view rest = line.substr(key.size());
    while (std::size_t n = text::leading_white_space_length(rest)) rest.remove_prefix(n);
    if (!rest.empty() && rest.front() == ':') return true;
  }
  return false;
}

}  // namespace

std::string skill_page_id_line(std::string_view page_id) {
  return "brivel_page_id: " + skill_md_one_line_scalar(page_id);
}

Result<SkillMdParts> split_skill_md(std::string_view text) {
  std::size_t opening_length = 0;
  // The opening must be exactly the file's first bytes: a byte-order mark, trailing spaces or a
  // missing break before the first line fails.
  if (text.substr(0, 4) == "---\n") {
    opening_length = 4;
  } else if (text.substr(0, 5) == "---\r\n") {
    opening_length = 5;
  } else {
    return skill_md_no_opening();
  }
  std::size_t at = opening_length;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
    // line keeps its line feed; at advances a whole line at a time, including a final line without
    // one.
    const std::string_view line = text.substr(at, next - at);
    // Only the first closing line counts; "--- " with a trailing space does not match. For
    // "---\nname: a\n---\nbody", the match is at byte 12, the frontmatter is "name: a\n" and the
    // body is "body".
    if (skill_md_strip_breaks(line) == "---") {
      SkillMdParts parts;
      parts.opening = text.substr(0, opening_length);
      parts.frontmatter = text.substr(opening_length, at - opening_length);
      parts.closing_and_rest = text.substr(at);
      // A closing line with no line feed leaves the body empty.
      std::string_view body = end == std::string_view::npos ? std::string_view() : text.substr(next);
      // One blank line after the closing line is dropped, the one render_skill_md writes, so
      // "---\n\nbody" gives the body "body".
      if (body.substr(0, 2) == "\r\n") {
        body.remove_prefix(2);
      } else if (body.substr(0, 1) == "\n") {
        body.remove_prefix(1);
      }
      parts.body = body;
      return parts;
    }
    at = next;
  }
  return skill_md_no_closing();
}

Expected<FrontmatterIn, std::string> parse_frontmatter(std::string_view yaml) {
  // Checked before yaml-cpp sees the text, so an over-deep input fails with this message instead
  // of deep recursion.
  if (frontmatter_nests_too_deep(yaml)) return std::string("recursion limit exceeded");
  // Nothing after the root node of the first document (a second document,
  // or a line after a flow mapping or a dedent) is dropped unseen: the
  // frontmatter is one document.
  yaml::YamlFirstDocument document;
  try {
    document = yaml::load_first_yaml_document(yaml);
  } catch (const YAML::Exception& e) {
    return std::string(e.what());
  } catch (const std::bad_alloc&) {
    return std::string("out of memory");
  }
  if (document.next) {
    const YAML::Mark mark = *document.next;
    // Some marks carry no position; the message then omits line and column.
    if (mark.is_null()) return std::string("unexpected content after the frontmatter's root node");
    return fmt::format("unexpected content after the frontmatter's root node at line {} column {}", mark.line + 1,
                       mark.column + 1);
  }
  const YAML::Node root = document.root;
  FrontmatterIn out;
  // Empty or null frontmatter is a mapping without keys; load_skill_directory then rejects the
  // missing name.
  if (!root.IsDefined() || root.IsNull()) return out;
  if (!root.IsMap()) return fmt::format("invalid type: {}, expected struct FrontmatterIn", yaml_kind_name(root));
  // Exceptions thrown while the keys are read become error text like the load's own.
  try {
    if (auto duplicate = yaml_duplicate_key(root)) return *duplicate;
    auto name = frontmatter_text_field(root, "name");
    if (!name) return name.error();
    auto description = frontmatter_text_field(root, "description");
    if (!description) return description.error();
    auto page = frontmatter_text_field(root, "brivel_page_id");
    if (!page) return page.error();
    out.name = std::move(*name);
    out.description = std::move(*description);
    out.brivel_page_id = std::move(*page);
  } catch (const YAML::Exception& e) {
    return std::string(e.what());
  }
  return out;
}

Result<SkillDocument> load_skill_directory(const fs::path& dir) {
  const fs::path file = dir / "SKILL.md";
  struct stat st {};
  // stat follows links; a missing file or one that is not regular, such as a directory named
  // SKILL.md, gives the user error.
  if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return error::user_error_with_hint(fmt::format("No SKILL.md found in `{}`.", dir.string()),
                                       fmt::format("A skill directory must contain a SKILL.md file. See {}.",
                                                   kAgentSkillsSpecUrl));
  }
  // The read stops at kMaxSkillMdBytes (16 MiB).
  platform::FileRead read = platform::read_text(file, kMaxSkillMdBytes);
  if (!read.ok()) return CliError::io(fmt::format("Failed to read {}", file.string()), read.failure());
  BRV_TRY(SkillMdParts parts, split_skill_md(read.content));
  auto front = parse_frontmatter(parts.frontmatter);
  if (!front) {
    return error::user_error_with_hint(
        fmt::format("Failed to parse SKILL.md frontmatter as YAML: {}", front.error()),
        "The frontmatter must be a YAML mapping with `name` and `description` keys.");
  }
  // A whitespace-only name counts as missing, but a non-blank name is stored untrimmed.
  if (!front->name || skill_trim(*front->name).empty()) {
    return error::user_error_with_hint("SKILL.md frontmatter is missing a `name`.",
                                       "Add `name: <skill-name>` (lowercase letters, digits, and hyphens).");
  }
  SkillDocument skill;
  skill.name = *front->name;
  skill.description = front->description.value_or("");
  skill.body = std::string(parts.body);
  // A blank page ID is dropped, so brivel_page_id is either absent or non-blank.
  if (front->brivel_page_id && !skill_trim(*front->brivel_page_id).empty()) {
    skill.brivel_page_id = front->brivel_page_id;
  }
  return skill;
}

Result<std::string> render_skill_md(const SkillDocument& skill) {
  std::string yaml = frontmatter_yaml(skill, false);
  // Plain and literal-block values are tried first; if they do not parse back to the same fields,
  // every value is double quoted, and if that fails too, the user error below.
  if (!frontmatter_reads_back(yaml, skill)) yaml = frontmatter_yaml(skill, true);
  if (!frontmatter_reads_back(yaml, skill)) {
    return error::user_error_with_hint("Failed to serialize SKILL.md frontmatter: the values do not read back",
                                       "Check the skill name and description for unusual characters.");
  }
  std::string_view body = skill.body;
  while (!body.empty() && body.back() == '\n') body.remove_suffix(1);
  std::string out = "---\n" + yaml + "---\n";
  if (!body.empty()) {
    out += "\n";
    out += body;
    out += "\n";
  }
  return out;
}

Status set_skill_page_id(const fs::path& path, std::string_view page_id) {
  platform::FileRead read = platform::read_text(path, kMaxSkillMdBytes);
  if (!read.ok()) return CliError::io(fmt::format("Failed to read {}", path.string()), read.failure());
  BRV_TRY(SkillMdParts parts, split_skill_md(read.content));

  std::string kept;
  std::string_view lines = parts.frontmatter;
  // Copies every frontmatter line except top-level page ID lines, each with its own break, so a
  // repeated key ends up written only once.
  while (!lines.empty()) {
    const std::size_t end = lines.find('\n');
    const std::size_t next = end == std::string_view::npos ? lines.size() : end + 1;
    const std::string_view line = lines.substr(0, next);
    if (!is_page_id_line(line)) kept += line;
    lines.remove_prefix(next);
  }
  // A last kept line without a break gets one, so the new line starts on its own line.
  if (!kept.empty() && kept.back() != '\n') kept += '\n';

  const std::string line = skill_page_id_line(page_id);
  std::string text(parts.opening);
  text += kept;
  // The page ID line always goes last, just before the closing "---" line.
  text += line;
  text += "\n";
  text += parts.closing_and_rest;

  // A frontmatter that reads but cannot take the line (a flow mapping, a
  // document end marker, an indented block) would lose its link unseen: it
  // stays as it is. One that did not read before is no worse for the line.
  if (parse_frontmatter(parts.frontmatter)) {
    // The rebuilt text keeps the original opening line, adds no "---" line before the closing one,
    // and keeps that line, so splitting it again succeeds.
    auto reread = parse_frontmatter(split_skill_md(text)->frontmatter);
    if (!reread) {
      return CliError::message(
          fmt::format("the frontmatter with the line `{}` is not valid YAML: {}", line, reread.error()));
    }
    // The read-back ID must equal page_id byte for byte, which catches a line a nested or flow
    // context would swallow.
    if (reread->brivel_page_id != page_id) {
      return CliError::message(
          fmt::format("the line `{}` does not read back as that page ID from the frontmatter", line));
    }
  }

  platform::AtomicWriteOptions options;
  // New files get 0644; keep_target_mode keeps an existing file's mode.
  options.create_mode = 0644;
  options.keep_target_mode = true;
  if (auto failure = platform::write_file_atomically(path, text, options)) {
    return CliError::io(fmt::format("Failed to write {}", path.string()), failure->source());
  }
  return {};
}

}  // namespace brv::commands::skills
