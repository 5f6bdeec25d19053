/*
 * Lists directory entries as path candidates. complete_paths splits the typed text at its last
 * slash into a directory part and a name prefix. It resolves that directory as an absolute path or
 * against a base, then filters and sorts the entries. The '@' completers strip the '@', reuse
 * complete_paths against the current directory and put '@' back on each value. Filesystem errors
 * are taken through error_code and end in an empty result.
 */
#include "completions/path_completion.h"

#include <algorithm>
#include <system_error>

#include "text/utf8.h"

namespace brv::completions {

namespace fs = std::filesystem;

std::vector<cli::Candidate> complete_paths(std::string_view typed, const std::optional<fs::path>& base,
                                           PathKinds kinds) {
  const std::size_t slash = typed.rfind('/');
  // Example: "src/comp" gives dir_part "src/" and prefix "comp"; "comp" gives an empty dir_part;
  // "/" gives dir_part "/" and an empty prefix.
  const std::string_view dir_part = slash == std::string_view::npos ? std::string_view() : typed.substr(0, slash + 1);
  const std::string_view prefix = typed.substr(dir_part.size());

  fs::path directory;
  if (!dir_part.empty() && dir_part.front() == '/') {
    directory = fs::path(std::string(dir_part));
  } else if (base) {
    // An empty dir_part lists the base itself; otherwise the relative part is joined onto it.
    directory = dir_part.empty() ? *base : *base / std::string(dir_part);
  } else {
    return {};
  }

  std::vector<cli::Candidate> out;
  std::error_code ec;
  fs::directory_iterator it(directory, fs::directory_options::skip_permission_denied, ec);
  if (ec) return {};
  // Hidden entries appear only once the prefix begins with a dot, as in ".g" matching ".git".
  const bool show_hidden = !prefix.empty() && prefix.front() == '.';
  for (const fs::directory_entry& entry : it) {
    const std::string name = entry.path().filename().string();
    // A prefix longer than the name compares fewer bytes and differs, so it never matches.
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    if (!show_hidden && !name.empty() && name.front() == '.') continue;
    std::error_code kind_error;
    // status follows symlinks, so a link to a directory counts as a directory; a failed lookup
    // sets kind_error instead of throwing.
    const fs::file_status status = entry.status(kind_error);
    std::string value = std::string(dir_part) + name;
    // Directories pass every kind filter so the user can descend; an entry whose status failed is
    // kept only for PathKinds::Any.
    if (!kind_error && fs::is_directory(status)) {
      value += '/';
    } else if (kinds == PathKinds::Directories ||
               (kinds == PathKinds::RegularFiles && (kind_error || !fs::is_regular_file(status)))) {
      continue;
    }
    out.push_back(cli::Candidate{std::move(value), std::nullopt});
  }
  // Sorted by raw byte order, since the iteration order of directory entries is unspecified.
  std::sort(out.begin(), out.end(), [](const cli::Candidate& a, const cli::Candidate& b) { return a.value < b.value; });
  return out;
}

std::optional<fs::path> current_directory() {
  std::error_code ec;
  fs::path cwd = fs::current_path(ec);
  if (ec) return std::nullopt;
  return cwd;
}

std::vector<cli::Candidate> complete_at_file_in(std::string_view current, const std::optional<fs::path>& base,
                                                bool with_stdin) {
  // Words that do not start with '@' or are not valid UTF-8 get no candidates.
  if (current.empty() || current.front() != '@' || !text::is_valid_utf8(current)) return {};
  const std::string_view rest = current.substr(1);
  std::vector<cli::Candidate> out;
  // "@-" comes first, and only while the text after '@' is empty or exactly "-".
  if (with_stdin && (rest.empty() || rest == "-")) out.push_back(cli::Candidate{"@-", std::string("stdio")});
  // complete_paths runs with the default PathKinds::Any, so every entry kind is offered.
  for (cli::Candidate& c : complete_paths(rest, base)) {
    c.value.insert(0, "@");
    out.push_back(std::move(c));
  }
  return out;
}

std::vector<cli::Candidate> complete_at_file(std::string_view current) {
  return complete_at_file_in(current, current_directory(), false);
}

std::vector<cli::Candidate> complete_at_file_or_stdin(std::string_view current) {
  return complete_at_file_in(current, current_directory(), true);
}

std::vector<cli::Candidate> complete_path_value(std::string_view current, cli::ValueKind kind) {
  // Text values get no path completion; every kind other than Directory is treated as a file.
  if (kind == cli::ValueKind::Text || !text::is_valid_utf8(current)) return {};
  return complete_paths(current, current_directory(),
                        kind == cli::ValueKind::Directory ? PathKinds::Directories : PathKinds::RegularFiles);
}

}  // namespace brv::completions
