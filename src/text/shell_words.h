#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brv::text {

// `command` cut into words as a POSIX shell quotes them, with no expansion
// of any kind: words are separated by spaces, tabs and line feeds; "#" at
// the start of a word comments out the rest of its line; single quotes keep
// everything literally; inside double quotes a backslash escapes only
// `"`, `\`, `$`, "`" and a line feed; outside quotes it escapes any
// character; a backslash-line feed pair is removed in both places; pieces
// that touch form one word. None for an unclosed quote or a backslash at
// the very end.
std::optional<std::vector<std::string>> split_shell_words(std::string_view command);

}  // namespace brv::text
