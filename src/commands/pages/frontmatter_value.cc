#include "commands/pages/frontmatter_value.h"

#include <cmath>
#include <optional>
#include <type_traits>

#include "json/text_writer.h"
#include "yaml/yaml_scalars.h"

namespace brv::commands::pages {

namespace {

// Longer keys are written in the explicit "? key" form: YAML caps implicit
// keys at 1024 characters.
constexpr std::size_t kMaxImplicitKeyBytes = 1000;

// A one-line scalar for `text`: plain, single quoted or double quoted.
std::string yaml_flow_string(std::string_view text) {
  if (yaml::yaml_plain_allowed(text)) return std::string(text);
  if (yaml::yaml_text_printable(text)) return yaml::yaml_single_quoted(text);
  return yaml::yaml_double_quoted(text);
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
          if (v.find('\n') != std::string::npos && yaml::yaml_text_printable(v, "\t\n")) return std::nullopt;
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
    out += *yaml::yaml_literal_block(*s, indent);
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
    const std::string key_text =
        key.find('\n') == std::string::npos ? yaml_flow_string(key) : yaml::yaml_double_quoted(key);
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
