#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "config/env.h"
#include "tls/trust_store.h"

// What every HTTP client of a run takes from the run's environment: the
// proxies and the trust anchors. Read from a config::Env, never from the
// process directly, so a client made for a test sees only the test's
// variables.
namespace brv::api {

// The proxy variables, each in either letter case with the lower-case name
// first; only a value that is set and not empty counts.
struct ProxySettings {
  std::optional<std::string> http;      // http_proxy, HTTP_PROXY
  std::optional<std::string> https;     // https_proxy, HTTPS_PROXY
  std::optional<std::string> all;       // all_proxy, ALL_PROXY
  std::optional<std::string> no_proxy;  // no_proxy, NO_PROXY: hosts reached directly

  bool operator==(const ProxySettings&) const = default;
};

struct HttpSettings {
  ProxySettings proxies;
  tls::TrustSources trust;  // SSL_CERT_FILE / SSL_CERT_DIR; the system store when neither

  bool operator==(const HttpSettings&) const = default;
};

ProxySettings proxy_settings_from_env(const config::Env& env);
HttpSettings http_settings_from_env(const config::Env& env);

// The proxy for a request to `url`: the proxy of its scheme (http or https,
// in any letter case), else the ALL_PROXY one; empty for none. It serves
// every redirect hop of the request; NO_PROXY is applied per host by the
// transfer.
std::string proxy_for_url(const ProxySettings& proxies, std::string_view url);

}  // namespace brv::api
