#pragma once

// Popup messages cut into display lines before the popup is sized: each
// line of the text is split into words at white space, and the words are
// packed greedily into lines whose length in bytes stays within the width
// (a longer word stands alone, unbroken).

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tui/text.h"

namespace brv::workers_ui::ui {

// The display lines of a text, handed out one at a time. The display lines
// of one text line are made together when that line is reached.
class WrappedTextLines {
public:
  WrappedTextLines(std::string_view text, std::size_t width) : rest_(text), width_(width) {}

  // The next display line (one unstyled span), or nothing at the end.
  std::optional<tui::Line> next();
  // The remaining display lines.
  std::vector<tui::Line> collect();

private:
  std::string rest_;
  std::size_t pos_ = 0;
  std::size_t width_;
  std::deque<std::string> pending_;
};

// Text lines end at "\n" (a "\r" before it goes too); a final "\n" opens no
// further line, and an empty text has no lines. An empty text line gives one
// empty display line; a line of white space only gives none. White space is
// every Unicode White_Space character, and runs of it count as one.
inline WrappedTextLines wrap_text_lines(std::string_view text, std::size_t width) {
  return WrappedTextLines(text, width);
}

}  // namespace brv::workers_ui::ui
