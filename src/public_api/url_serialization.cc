/*
 * Rewrites http and https URL text into the URL standard's serialised form of path, query and
 * fragment. serialize_http_url_text trims and cleans the text and lets http_prefix_length accept
 * the scheme. It then cuts the rest at the first delimiters into authority, path, query and
 * fragment, and lower-cases the scheme and host. Finally it rebuilds the path through
 * serialize_path, and append_encoded percent-encodes each part with that part's set.
 */
#include "public_api/url_serialization.h"

#include <algorithm>
#include <vector>

namespace brv::public_api {
namespace {

// The extra bytes each part encodes on top of the C0 controls, DEL and non-ASCII bytes that
// append_encoded always encodes. '%' is in none of these sets, so escapes already in the text pass
// through.
constexpr std::string_view kPathSet = " \"#<>?`{}";
constexpr std::string_view kQuerySet = " \"#<>'";
constexpr std::string_view kFragmentSet = " \"<>`";

bool is_c0_or_space(unsigned char c) { return c <= 0x20; }
bool is_tab_or_newline(char c) { return c == '\t' || c == '\n' || c == '\r'; }
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool url_is_digit(char c) { return c >= '0' && c <= '9'; }
char to_lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (to_lower_ascii(a[i]) != to_lower_ascii(b[i])) return false;
  }
  return true;
}

void append_encoded(std::string& out, std::string_view text, std::string_view set) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    // Works on the unsigned byte, so every byte from 0x80 up is encoded. For example, 0xE9 becomes
    // "%E9": 0xE9 >> 4 is 14, giving 'E', and 0xE9 & 0xf is 9.
    if (c < 0x20 || c >= 0x7f || set.find(ch) != std::string_view::npos) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xf];
    } else {
      out += ch;
    }
  }
}

bool is_single_dot(std::string_view segment) { return segment == "." || equals_ignoring_case(segment, "%2e"); }

bool is_double_dot(std::string_view segment) {
  return segment == ".." || equals_ignoring_case(segment, ".%2e") || equals_ignoring_case(segment, "%2e.") ||
         equals_ignoring_case(segment, "%2e%2e");
}

// The path (empty, or beginning with "/" or "\"), its dot segments resolved
// and each segment encoded.
std::string serialize_path(std::string_view path) {
  std::vector<std::string> segments;
  if (path.empty()) {
    segments.emplace_back();
  } else {
    // Drops the leading separator. Segments are rejoined with '/', so every "\" becomes "/", and
    // empty segments such as the one in "/a//b" are kept.
    path.remove_prefix(1);
    for (;;) {
      const std::size_t end = path.find_first_of("/\\");
      const std::string_view part = path.substr(0, end);
      const bool last = end == std::string_view::npos;
      // ".." drops the previous segment, or nothing at the root, and a final dot segment leaves an
      // empty one so the path ends in "/". So "/a/b/../c" gives "/a/c", "/a/.." gives "/", and
      // "/a/." gives "/a/".
      if (is_double_dot(part)) {
        if (!segments.empty()) segments.pop_back();
        if (last) segments.emplace_back();
      } else if (is_single_dot(part)) {
        if (last) segments.emplace_back();
      } else {
        std::string encoded;
        append_encoded(encoded, part, kPathSet);
        segments.push_back(std::move(encoded));
      }
      if (last) break;
      path.remove_prefix(end + 1);
    }
  }
  std::string out;
  for (const std::string& segment : segments) {
    out += '/';
    out += segment;
  }
  return out;
}

// The length of "scheme://" at the start of `text` when the scheme is http
// or https, else 0.
std::size_t http_prefix_length(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0 || !is_alpha(text[0])) return 0;
  for (std::size_t i = 1; i < colon; ++i) {
    const char c = text[i];
    if (!is_alpha(c) && !url_is_digit(c) && c != '+' && c != '-' && c != '.') return 0;
  }
  const std::string_view scheme = text.substr(0, colon);
  if (!equals_ignoring_case(scheme, "http") && !equals_ignoring_case(scheme, "https")) return 0;
  if (text.substr(colon + 1, 2) != "//") return 0;
  return colon + 3;
}

}  // namespace

std::string serialize_http_url_text(std::string_view text) {
  // Kept so that a text of another scheme comes back exactly as given, untrimmed and with its
  // tabs.
  const std::string_view original = text;
  while (!text.empty() && is_c0_or_space(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && is_c0_or_space(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  std::string clean;
  clean.reserve(text.size());
  for (char c : text) {
    if (!is_tab_or_newline(c)) clean += c;
  }

  const std::size_t prefix = http_prefix_length(clean);
  if (prefix == 0) return std::string(original);
  // npos from these searches becomes clean.size(), so a missing delimiter makes the part run to
  // the end. A '?' after the '#' stays in the fragment, because the search for '#' starts at
  // path_end.
  const std::size_t authority_end = std::min(clean.find_first_of("/\\?#", prefix), clean.size());
  const std::size_t path_end = std::min(clean.find_first_of("?#", authority_end), clean.size());
  const std::size_t hash = std::min(clean.find('#', path_end), clean.size());
  const std::string_view all = clean;

  // The scheme and the host in lower case (ASCII letters only; user
  // information keeps its case).
  std::string out(all.substr(0, authority_end));
  const std::size_t at = out.rfind('@');
  const std::size_t host_start = at == std::string::npos || at < prefix ? prefix : at + 1;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (i < prefix || i >= host_start) out[i] = to_lower_ascii(out[i]);
  }
  out += serialize_path(all.substr(authority_end, path_end - authority_end));
  if (path_end < hash) {
    out += '?';
    append_encoded(out, all.substr(path_end + 1, hash - path_end - 1), kQuerySet);
  }
  if (hash < clean.size()) {
    out += '#';
    append_encoded(out, all.substr(hash + 1), kFragmentSet);
  }
  return out;
}

}  // namespace brv::public_api
