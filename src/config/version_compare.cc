/*
 * Compares dotted version strings part by part as numbers. version_parts turns each piece into a
 * number with part_value, and is_newer_version walks the two lists side by side.
 */
#include "config/version_compare.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace brv::config {

namespace {

std::uint64_t part_value(std::string_view part) {
  if (!part.empty() && part.front() == '+') part.remove_prefix(1);
  if (part.empty()) return 0;
  std::uint64_t value = 0;
  for (char c : part) {
    if (c < '0' || c > '9') return 0;
    auto digit = static_cast<std::uint64_t>(c - '0');
    // The check runs before multiplying, so a part beyond the uint64 maximum becomes 0 instead of
    // wrapping.
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return 0;
    value = value * 10 + digit;
  }
  return value;
}

std::vector<std::uint64_t> version_parts(std::string_view text) {
  std::vector<std::uint64_t> parts;
  for (;;) {
    auto dot = text.find('.');
    // An empty text still gives one part, 0, since substr of an npos dot takes everything.
    parts.push_back(part_value(text.substr(0, dot)));
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  return parts;
}

}  // namespace

bool is_newer_version(std::string_view candidate, std::string_view current) {
  auto a = version_parts(candidate);
  auto b = version_parts(current);
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (a[i] != b[i]) return a[i] > b[i];
  }
  // For "1.2.0" against "1.2", the shared parts match, so the three-part list counts as newer.
  return a.size() > b.size();
}

}  // namespace brv::config
