#pragma once

#include <optional>
#include <string>
#include <string_view>

// The leading YAML block of page Markdown: the shape `brv pages get` prints
// and `create` and `edit` take back.
namespace brv::commands::pages {

// Page Markdown with its frontmatter block removed, and the block's title.
struct MarkdownInput {
  std::string markdown;
  std::optional<std::string> title;  // the block's `title` when it is a YAML string

  bool operator==(const MarkdownInput&) const = default;
};

// Splits a leading frontmatter block off `text`. The block opens with a
// first line of exactly "---" (LF or CRLF ended) and closes at the first
// later line that is "---" once its trailing CR and LF bytes are removed
// (lines that become empty are passed over); between them one YAML
// document whose root is a mapping or empty. The title is that mapping's
// `title` when it is a string by the YAML 1.2 core schema (a plain `123`,
// `true` or `~` is none; a quoted one is). The body is the text after the
// closing line, less one leading line break. Never fails: without a block
// that qualifies (no closing line, YAML the reader refuses, a list or a
// scalar root) the whole text is the body and there is no title.
MarkdownInput split_frontmatter(std::string_view text);

}  // namespace brv::commands::pages
