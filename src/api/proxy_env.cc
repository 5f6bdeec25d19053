/*
 * Supplies an environment reader backed by the process environment, and fills the one proxy gap
 * the header describes: upper-case HTTP_PROXY for plain-http URLs.
 */
#include "api/proxy_env.h"

#include <cstdlib>

namespace brv::api {
namespace {

bool starts_with_http_scheme(std::string_view url) {
  constexpr std::string_view kHttp = "http://";
  if (url.size() < kHttp.size()) return false;
  for (std::size_t i = 0; i < kHttp.size(); ++i) {
    char c = url[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kHttp[i]) return false;
  }
  return true;
}

}  // namespace

EnvLookup process_env_lookup() {
  // A variable set to the empty string comes back as an empty string, not as nullopt.
  return [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
}

std::optional<std::string> http_proxy_override(std::string_view url, const EnvLookup& env) {
  if (!starts_with_http_scheme(url)) return std::nullopt;
  auto lower = env("http_proxy");
  if (lower && !lower->empty()) return std::nullopt;  // libcurl takes it itself
  auto upper = env("HTTP_PROXY");
  if (!upper || upper->empty()) return std::nullopt;
  return upper;
}

}  // namespace brv::api
