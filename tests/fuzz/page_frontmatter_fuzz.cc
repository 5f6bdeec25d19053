// Runs the frontmatter reader of page Markdown over arbitrary text, and the
// frontmatter writer of `pages get` over arbitrary values read back by both:
//  - the reader never fails: what it keeps is the whole text, or the text
//    after a closing line with the block's title;
//  - a written block, put above any body, gives that body back exactly and
//    the title the values hold (the last `title` entry, when a string);
//  - the block read as YAML holds exactly the values written: each string
//    as a string (quoted, a block, or plain only where no YAML 1.1 or 1.2
//    reader types it otherwise), each number as the same number.
//
// The first input byte chooses the variant: even, the rest is page Markdown
// for the reader; odd, the rest describes a mapping of values to write (see
// ValueReader), and what is left after it is the body.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include <yaml-cpp/yaml.h>

#include "commands/pages/frontmatter.h"
#include "commands/pages/frontmatter_value.h"
#include "yaml/yaml_scalars.h"
#include "text/utf8.h"

namespace {

namespace pages = brv::commands::pages;

[[noreturn]] void fail(const char* what, std::string_view text) {
  std::fprintf(stderr, "%s:\n%.*s\n", what, static_cast<int>(text.size()), text.data());
  std::abort();
}

// Values from bytes: one byte picks the kind (null, true, false, an
// unsigned, a signed or a floating number from the next 8 bytes, a string,
// a list, a mapping), a string is a length byte and its bytes made valid
// UTF-8, a collection a count byte and its items; a mapping key is "title"
// when its first byte is below 64. Nesting stops at a small depth.
class ValueReader {
public:
  explicit ValueReader(std::string_view bytes) : rest_(bytes) {}

  pages::FrontmatterMapping mapping(int depth) {
    pages::FrontmatterMapping out;
    const unsigned count = byte() % 8;
    for (unsigned i = 0; i < count && !rest_.empty(); ++i) {
      std::string key = byte() < 64 ? std::string("title") : text();
      out.emplace_back(std::move(key), value(depth + 1));
    }
    return out;
  }

  std::string_view rest() const { return rest_; }

private:
  unsigned byte() {
    if (rest_.empty()) return 0;
    const auto c = static_cast<unsigned char>(rest_.front());
    rest_.remove_prefix(1);
    return c;
  }

  std::uint64_t word() {
    std::uint64_t out = 0;
    for (int i = 0; i < 8; ++i) out = (out << 8) | byte();
    return out;
  }

  std::string text() {
    const std::size_t length = std::min<std::size_t>(byte(), rest_.size());
    std::string out = brv::text::to_utf8_lossy(rest_.substr(0, length));
    rest_.remove_prefix(length);
    return out;
  }

  pages::FrontmatterValue value(int depth) {
    switch (byte() % 9) {
      case 1: return pages::FrontmatterValue{true};
      case 2: return pages::FrontmatterValue{false};
      case 3: return pages::FrontmatterValue{word()};
      case 4: return pages::FrontmatterValue{static_cast<std::int64_t>(word())};
      case 5: {
        const std::uint64_t bits = word();
        double d = 0;
        std::memcpy(&d, &bits, sizeof d);
        return pages::FrontmatterValue{d};
      }
      case 6: return pages::FrontmatterValue{text()};
      case 7: {
        if (depth > 6) return {};
        pages::FrontmatterList list;
        const unsigned count = byte() % 8;
        for (unsigned i = 0; i < count && !rest_.empty(); ++i) list.push_back(value(depth + 1));
        return pages::FrontmatterValue{std::move(list)};
      }
      case 8:
        if (depth > 6) return {};
        return pages::FrontmatterValue{mapping(depth)};
      default: return {};
    }
  }

  std::string_view rest_;
};

bool same_scalar_string(const YAML::Node& node, const std::string& text) {
  if (!node.IsScalar() || node.Scalar() != text) return false;
  // Plain text must not be typed as anything else by any reader.
  return node.Tag() != "?" || !brv::yaml::yaml_reads_as_non_string(text);
}

bool same_value(const YAML::Node& node, const pages::FrontmatterValue& value);

bool same_mapping(const YAML::Node& node, const pages::FrontmatterMapping& mapping) {
  if (!node.IsMap() || node.size() != mapping.size()) return false;
  std::size_t i = 0;
  for (const auto& entry : node) {
    if (!same_scalar_string(entry.first, mapping[i].first) || !same_value(entry.second, mapping[i].second)) {
      return false;
    }
    ++i;
  }
  return true;
}

bool same_value(const YAML::Node& node, const pages::FrontmatterValue& value) {
  if (const pages::FrontmatterMapping* mapping = value.mapping()) return same_mapping(node, *mapping);
  if (const pages::FrontmatterList* list = value.list()) {
    if (!node.IsSequence() || node.size() != list->size()) return false;
    for (std::size_t i = 0; i < list->size(); ++i) {
      if (!same_value(node[i], (*list)[i])) return false;
    }
    return true;
  }
  if (std::holds_alternative<std::monostate>(value.value)) return node.IsNull();
  if (const auto* s = std::get_if<std::string>(&value.value)) return same_scalar_string(node, *s);
  // Other scalars are plain.
  if (!node.IsScalar() || node.Tag() != "?") return false;
  const std::string& text = node.Scalar();
  if (const bool* b = std::get_if<bool>(&value.value)) return text == (*b ? "true" : "false");
  if (const auto* u = std::get_if<std::uint64_t>(&value.value)) return text == std::to_string(*u);
  if (const auto* i = std::get_if<std::int64_t>(&value.value)) return text == std::to_string(*i);
  if (const double* d = std::get_if<double>(&value.value)) {
    if (std::isnan(*d)) return text == ".nan";
    if (std::isinf(*d)) return text == (*d > 0 ? ".inf" : "-.inf");
    if (!brv::yaml::core_schema_reads_as_non_string(text)) return false;
    return std::strtod(text.c_str(), nullptr) == *d;
  }
  return false;
}

void check_reader(std::string_view text) {
  const pages::MarkdownInput read = pages::split_frontmatter(text);
  if (read.markdown == text && !read.title) return;
  if (read.markdown.size() >= text.size() || !text.ends_with(read.markdown)) {
    fail("the body is not the end of the text", text);
  }
}

void check_writer(std::string_view bytes) {
  ValueReader reader(bytes);
  const pages::FrontmatterMapping mapping = reader.mapping(0);
  const std::string body(reader.rest());
  const std::string yaml = pages::write_frontmatter_yaml(mapping);

  std::optional<std::string> title;
  for (const auto& [key, value] : mapping) {
    if (key != "title") continue;
    const auto* s = std::get_if<std::string>(&value.value);
    title = s ? std::optional<std::string>(*s) : std::nullopt;
  }
  const std::string document = "---\n" + yaml + "---\n" + body;
  const pages::MarkdownInput read = pages::split_frontmatter(document);
  // One line break after the closing line belongs to it.
  std::string_view expected_body = body;
  if (expected_body.starts_with("\r\n")) {
    expected_body.remove_prefix(2);
  } else if (expected_body.starts_with("\n")) {
    expected_body.remove_prefix(1);
  }
  if (read.markdown != expected_body) fail("the body does not read back", document);
  if (read.title != title) fail("the title does not read back", document);

  YAML::Node root;
  try {
    root = YAML::Load(yaml);
  } catch (const YAML::Exception& e) {
    fail(e.what(), yaml);
  }
  if (!(mapping.empty() ? root.IsMap() && root.size() == 0 : same_mapping(root, mapping))) {
    fail("the block reads back as other values", yaml);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 0) {
    check_reader(rest);
  } else {
    check_writer(rest);
  }
  return 0;
}
