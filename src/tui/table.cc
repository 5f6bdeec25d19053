/*
 * Draws a table. The area is clipped and styled, a block is drawn if set, a highlight-symbol
 * column is reserved on the left, and the remaining width is split into columns by the width
 * constraints and the column spacing. The header takes the top lines; visible_rows picks the rows
 * that fit below it, starting at the state's offset and moved to show the selection, and the new
 * first row is written back to the state. Rows come from make_row_ when it is set, otherwise from
 * rows_, and each cell is drawn as a Paragraph.
 */
#include "tui/table.h"

#include <algorithm>

#include "tui/graphemes.h"
#include "tui/paragraph.h"

namespace brv::tui {
namespace {

// The rows [first, last) that fit in `height` lines, starting at `offset`
// (earlier when the rows from there on leave the view part empty), and moved
// as little as needed to include `selected`.
template <class RowHeight>
std::pair<std::size_t, std::size_t> visible_rows(std::size_t count, const RowHeight& row_height, std::size_t offset,
                                                 std::optional<std::size_t> selected, std::size_t height) {
  if (count == 0) return {0, 0};
  // The offset is clamped, so an offset past the last row still shows the last row.
  offset = std::min(offset, count - 1);
  std::size_t first = offset, last = offset, used = 0;
  while (last < count && used + row_height(last) <= height) used += row_height(last++);
  // An offset near the end (the rows became fewer) backs up to fill the view.
  while (first > 0 && used + row_height(first - 1) <= height) used += row_height(--first);
  if (!selected) return {first, last};
  const std::size_t target = std::min(*selected, count - 1);
  // For a selection below the view, rows are added at the bottom and dropped from the top until
  // they fit, never dropping the row just added. Example: height 3, rows of height 1, view [0,3),
  // selected 5: the view ends as [3,6).
  while (target >= last) {
    used += row_height(last++);
    while (used > height && first < last - 1) used -= row_height(first++);
  }
  while (target < first) {
    used += row_height(--first);
    while (used > height && last > first + 1) used -= row_height(--last);
  }
  return {first, last};
}

}  // namespace

void Table::render_row(const Row& row, Rect area, const std::vector<Rect>& columns, Buffer& buf) const {
  buf.set_style(area, row.style);
  for (std::size_t i = 0; i < row.cells.size() && i < columns.size(); ++i) {
    const Rect cell_area{columns[i].x, area.y, columns[i].width, area.height};
    buf.set_style(cell_area, row.cells[i].style);
    Paragraph(row.cells[i].content).render(cell_area, buf);
  }
}

void Table::render(Rect area, Buffer& buf) const {
  // A fresh TableState is used, and the offset it is given back is thrown away.
  TableState state;
  render(area, buf, state);
}

void Table::render(Rect area, Buffer& buf, TableState& state) const {
  area = area.intersection(buf.area());
  buf.set_style(area, style_);
  Rect inner = area;
  if (block_) {
    block_->render(area, buf);
    inner = block_->inner(area);
  }
  if (inner.is_empty()) return;

  const bool selected = state.selected.has_value() && row_count_ > 0;
  const bool symbol_column = highlight_spacing_ == HighlightSpacing::Always ||
                             (highlight_spacing_ == HighlightSpacing::WhenSelected && selected);
  const auto symbol_width = static_cast<std::uint16_t>(
      symbol_column ? std::min<std::size_t>(display_width(highlight_symbol_), inner.width) : 0);
  const Rect columns_area{static_cast<std::uint16_t>(inner.x + symbol_width), inner.y,
                          static_cast<std::uint16_t>(inner.width - symbol_width), inner.height};
  const auto columns = Layout::horizontal(widths_).spacing(column_spacing_).split(columns_area);

  std::uint16_t y = inner.y;
  if (header_) {
    const auto h = std::min<std::uint16_t>(header_->height, inner.height);
    render_row(*header_, Rect{inner.x, y, inner.width, h}, columns, buf);
    y = static_cast<std::uint16_t>(y + h);
  }
  const std::size_t room = static_cast<std::size_t>(inner.bottom() - y);
  const auto [first, last] =
      visible_rows(row_count_, [this](std::size_t i) { return row_height(i); }, state.offset, state.selected, room);
  state.offset = first;

  Row made;
  for (std::size_t i = first; i < last && y < inner.bottom(); ++i) {
    if (make_row_) made = make_row_(i);
    const Row& row = make_row_ ? made : rows_[i];
    // A row taller than the lines left is cut at the area's bottom.
    const auto h = std::min<std::uint16_t>(row.height, static_cast<std::uint16_t>(inner.bottom() - y));
    const Rect row_area{inner.x, y, inner.width, h};
    render_row(row, row_area, columns, buf);
    // A selection past the last row highlights the last row, matching the clamp in visible_rows.
    if (selected && std::min(*state.selected, row_count_ - 1) == i) {
      buf.set_stringn(inner.x, y, highlight_symbol_, symbol_width, row.style);
      buf.set_style(row_area, highlight_style_);
    }
    y = static_cast<std::uint16_t>(y + h);
  }
}

}  // namespace brv::tui
