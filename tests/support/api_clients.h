#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "api/api_client.h"
#include "api/http_client.h"
#include "api/trace.h"

// HTTP and API clients for tests of the layers below the commands (which
// take theirs from a context): no proxies, the system's trust anchors.
namespace brv::testing {

inline api::HttpClient http_client(std::optional<std::chrono::milliseconds> timeout = std::nullopt) {
  return api::make_http_client(api::HttpSettings{}, timeout);
}

// A tracer writing its lines without colours to `fd` (a CapturedFile).
inline api::Tracer tracer_to(int fd, bool unsafe_verbose = false) {
  return api::Tracer(output::ColorStream(fd, output::ColorKind::Strip), unsafe_verbose);
}

inline api::ApiClient api_client(std::string base_url, std::string token, api::Tracer trace = {}) {
  return api::new_api_client(config::ApiSession{std::move(token), std::move(base_url), ""}, http_client(),
                             std::move(trace));
}

}  // namespace brv::testing
