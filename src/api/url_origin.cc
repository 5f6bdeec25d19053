/*
 * Works out the scheme, host and port of an http or https URL by hand, and uses them to decide
 * whether a redirect may be followed. url_origin lowers the scheme and host, drops the user
 * information, path, query and fragment, keeps the brackets of an IPv6 literal, drops one trailing
 * dot and fills in port 80 or 443. refused_redirect compares the origins of the first URL and the
 * next.
 */
#include "api/url_origin.h"

#include <charconv>

#include "text/ascii.h"

namespace brv::api {

std::optional<UrlOrigin> url_origin(std::string_view url) {
  const std::size_t colon = url.find("://");
  if (colon == std::string_view::npos) return std::nullopt;
  UrlOrigin origin;
  origin.scheme = text::ascii_lower(url.substr(0, colon));
  if (origin.scheme != "http" && origin.scheme != "https") return std::nullopt;
  std::string_view authority = url.substr(colon + 3);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view port_text;
  if (!authority.empty() && authority.front() == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    origin.host = text::ascii_lower(authority.substr(0, close + 1));
    std::string_view rest = authority.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return std::nullopt;
      port_text = rest.substr(1);
    }
  } else {
    // Without brackets, the last colon splits off the port: "Example.COM:8080" gives host
    // "example.com" and port 8080. "host:" leaves an empty port text, so the default port is used.
    const std::size_t port_colon = authority.rfind(':');
    origin.host = text::ascii_lower(authority.substr(0, port_colon));
    if (port_colon != std::string_view::npos) port_text = authority.substr(port_colon + 1);
  }
  if (origin.host.empty()) return std::nullopt;
  // A trailing dot names the same host.
  if (origin.host.size() > 1 && origin.host.back() == '.') origin.host.pop_back();
  if (port_text.empty()) {
    origin.port = origin.scheme == "https" ? 443 : 80;
  } else {
    const auto [end, ec] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), origin.port);
    // from_chars into unsigned rejects a sign, trailing text ("80x" stops early) and overflow;
    // "99999" parses but fails the 65535 test.
    if (ec != std::errc() || end != port_text.data() + port_text.size() || origin.port > 65535) return std::nullopt;
  }
  return origin;
}

std::optional<std::string> refused_redirect(std::string_view first, std::string_view next, bool same_origin_only) {
  if (first == next) return std::nullopt;  // not redirected (or back where it began)
  const std::optional<UrlOrigin> from = url_origin(first);
  const std::optional<UrlOrigin> to = url_origin(next);
  // If either URL is not absolute http(s), the redirect is refused only when same_origin_only is
  // set.
  if (!from || !to) {
    if (same_origin_only && first != next) return std::string("refused to follow a redirect to another origin");
    return std::nullopt;
  }
  // This step is refused whether or not same_origin_only is set.
  if (from->scheme == "https" && to->scheme == "http") {
    return std::string("refused to follow a redirect from https to http");
  }
  if (same_origin_only && *from != *to) {
    return std::string("refused to follow a redirect to another origin with a secret in the request");
  }
  return std::nullopt;
}

}  // namespace brv::api
