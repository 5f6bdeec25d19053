/*
 * Reads the proxy variables and the TLS trust sources from a config::Env into settings values, and
 * picks the proxy for one URL from them. Each proxy variable is looked up with its lower-case name
 * first. proxy_for_url uses only the http, https and all values, so no_proxy is left to whoever
 * applies it per host.
 */
#include "api/http_settings.h"

namespace brv::api {
namespace {

// An empty value is skipped like an unset one, so http_proxy="" with HTTP_PROXY=h gives h.
std::optional<std::string> first_set(const config::Env& env, const char* lower, const char* upper) {
  for (const char* name : {lower, upper}) {
    auto value = env.raw(name);
    if (value && !value->empty()) return value;
  }
  return std::nullopt;
}

bool has_scheme(std::string_view url, std::string_view scheme) {
  if (url.size() < scheme.size()) return false;
  for (std::size_t i = 0; i < scheme.size(); ++i) {
    char c = url[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != scheme[i]) return false;
  }
  return true;
}

}  // namespace

ProxySettings proxy_settings_from_env(const config::Env& env) {
  return ProxySettings{first_set(env, "http_proxy", "HTTP_PROXY"), first_set(env, "https_proxy", "HTTPS_PROXY"),
                       first_set(env, "all_proxy", "ALL_PROXY"), first_set(env, "no_proxy", "NO_PROXY")};
}

HttpSettings http_settings_from_env(const config::Env& env) {
  return HttpSettings{proxy_settings_from_env(env), tls::trust_sources_from_env(env)};
}

std::string proxy_for_url(const ProxySettings& proxies, std::string_view url) {
  const std::optional<std::string>* own = nullptr;
  if (has_scheme(url, "http://")) own = &proxies.http;
  if (has_scheme(url, "https://")) own = &proxies.https;
  if (own != nullptr && *own) return **own;
  return proxies.all.value_or(std::string());
}

}  // namespace brv::api
