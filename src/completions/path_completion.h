#pragma once

// File-name completion for value completers: the entries of the directory
// named so far whose names begin with the rest of the typed text.

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "cli/arg.h"

namespace brv::completions {

enum class PathKinds {
  Any,           // every entry
  RegularFiles,  // regular files (and directories, to descend into)
  Directories,   // directories only
};

// The completions of `typed`, a path relative to `base` (or absolute): the
// part up to its last "/" names the directory, the rest is the prefix of
// the entry names (byte for byte). Directories end in "/"; names starting
// with "." are offered only when the prefix starts with one. Sorted by
// value; no help texts. An unreadable directory gives nothing, and so does
// a relative path without a base.
std::vector<cli::Candidate> complete_paths(std::string_view typed, const std::optional<std::filesystem::path>& base,
                                           PathKinds kinds = PathKinds::Any);

// The current working directory, when it can be determined.
std::optional<std::filesystem::path> current_directory();

// `@PATH` values (`--bindings` of customblocks make): for a word that is
// valid UTF-8 and starts with "@", the path completions of the rest, each
// with "@" in front; nothing for any other word.
std::vector<cli::Candidate> complete_at_file(std::string_view current);

// `@PATH` or `@-` values (`--data` of api): as complete_at_file, led by "@-"
// with the help "stdio" when the text after "@" is empty or "-".
std::vector<cli::Candidate> complete_at_file_or_stdin(std::string_view current);

// The one completer of path values (arguments bound with a path value
// kind): regular files and directories for a file, directories alone for a
// directory, relative to the current directory; nothing for ill-formed UTF-8.
std::vector<cli::Candidate> complete_path_value(std::string_view current, cli::ValueKind kind);

// The same three against an explicit base directory.
std::vector<cli::Candidate> complete_at_file_in(std::string_view current,
                                                const std::optional<std::filesystem::path>& base, bool with_stdin);

}  // namespace brv::completions
