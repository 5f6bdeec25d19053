#pragma once

// Drawing the terminal UI into a memory buffer, and reading the result back.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tui/buffer.h"
#include "tui/frame.h"

namespace brv::workers_ui::ui::testing {

// The column of the first cell on row `y` whose symbol starts `text`, or -1.
inline int column_of(const tui::Buffer& buffer, std::uint16_t y, std::string_view text) {
  const std::string row = buffer.row_text(y);
  const auto at = row.find(text);
  if (at == std::string::npos) return -1;
  int column = 0;
  for (std::size_t i = 0; i < at; ++i) {
    if ((static_cast<unsigned char>(row[i]) & 0xC0) != 0x80) ++column;
  }
  return column;
}

// The first row that holds `text`, or -1.
inline int row_of(const tui::Buffer& buffer, std::string_view text) {
  for (std::uint16_t y = 0; y < buffer.area().height; ++y) {
    if (buffer.row_text(y).find(text) != std::string::npos) return y;
  }
  return -1;
}

// Whether any row holds `text`.
inline bool shows(const tui::Buffer& buffer, std::string_view text) { return row_of(buffer, text) >= 0; }

// The cell where `text` starts (the first row holding it); fails the test
// when it is nowhere.
inline const tui::Cell& cell_of(const tui::Buffer& buffer, std::string_view text) {
  const int y = row_of(buffer, text);
  EXPECT_GE(y, 0) << "no row holds " << text;
  if (y < 0) return buffer.at(0, 0);
  const auto row = static_cast<std::uint16_t>(y);
  return buffer.at(static_cast<std::uint16_t>(column_of(buffer, row, text)), row);
}

// The row's text with trailing spaces removed.
inline std::string trimmed_row(const tui::Buffer& buffer, std::uint16_t y) {
  std::string row = buffer.row_text(y);
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

// Draws with `draw(frame)` into a fresh buffer of the given size.
template <class Draw>
tui::Buffer draw_into(std::uint16_t width, std::uint16_t height, Draw&& draw) {
  tui::Buffer buffer(tui::Rect{0, 0, width, height});
  tui::Frame frame(buffer);
  draw(frame);
  return buffer;
}

}  // namespace brv::workers_ui::ui::testing
