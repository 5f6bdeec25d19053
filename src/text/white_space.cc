#include "text/white_space.h"

#include <array>

namespace brv::text {
namespace {

// The UTF-8 form of every white-space character outside ASCII.
constexpr std::array<std::string_view, 19> kMultiByte = {
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81",
    "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86",
    "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8",
    "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80",
};

bool is_ascii_white_space(unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

}  // namespace

bool is_white_space(char32_t c) {
  if (c < 0x80) return is_ascii_white_space(static_cast<unsigned char>(c));
  switch (c) {
    case 0x0085: case 0x00A0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// A well-formed character never holds a lead byte after its own, so a match
// of a complete encoding at either end is the character there.
std::size_t leading_white_space_length(std::string_view text) {
  if (text.empty()) return 0;
  const auto first = static_cast<unsigned char>(text.front());
  if (is_ascii_white_space(first)) return 1;
  if (first < 0xC2 || first > 0xE3) return 0;  // no multi-byte form starts here
  for (std::string_view form : kMultiByte) {
    if (text.substr(0, form.size()) == form) return form.size();
  }
  return 0;
}

std::size_t trailing_white_space_length(std::string_view text) {
  if (text.empty()) return 0;
  const auto last = static_cast<unsigned char>(text.back());
  if (is_ascii_white_space(last)) return 1;
  if (last < 0x80) return 0;  // every multi-byte form ends in a continuation byte
  for (std::string_view form : kMultiByte) {
    if (text.size() >= form.size() && text.substr(text.size() - form.size()) == form) return form.size();
  }
  return 0;
}

bool is_blank(std::string_view text) {
  while (!text.empty()) {
    const std::size_t space = leading_white_space_length(text);
    if (space == 0) return false;
    text.remove_prefix(space);
  }
  return true;
}

}  // namespace brv::text
