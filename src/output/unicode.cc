#include "output/unicode.h"

#include "text/white_space.h"

namespace brv::output {

std::vector<std::string> split_whitespace(std::string_view text) {
  std::vector<std::string> pieces;
  std::string current;
  // A white-space character never starts inside another character, so the
  // rest can be taken byte by byte.
  while (!text.empty()) {
    if (std::size_t n = text::leading_white_space_length(text)) {
      if (!current.empty()) pieces.push_back(std::move(current));
      current.clear();
      text.remove_prefix(n);
    } else {
      current.push_back(text.front());
      text.remove_prefix(1);
    }
  }
  if (!current.empty()) pieces.push_back(std::move(current));
  return pieces;
}

}  // namespace brv::output
