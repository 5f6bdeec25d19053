/*
 * Shapes API path text: normalizing what a user types, resolving it as a server would for prefix
 * checks, and joining a base URL with a path.
 */
#include "public_api/api_path.h"

#include <vector>

#include "ids/id_text.h"
#include "text/path_segment.h"

namespace brv::public_api {

std::string normalize_api_path(std::string_view path) {
  std::string out(ids::trim_white_space(path));
  // Trimming comes first, so "  v1" gets its slash in front of "v1", not in front of the blanks.
  if (out.empty() || out.front() != '/') out.insert(out.begin(), '/');
  if (out.size() > 1) {
    while (!out.empty() && out.back() == '/') out.pop_back();
  }
  return out;
}

std::string resolved_api_path(std::string_view path) {
  std::string normalized = normalize_api_path(path);
  std::string_view rest(normalized);
  // The query and fragment are cut before decoding, so an escaped "%3F" stays part of the path.
  rest = rest.substr(0, rest.find_first_of("?#"));
  const std::string decoded = text::percent_decode(rest);
  std::vector<std::string_view> kept;
  std::string_view remaining(decoded);
  while (!remaining.empty()) {
    const std::size_t slash = remaining.find('/');
    const std::string_view segment = remaining.substr(0, slash);
    remaining = slash == std::string_view::npos ? std::string_view() : remaining.substr(slash + 1);
    if (segment.empty() || segment == ".") continue;
    if (segment == "..") {
      // A ".." at the root is dropped rather than failing, so "/../a" resolves to "/a".
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    kept.push_back(segment);
  }
  std::string out;
  for (std::string_view segment : kept) {
    out += '/';
    out += segment;
  }
  // When no segment is left, as for "/./", the root "/" is still returned.
  return out.empty() ? std::string("/") : out;
}

std::string_view trim_trailing_slashes(std::string_view url) {
  while (!url.empty() && url.back() == '/') url.remove_suffix(1);
  return url;
}

std::string join_url(std::string_view base, std::string_view path) {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  std::string out(trim_trailing_slashes(base));
  out += '/';
  out += path;
  return out;
}

}  // namespace brv::public_api
