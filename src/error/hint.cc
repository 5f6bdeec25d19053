/*
 * Splits hint text into display lines and chooses the hint an error shows: the fixed keychain hint
 * for Keychain errors, otherwise the error's own hint when it has a hint slot.
 */
#include "error/hint.h"

namespace brv::error {

std::vector<std::string_view> split_hint_lines(std::string_view hint) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  // A trailing line feed adds no empty last line, so "a\n" yields only "a".
  while (start < hint.size()) {
    std::size_t lf = hint.find('\n', start);
    if (lf == std::string_view::npos) {
      lines.push_back(hint.substr(start));
      break;
    }
    std::size_t end = lf;
    if (end > start && hint[end - 1] == '\r') --end;
    lines.push_back(hint.substr(start, end - start));
    start = lf + 1;
  }
  return lines;
}

std::optional<std::string> shown_hint(const CliError& error) {
  if (error.kind() == CliError::Kind::Keychain) return std::string(kKeychainHint);
  if (error.has_hint_slot()) return error.hint();
  return std::nullopt;
}

}  // namespace brv::error
