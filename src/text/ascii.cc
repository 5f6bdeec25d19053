/*
 * Converts ASCII letters between cases by shifting each byte within A-Z or a-z. Every other byte,
 * including each byte of a multi-byte UTF-8 character, is copied unchanged.
 */
#include "text/ascii.h"

namespace brv::text {
namespace {

char lower_of(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char upper_of(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::string ascii_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = upper_of(c);
  return out;
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = lower_of(c);
  return out;
}

bool ascii_iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Both sides are lowered before the compare, so "Content-Type" matches "content-TYPE". The
    // length test above keeps b[i] in range.
    if (lower_of(a[i]) != lower_of(b[i])) return false;
  }
  return true;
}

}  // namespace brv::text
