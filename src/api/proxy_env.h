#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace brv::api {

// Reads one environment variable; nullopt when unset.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;
EnvLookup process_env_lookup();

// libcurl finds proxies in https_proxy/HTTPS_PROXY, all_proxy/ALL_PROXY and
// no_proxy/NO_PROXY by itself, and in http_proxy, but not in upper-case
// HTTP_PROXY. For a plain-http URL with only HTTP_PROXY set this returns that
// proxy, to be set on the transfer explicitly (NO_PROXY still applies);
// otherwise nothing, leaving the choice to libcurl for every redirect hop.
std::optional<std::string> http_proxy_override(std::string_view url, const EnvLookup& env);

}  // namespace brv::api
