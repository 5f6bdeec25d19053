#include "public_api/api_path.h"

#include "ids/id_text.h"

namespace brv::public_api {

std::string normalize_api_path(std::string_view path) {
  std::string out(ids::trim_white_space(path));
  if (out.empty() || out.front() != '/') out.insert(out.begin(), '/');
  if (out.size() > 1) {
    while (!out.empty() && out.back() == '/') out.pop_back();
  }
  return out;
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
