/*
 * Recognises UUIDs in the dashed and compact forms and extracts the canonical lower-case dashed ID
 * from bare text or from the last path segment of a link. parse_id_from_text performs the
 * extraction, and check_uuid narrows it to text that is exactly one bare UUID.
 */
#include "ids/id_text.h"

#include <cstdint>

#include "text/white_space.h"

namespace brv::ids {
namespace {

constexpr std::size_t kDashedLength = 36;
constexpr std::size_t kCompactLength = 32;

bool is_dash_offset(std::size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

// 32 hexadecimal digits, lower-cased and grouped 8-4-4-4-12.
std::string dashed_from_compact(std::string_view digits) {
  // Inserting hyphens before indexes 8, 12, 16 and 20 puts them at offsets 8, 13, 18 and 23 of the
  // 36-byte result, matching is_dashed_uuid.
  std::string out;
  out.reserve(kDashedLength);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i == 8 || i == 12 || i == 16 || i == 20) out.push_back('-');
    out.push_back(ascii_lower(digits[i]));
  }
  return out;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
  while (std::size_t n = text::leading_white_space_length(text)) text.remove_prefix(n);
  while (std::size_t n = text::trailing_white_space_length(text)) text.remove_suffix(n);
  return text;
}

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool is_dashed_uuid(std::string_view text) {
  if (text.size() != kDashedLength) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (is_dash_offset(i) ? text[i] != '-' : !is_hex_digit(text[i])) return false;
  }
  return true;
}

bool is_compact_uuid(std::string_view text) {
  if (text.size() != kCompactLength) return false;
  for (char c : text) {
    if (!is_hex_digit(c)) return false;
  }
  return true;
}

std::optional<std::string> parse_id_from_text(std::string_view text) {
  std::string_view rest = trim_white_space(text);
  // The query and fragment are cut before the segment is taken, so ".../Notes-<32 hex
  // digits>?v=x#y" yields the page ID and never a view ID; trailing slashes are dropped next.
  rest = rest.substr(0, rest.find_first_of("?#"));
  while (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  const std::size_t slash = rest.rfind('/');
  const std::string_view segment = slash == std::string_view::npos ? rest : rest.substr(slash + 1);

  if (is_dashed_uuid(segment)) return lower(segment);
  // In the compact case the last 32 characters must be hex. "Plan-" followed by 32 digits is
  // accepted, while 33 digits fail because the character before the last 32 is not a hyphen.
  if (segment.size() < kCompactLength) return std::nullopt;
  const std::string_view digits = segment.substr(segment.size() - kCompactLength);
  if (!is_compact_uuid(digits)) return std::nullopt;
  // A title may precede the digits, joined by a hyphen; longer runs of digits are no ID.
  if (segment.size() > kCompactLength && segment[segment.size() - kCompactLength - 1] != '-') return std::nullopt;
  return dashed_from_compact(digits);
}

std::optional<std::string> check_uuid(std::string_view text) {
  const std::string_view trimmed = trim_white_space(text);
  if (!is_dashed_uuid(trimmed) && !is_compact_uuid(trimmed)) return std::nullopt;
  return parse_id_from_text(trimmed);
}

}  // namespace brv::ids
