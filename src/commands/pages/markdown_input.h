#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "commands/context.h"
#include "commands/pages/frontmatter.h"
#include "error/result.h"

// Where the Markdown of `brv pages create` and `edit` comes from: the
// `--content` option, standard input, or the user's editor.
namespace brv::commands::pages {

// The most standard input may hold.
inline constexpr std::size_t kMaxMarkdownInputBytes = 16 * 1024 * 1024;

// Standard input is read first, whole, when it is not a terminal (nothing
// read counts as not given). `content` and non-empty standard input
// together are refused; a chosen text that is empty or white space is
// refused; with neither, the editor opens on `initial` when standard error
// is a terminal, and "No Markdown content provided." otherwise. The text
// is then split by split_frontmatter.
Result<MarkdownInput> resolve_markdown_input(const Context& ctx, const std::optional<std::string>& content,
                                             std::string_view initial);

// The editor ($VISUAL when set, even empty; else $EDITOR; else "vi"), split
// into words as a shell would but run without one, on a new file
// ".tmpXXXXXX.md" in the temporary directory holding `initial`. Returns the
// saved text; refuses a text that is blank or equal to `initial`. The file
// is removed on every way out.
Result<std::string> edit_in_editor(const Context& ctx, std::string_view initial);

}  // namespace brv::commands::pages
