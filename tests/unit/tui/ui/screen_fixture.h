#pragma once

// Drawing a screen of the terminal UI into a buffer, and finding text in it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tui/buffer.h"
#include "tui/frame.h"

namespace brv::tui::ui::testing {

// A buffer of `width` × `height` cells that `draw(frame)` has drawn into.
template <class Draw>
Buffer draw_into(std::uint16_t width, std::uint16_t height, Draw&& draw) {
  Buffer buf(Rect{0, 0, width, height});
  Frame frame(buf);
  draw(frame);
  return buf;
}

// The column at which `needle` starts on row `y`, counting cells.
inline std::optional<std::uint16_t> column_of(const Buffer& buf, std::uint16_t y, std::string_view needle) {
  for (std::uint16_t x = 0; x < buf.area().width; ++x) {
    std::string text;
    for (std::uint16_t i = x; i < buf.area().width && text.size() < needle.size(); ++i) text += buf.at(i, y).symbol();
    if (text.starts_with(needle)) return x;
  }
  return std::nullopt;
}

// The row on which `needle` appears first.
inline std::optional<std::uint16_t> row_of(const Buffer& buf, std::string_view needle) {
  for (std::uint16_t y = 0; y < buf.area().height; ++y) {
    if (buf.row_text(y).find(needle) != std::string::npos) return y;
  }
  return std::nullopt;
}

// The text between the side borders of row `y`, trailing blanks removed.
inline std::string inside(const Buffer& buf, std::uint16_t y) {
  std::string text;
  for (std::uint16_t x = 1; x + 1 < buf.area().width; ++x) text += buf.at(x, y).symbol();
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace brv::tui::ui::testing
