#include "public_api/api_path.h"

#include <vector>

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

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percent_decoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

}  // namespace

std::string resolved_api_path(std::string_view path) {
  std::string normalized = normalize_api_path(path);
  std::string_view rest(normalized);
  rest = rest.substr(0, rest.find_first_of("?#"));
  const std::string decoded = percent_decoded(rest);
  std::vector<std::string_view> kept;
  std::string_view remaining(decoded);
  while (!remaining.empty()) {
    const std::size_t slash = remaining.find('/');
    const std::string_view segment = remaining.substr(0, slash);
    remaining = slash == std::string_view::npos ? std::string_view() : remaining.substr(slash + 1);
    if (segment.empty() || segment == ".") continue;
    if (segment == "..") {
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
