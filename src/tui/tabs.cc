/*
 * Draws a one-row tab bar on the first row inside the optional block. x takes the column each
 * write returns, and each title gets its left padding, the title and its right padding, with a
 * divider only between titles. Drawing stops as soon as x reaches the right edge.
 */
#include "tui/tabs.h"

namespace brv::tui {

void Tabs::render(Rect area, Buffer& buf) const {
  area = area.intersection(buf.area());
  buf.set_style(area, style_);
  Rect inner = area;
  if (block_) {
    block_->render(area, buf);
    inner = block_->inner(area);
  }
  if (inner.is_empty()) return;

  const std::uint16_t y = inner.y;
  const std::uint16_t end = inner.right();
  std::uint16_t x = inner.x;
  auto room = [&] { return static_cast<std::size_t>(end - x); };
  for (std::size_t i = 0; i < titles_.size() && x < end; ++i) {
    x = buf.set_line(x, y, padding_left_, room());
    if (x >= end) break;
    const std::uint16_t start = x;
    x = buf.set_line(x, y, titles_[i], room());
    // The highlight covers only the cells the title took, from start up to the x it ended at.
    if (selected_ == i) buf.set_style(Rect{start, y, static_cast<std::uint16_t>(x - start), 1}, highlight_style_);
    if (x >= end) break;
    x = buf.set_line(x, y, padding_right_, room());
    if (x >= end || i + 1 == titles_.size()) break;
    x = buf.set_span(x, y, divider_, room());
  }
}

}  // namespace brv::tui
