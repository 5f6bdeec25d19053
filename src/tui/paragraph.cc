/*
 * Draws a paragraph. The area is cut to the buffer and styled, and the block, if any, is drawn and
 * leaves its inner area for the text. Each line then becomes styled graphemes, is wrapped or
 * truncated to the inner width, and is written one display row at a time.
 */
#include "tui/paragraph.h"

#include "tui/reflow.h"

namespace brv::tui {

void Paragraph::render(Rect area, Buffer& buf) const {
  area = area.intersection(buf.area());
  buf.set_style(area, style_);
  Rect inner = area;
  if (block_) {
    block_->render(area, buf);
    inner = block_->inner(area);
  }
  if (inner.is_empty()) return;

  // The scroll counts display rows after wrapping, so a long wrapped line can be partly scrolled
  // away.
  std::size_t skip = scroll_;
  std::uint16_t y = inner.y;
  for (const auto& line : text_.lines) {
    if (y >= inner.bottom()) break;
    const Alignment alignment = line.alignment.value_or(text_.alignment.value_or(alignment_));
    const GraphemeRow row = styled_graphemes(line, text_.style);
    std::vector<GraphemeRow> display_rows;
    if (wrap_) {
      display_rows = word_wrap(row, inner.width, wrap_->trim);
    } else {
      display_rows.push_back(truncate(row, inner.width));
    }
    for (const auto& display_row : display_rows) {
      if (skip > 0) {
        --skip;
        continue;
      }
      if (y >= inner.bottom()) break;
      const std::size_t w = row_width(display_row);
      // free is 0 when a row is wider than the area, as with a two-column character in a
      // one-column area, so alignment never moves x left of the area.
      const std::size_t free = inner.width > w ? inner.width - w : 0;
      std::size_t x = inner.x;
      if (alignment == Alignment::Center) x += free / 2;
      if (alignment == Alignment::Right) x += free;
      for (const auto& g : display_row) {
        buf.set_symbol(static_cast<std::uint16_t>(x), y, g.symbol, g.width, g.style);
        x += static_cast<std::size_t>(g.width);
      }
      ++y;
    }
  }
}

}  // namespace brv::tui
