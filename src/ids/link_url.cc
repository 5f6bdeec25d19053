/*
 * Parses pasted text as an absolute URL the way a browser does, keeping only scheme, path, query
 * and fragment, and decodes form-encoded queries. parse_link_url strips controls and splits off
 * the scheme, then the fragment, then the query. It checks any authority with valid_host_and_port
 * and normalises the path with resolve_dot_segments. An authority that fails the check refuses the
 * whole link.
 */
#include "ids/link_url.h"

#include <cstdint>

#include "text/path_segment.h"

namespace brv::ids {
namespace {

bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
// Covers the C0 controls and space; where char is signed, the unsigned cast keeps non-ASCII bytes,
// which are negative, out of this range.
bool is_c0_or_space(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// Special schemes have backslashes read as slashes and always get a rooted path, and all of them
// except file require a host.
bool is_special_scheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp" ||
         scheme == "file";
}

// The fragment percent-encode set: C0 controls, space, '"', '<', '>', '`' and
// every non-ASCII byte.
std::string encode_fragment(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c >= 0x7f || c == '"' || c == '<' || c == '>' || c == '`') {
      out.push_back('%');
      // Each encoded byte becomes "%" and two upper-case hex digits, so a space becomes "%20".
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0xf]);
    } else {
      out.push_back(ch);
    }
  }
  return out;
}

// A percent-encoded dot counts as a dot, so "%2e%2E" is a double-dot segment just like "..".
bool is_single_dot(std::string_view s) { return s == "." || s == "%2e" || s == "%2E"; }
bool is_double_dot(std::string_view s) {
  return s == ".." || s == ".%2e" || s == ".%2E" || s == "%2e." || s == "%2E." || s == "%2e%2e" ||
         s == "%2E%2E" || s == "%2e%2E" || s == "%2E%2e";
}

// Resolves "." and ".." segments of a path that starts with "/".
std::string resolve_dot_segments(std::string_view path) {
  std::vector<std::string_view> segments;
  // Starts past the leading slash. The loop runs once more when start equals the size, so a
  // trailing slash yields an empty last segment and "/a/" stays "/a/".
  std::size_t start = 1;
  bool trailing_slash = false;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view segment = path.substr(start, end - start);
    const bool last = end == path.size();
    // A ".." at the root has nothing to pop, and as the last segment it leaves a trailing slash,
    // so "/a/b/.." becomes "/a/".
    if (is_double_dot(segment)) {
      if (!segments.empty()) segments.pop_back();
      trailing_slash = last;
    } else if (is_single_dot(segment)) {
      trailing_slash = last;
    } else {
      segments.push_back(segment);
      trailing_slash = false;
    }
    start = end + 1;
  }
  std::string out;
  for (const auto& segment : segments) {
    out.push_back('/');
    out.append(segment);
  }
  if (trailing_slash || out.empty()) out.push_back('/');
  return out;
}

// Checks the host[:port] of an authority (user information already removed).
bool valid_host_and_port(std::string_view host_port, bool host_required) {
  std::string_view host = host_port;
  std::string_view port;
  // A bracketed host keeps its own colons; only what follows "]" may be ":port".
  if (!host.empty() && host.front() == '[') {
    const std::size_t close = host.find(']');
    if (close == std::string_view::npos) return false;
    port = host.substr(close + 1);
    host = host.substr(0, close + 1);
    if (!port.empty()) {
      if (port.front() != ':') return false;
      port.remove_prefix(1);
    }
  } else if (const std::size_t colon = host.find(':'); colon != std::string_view::npos) {
    port = host.substr(colon + 1);
    host = host.substr(0, colon);
  }
  // An empty host passes only when no host is required, as for file URLs.
  if (host.empty()) return !host_required;
  for (char c : host) {
    if (is_c0_or_space(c) || c == '<' || c == '>' || c == '^' || c == '|' || c == '#' || c == '?' || c == '@' ||
        c == '\\')
      return false;
  }
  std::uint32_t value = 0;
  for (char c : port) {
    if (!is_ascii_digit(c)) return false;
    // The bound is checked after each digit, so "65536" fails on its last digit and a long run of
    // digits cannot overflow; an empty port passes.
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    if (value > 65535) return false;
  }
  return true;
}

}  // namespace

std::optional<LinkUrl> parse_link_url(std::string_view text) {
  // A browser drops surrounding controls and spaces, and every tab and line break.
  while (!text.empty() && is_c0_or_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_c0_or_space(text.back())) text.remove_suffix(1);
  std::string input;
  for (char c : text) {
    if (c != '\t' && c != '\n' && c != '\r') input.push_back(c);
  }

  // A scheme is an ASCII letter followed by letters, digits, "+", "-" or "."; text with no ":"
  // right after that run, such as a bare ID, is no URL.
  if (input.empty() || !is_ascii_alpha(input.front())) return std::nullopt;
  std::size_t colon = 1;
  while (colon < input.size() && (is_ascii_alpha(input[colon]) || is_ascii_digit(input[colon]) ||
                                  input[colon] == '+' || input[colon] == '-' || input[colon] == '.'))
    ++colon;
  if (colon >= input.size() || input[colon] != ':') return std::nullopt;

  LinkUrl url;
  for (std::size_t i = 0; i < colon; ++i) {
    const char c = input[i];
    url.scheme.push_back((c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c);
  }
  std::string_view rest = std::string_view(input).substr(colon + 1);
  // The fragment is split off before the query, so a "?" inside the fragment stays part of it.
  if (const std::size_t hash = rest.find('#'); hash != std::string_view::npos) {
    url.fragment = encode_fragment(rest.substr(hash + 1));
    rest = rest.substr(0, hash);
  }
  if (const std::size_t question = rest.find('?'); question != std::string_view::npos) {
    url.query = std::string(rest.substr(question + 1));
    rest = rest.substr(0, question);
  }

  const bool special = is_special_scheme(url.scheme);
  std::string hierarchical(rest);
  if (special) {
    for (char& c : hierarchical) {
      if (c == '\\') c = '/';
    }
  }
  std::string_view remaining = hierarchical;
  bool has_authority = false;
  // Special schemes other than file skip any number of slashes, so "https:example.com/p" still has
  // an authority.
  if (special && url.scheme != "file") {
    while (!remaining.empty() && remaining.front() == '/') remaining.remove_prefix(1);
    has_authority = true;
  } else if (remaining.substr(0, 2) == "//") {
    remaining.remove_prefix(2);
    has_authority = true;
  }
  if (has_authority) {
    std::size_t end = remaining.find('/');
    if (end == std::string_view::npos) end = remaining.size();
    std::string_view authority = remaining.substr(0, end);
    // User information ends at the last "@", so only what follows it is checked as host and port.
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    const bool host_required = special && url.scheme != "file";
    if (!valid_host_and_port(authority, host_required)) return std::nullopt;
    remaining = remaining.substr(end);
  }

  if (special || (!remaining.empty() && remaining.front() == '/')) {
    std::string path(remaining);
    if (path.empty() || path.front() != '/') path.insert(path.begin(), '/');
    url.path = resolve_dot_segments(path);
  } else {
    url.path = std::string(remaining);  // an opaque path, as in "mailto:" links
  }
  return url;
}

std::vector<std::pair<std::string, std::string>> parse_form_query(std::string_view query) {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::size_t start = 0;
  // Also runs when start equals the size, but the empty pair found there is skipped like any empty
  // pair between "&&".
  while (start <= query.size()) {
    std::size_t end = query.find('&', start);
    if (end == std::string_view::npos) end = query.size();
    const std::string_view pair = query.substr(start, end - start);
    if (!pair.empty()) {
      const std::size_t eq = pair.find('=');
      std::string name(pair.substr(0, eq));
      // A pair without "=" gets an empty value, so "v" yields ("v", "").
      std::string value(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1));
      // Plus signs become spaces before the percent escapes are decoded, so an escaped plus is not
      // turned into a space.
      for (char& c : name) {
        if (c == '+') c = ' ';
      }
      for (char& c : value) {
        if (c == '+') c = ' ';
      }
      pairs.emplace_back(text::percent_decode(name), text::percent_decode(value));
    }
    start = end + 1;
  }
  return pairs;
}

}  // namespace brv::ids
