#pragma once

// Text cut into what a terminal shows in its cells: user-perceived
// characters (grapheme clusters) with the number of columns each takes.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace brv::tui {

struct Grapheme {
  std::string symbol;  // UTF-8
  int width = 1;       // columns: 1 or 2, 0 for a mark with no character to join

  bool operator==(const Grapheme&) const = default;
};

// The grapheme clusters of UTF-8 `text`. A combining mark, a variation
// selector or a joiner stays with the character before it; East Asian wide
// and full-width characters and emoji take two columns. Nothing that could
// steer a terminal survives: control characters (C0 including ESC, DEL, C1)
// and format controls such as bidirectional overrides are dropped, and bytes
// that are not UTF-8 become U+FFFD. A cluster of width 0 appears only where
// marks have no character before them.
std::vector<Grapheme> graphemes(std::string_view text);

// The number of columns `text` takes once cut into graphemes.
std::size_t display_width(std::string_view text);

// Whether a grapheme is white space that a line may break at (a no-break
// space is not).
bool is_break_space(std::string_view symbol);

}  // namespace brv::tui
