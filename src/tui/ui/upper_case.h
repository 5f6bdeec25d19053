#pragma once

// Status and type words as the screens show them: upper case.

#include <string>
#include <string_view>

namespace brv::tui::ui {

// `word` with the ASCII letters a-z in upper case; every other byte stays
// (the service's words are ASCII).
inline std::string ascii_upper(std::string_view word) {
  std::string out(word);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

}  // namespace brv::tui::ui
