#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brv::api {

// The origin of an http or https URL: scheme and host in lower case, the
// port spelled out (80 or 443 when the URL names none).
struct UrlOrigin {
  std::string scheme;
  std::string host;
  unsigned port = 0;

  bool operator==(const UrlOrigin&) const = default;
};

// The origin of `url`, or none when it is no absolute http(s) URL.
std::optional<UrlOrigin> url_origin(std::string_view url);

// Why a request may not go on to `next` after `first` (the URL it was sent
// to): a step from https down to http, or, when `same_origin_only`, any other
// origin. None when it may.
std::optional<std::string> refused_redirect(std::string_view first, std::string_view next, bool same_origin_only);

}  // namespace brv::api
