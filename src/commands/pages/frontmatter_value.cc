#include "commands/pages/frontmatter_value.h"

#include <cmath>
#include <optional>
#include <type_traits>

#include <fmt/format.h>

#include "json/text_writer.h"
#include "yaml/yaml_scalars.h"

namespace brv::commands::pages {

namespace {

// Longer keys are written in the explicit "? key" form: YAML caps implicit
// keys at 1024 characters.
constexpr std::size_t kMaxImplicitKeyBytes = 1000;

// Characters a YAML document cannot hold as they are, or that some reader
// would change: C0 controls but for those `extra_allowed` lets through, DEL,
// the C1 controls (NEL included), the line and paragraph separators and the
// byte-order mark. Everything else in UTF-8 is printable.
bool yaml_text_printable(std::string_view text, std::string_view extra_allowed) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) {
      if (extra_allowed.find(static_cast<char>(c)) == std::string_view::npos) return false;
    } else if (c == 0xC2 && i + 1 < text.size()) {
      const unsigned char next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return false;
    } else if (c == 0xE2 && (text.substr(i, 3) == "\xE2\x80\xA8" || text.substr(i, 3) == "\xE2\x80\xA9")) {
      return false;
    } else if (c == 0xEF && text.substr(i, 3) == "\xEF\xBB\xBF") {
      return false;
    }
  }
  return true;
}

bool yaml_plain_allowed(std::string_view text) {
  if (text.empty() || yaml::yaml_reads_as_non_string(text) || !yaml_text_printable(text, {})) return false;
  constexpr std::string_view kIndicators = "-?:,[]{}#&*!|>'\"%@` =<";
  if (kIndicators.find(text.front()) != std::string_view::npos) return false;
  if (text.back() == ' ' || text.back() == ':') return false;
  if (text.starts_with("...")) return false;
  return text.find(": ") == std::string_view::npos && text.find(" #") == std::string_view::npos;
}

std::string yaml_single_quoted(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    out.push_back(c);
    if (c == '\'') out.push_back('\'');
  }
  out.push_back('\'');
  return out;
}

std::string yaml_double_quoted(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\n': out += "\\n"; continue;
      case '\t': out += "\\t"; continue;
      case '\r': out += "\\r"; continue;
      case '\0': out += "\\0"; continue;
      default: break;
    }
    if (c < 0x20 || c == 0x7F) {
      out += fmt::format("\\x{:02X}", c);
    } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      out += fmt::format("\\u{:04X}", static_cast<unsigned char>(text[i + 1]));
      ++i;
    } else if (text.substr(i, 3) == "\xE2\x80\xA8" || text.substr(i, 3) == "\xE2\x80\xA9" ||
               text.substr(i, 3) == "\xEF\xBB\xBF") {
      out += text.substr(i, 3) == "\xEF\xBB\xBF" ? "\\uFEFF" : (text[i + 2] == '\xA8' ? "\\L" : "\\P");
      i += 2;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  out.push_back('"');
  return out;
}

// A one-line scalar for `text`: plain, single quoted or double quoted.
std::string yaml_flow_string(std::string_view text) {
  if (yaml_plain_allowed(text)) return std::string(text);
  if (yaml_text_printable(text, {})) return yaml_single_quoted(text);
  return yaml_double_quoted(text);
}

// Whether `text` (holding a line feed) can be a literal block scalar whose
// indentation a reader finds by itself: printable, not blank, its first line
// with content starting with neither a space nor a tab and no space-only
// line before it, and at most one line feed at its end (so the "clip"
// and "strip" endings say it exactly).
bool yaml_literal_allowed(std::string_view text) {
  if (text.find('\n') == std::string_view::npos || text.ends_with("\n\n")) return false;
  if (!yaml_text_printable(text, "\t\n")) return false;
  const std::size_t first = text.find_first_not_of('\n');
  if (first == std::string_view::npos || text[first] == ' ' || text[first] == '\t') return false;
  return true;
}

void yaml_indent(std::string& out, std::size_t indent) { out.append(indent, ' '); }

std::string yaml_number(const FrontmatterValue& value) {
  if (const auto* u = std::get_if<std::uint64_t>(&value.value)) return std::to_string(*u);
  if (const auto* i = std::get_if<std::int64_t>(&value.value)) return std::to_string(*i);
  const double d = std::get<double>(value.value);
  if (std::isnan(d)) return ".nan";
  if (std::isinf(d)) return d > 0 ? ".inf" : "-.inf";
  return json::format_double(d);
}

// The text of a value that fits on its line: a scalar other than a literal
// block, or an empty collection. None for the others.
std::optional<std::string> yaml_inline_text(const FrontmatterValue& value) {
  return std::visit(
      [&value](const auto& v) -> std::optional<std::string> {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return std::string("null");
        } else if constexpr (std::is_same_v<T, bool>) {
          return std::string(v ? "true" : "false");
        } else if constexpr (std::is_same_v<T, std::string>) {
          if (yaml_literal_allowed(v)) return std::nullopt;
          return yaml_flow_string(v);
        } else if constexpr (std::is_same_v<T, FrontmatterBox<FrontmatterList>>) {
          if (v->empty()) return std::string("[]");
          return std::nullopt;
        } else if constexpr (std::is_same_v<T, FrontmatterBox<FrontmatterMapping>>) {
          if (v->empty()) return std::string("{}");
          return std::nullopt;
        } else {
          return yaml_number(value);
        }
      },
      value.value);
}

void yaml_literal(std::string& out, std::string_view text, std::size_t indent) {
  out += text.ends_with('\n') ? "|\n" : "|-\n";
  std::string_view rest = text.ends_with('\n') ? text.substr(0, text.size() - 1) : text;
  for (;;) {
    const std::size_t lf = rest.find('\n');
    const std::string_view line = rest.substr(0, lf);
    if (!line.empty()) yaml_indent(out, indent);
    out.append(line);
    out.push_back('\n');
    if (lf == std::string_view::npos) break;
    rest.remove_prefix(lf + 1);
  }
}

void yaml_mapping(std::string& out, const FrontmatterMapping& mapping, std::size_t indent, bool first_inline);
void yaml_sequence(std::string& out, const FrontmatterList& list, std::size_t indent, bool first_inline);

// The value of a mapping entry or a sequence item, after its "key:" or "-":
// a scalar on the same line, a collection from the next line at `indent`
// (mapping entries) or inline (sequence items).
void yaml_node_after(std::string& out, const FrontmatterValue& value, std::size_t indent, bool in_sequence) {
  if (std::optional<std::string> text = yaml_inline_text(value)) {
    out.push_back(' ');
    out += *text;
    out.push_back('\n');
  } else if (const auto* s = std::get_if<std::string>(&value.value)) {
    out.push_back(' ');
    yaml_literal(out, *s, indent);
  } else if (const FrontmatterMapping* m = value.mapping()) {
    if (in_sequence) {
      out.push_back(' ');
    } else {
      out.push_back('\n');
    }
    yaml_mapping(out, *m, indent, in_sequence);
  } else {
    const FrontmatterList& list = *value.list();
    if (in_sequence) {
      out.push_back(' ');
    } else {
      out.push_back('\n');
    }
    yaml_sequence(out, list, indent, in_sequence);
  }
}

void yaml_mapping(std::string& out, const FrontmatterMapping& mapping, std::size_t indent, bool first_inline) {
  bool first = true;
  for (const auto& [key, value] : mapping) {
    if (!(first && first_inline)) yaml_indent(out, indent);
    first = false;
    const std::string key_text = key.find('\n') == std::string::npos ? yaml_flow_string(key) : yaml_double_quoted(key);
    if (key_text.size() > kMaxImplicitKeyBytes) {
      out += "? " + key_text + "\n";
      yaml_indent(out, indent);
    } else {
      out += key_text;
    }
    out.push_back(':');
    yaml_node_after(out, value, indent + 2, false);
  }
}

void yaml_sequence(std::string& out, const FrontmatterList& list, std::size_t indent, bool first_inline) {
  bool first = true;
  for (const FrontmatterValue& item : list) {
    if (!(first && first_inline)) yaml_indent(out, indent);
    first = false;
    out.push_back('-');
    yaml_node_after(out, item, indent + 2, true);
  }
}

}  // namespace

std::string write_frontmatter_yaml(const FrontmatterMapping& mapping) {
  if (mapping.empty()) return "{}\n";
  std::string out;
  yaml_mapping(out, mapping, 0, false);
  return out;
}

}  // namespace brv::commands::pages
