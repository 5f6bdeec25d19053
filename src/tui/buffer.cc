/*
 * Keeps a grid of cells for one screen area and writes text into it grapheme by grapheme. Every
 * write goes through `set_symbol`, which turns any wide grapheme it cuts in half into blanks, so
 * each wide head stays followed by its continuation. `set_stringn` splits text into graphemes and
 * adds zero-width marks to the grapheme before them; `set_span` and `set_line` build on it. `diff`
 * compares two buffers of the same area cell by cell to find what a terminal must redraw.
 */
#include "tui/buffer.h"

#include <algorithm>
#include <cassert>

#include "text/utf8.h"
#include "tui/graphemes.h"

namespace brv::tui {

Style Cell::style() const {
  // Clearing every modifier the cell lacks makes this style, laid over another cell, reproduce
  // this cell's modifiers exactly.
  return Style().fg(fg).bg(bg).underline_color(underline_color).add_modifier(modifier).remove_modifier(
      ~modifier);
}

void Cell::set_style(Style style) {
  if (auto c = style.foreground()) fg = *c;
  if (auto c = style.background()) bg = *c;
  if (auto c = style.underline()) underline_color = *c;
  // Added modifiers are set before removed ones are cleared, so a modifier in both ends up
  // cleared.
  modifier = (modifier | style.added()) & ~style.removed();
}

Buffer::Buffer(Rect area) : area_(area), content_(area.area()) {}

const Cell& Buffer::at(std::uint16_t x, std::uint16_t y) const {
  // The position is checked only in builds where assert is active.
  assert(area_.contains(x, y));
  return content_[index(x, y)];
}

void Buffer::blank(std::size_t i) {
  content_[i].symbol_ = " ";
  content_[i].width_ = 1;
}

void Buffer::set_symbol(std::uint16_t x, std::uint16_t y, std::string_view symbol, int width, Style style) {
  if (!area_.contains(x, y) || width < 1 || width > 2 || text::has_control_character(symbol)) return;
  // A wide grapheme needs its continuation inside the area: with the right edge at 80, width 2 at
  // x=79 is refused.
  if (width == 2 && x + 1 >= area_.right()) return;
  const std::size_t i = index(x, y);
  // Break up the wide graphemes this write cuts in half.
  if (content_[i].is_continuation() && x > area_.x) blank(i - 1);
  const std::size_t last = i + static_cast<std::size_t>(width) - 1;
  // When the last cell written was the head of a wide pair, its continuation is orphaned and
  // becomes a blank.
  if (content_[last].width() == 2) blank(last + 1);
  Cell& cell = content_[i];
  cell.symbol_.assign(symbol);
  cell.width_ = static_cast<std::uint8_t>(width);
  cell.set_style(style);
  // The continuation takes the same style so background colour covers both columns.
  if (width == 2) {
    Cell& rest = content_[i + 1];
    rest.symbol_.clear();
    rest.width_ = 0;
    rest.set_style(style);
  }
}

void Buffer::join_to_previous(std::uint16_t x, std::uint16_t y, std::string_view mark) {
  if (x <= area_.x || !area_.contains(static_cast<std::uint16_t>(x - 1), y)) return;
  std::size_t i = index(static_cast<std::uint16_t>(x - 1), y);
  // A continuation holds nothing; the mark goes onto its wide head.
  if (content_[i].is_continuation()) --i;
  content_[i].symbol_.append(mark);
}

std::uint16_t Buffer::set_stringn(std::uint16_t x, std::uint16_t y, std::string_view text, std::size_t max_width,
                                  Style style) {
  // Positions left of or outside the area write nothing and return x unchanged.
  if (y < area_.y || y >= area_.bottom() || x < area_.x) return x;
  const std::size_t room = x < area_.right() ? static_cast<std::size_t>(area_.right() - x) : 0;
  const std::size_t limit = std::min(max_width, room);
  std::size_t used = 0;
  bool wrote = false;
  for (const auto& g : graphemes(text)) {
    if (g.width == 0) {
      // Zero-width graphemes attach to the previous grapheme; before anything is written in this
      // call they are dropped.
      if (wrote) join_to_previous(static_cast<std::uint16_t>(x + used), y, g.symbol);
      continue;
    }
    // Writing stops at the first grapheme that does not fit: with limit 3 and 2 columns used, a
    // wide grapheme ends the write at x+2.
    if (used + static_cast<std::size_t>(g.width) > limit) break;
    set_symbol(static_cast<std::uint16_t>(x + used), y, g.symbol, g.width, style);
    used += static_cast<std::size_t>(g.width);
    wrote = true;
  }
  return static_cast<std::uint16_t>(x + used);
}

std::uint16_t Buffer::set_string(std::uint16_t x, std::uint16_t y, std::string_view text, Style style) {
  // SIZE_MAX leaves the area's right edge as the only limit.
  return set_stringn(x, y, text, SIZE_MAX, style);
}

std::uint16_t Buffer::set_span(std::uint16_t x, std::uint16_t y, const Span& span, std::size_t max_width) {
  return set_stringn(x, y, span.content, max_width, span.style);
}

std::uint16_t Buffer::set_line(std::uint16_t x, std::uint16_t y, const Line& line, std::size_t max_width) {
  std::uint16_t col = x;
  std::size_t left = max_width;
  for (const auto& span : line.spans) {
    if (left == 0) break;
    const std::uint16_t next = set_stringn(col, y, span.content, left, line.style.patch(span.style));
    // The columns one span used are taken from the remaining width, so later spans stop once it
    // reaches zero.
    left -= static_cast<std::size_t>(next - col);
    col = next;
  }
  return col;
}

void Buffer::set_style(Rect area, Style style) {
  const Rect r = area.intersection(area_);
  for (std::uint16_t y = r.y; y < r.bottom(); ++y) {
    for (std::uint16_t x = r.x; x < r.right(); ++x) content_[index(x, y)].set_style(style);
  }
}

void Buffer::clear(Rect area) {
  const Rect r = area.intersection(area_);
  for (std::uint16_t y = r.y; y < r.bottom(); ++y) {
    for (std::uint16_t x = r.x; x < r.right(); ++x) {
      const std::size_t i = index(x, y);
      // Wide pairs cut by the cleared region's edges are broken up as in set_symbol, so no half is
      // left outside it.
      if (content_[i].is_continuation() && x > area_.x) blank(i - 1);
      if (content_[i].width() == 2 && x + 1 < area_.right()) blank(i + 1);
      content_[i] = Cell();
    }
  }
}

void Buffer::reset() { std::fill(content_.begin(), content_.end(), Cell()); }

void Buffer::resize(Rect area) {
  area_ = area;
  // Every old cell is discarded, since indexes depend on the area's width.
  content_.assign(area.area(), Cell());
}

std::vector<CellUpdate> Buffer::diff(const Buffer& next) const {
  assert(next.area_ == area_);
  std::vector<CellUpdate> updates;
  for (std::size_t i = 0; i < content_.size(); ++i) {
    const Cell& cell = next.content_[i];
    // Continuations are skipped even when changed; the terminal redraws them along with their
    // head.
    if (cell.is_continuation() || cell == content_[i]) continue;
    const auto x = static_cast<std::uint16_t>(area_.x + i % area_.width);
    // Recovers the position from the row-major index: with width 80, index 165 is column x+5 of
    // row y+2.
    const auto y = static_cast<std::uint16_t>(area_.y + i / area_.width);
    // The pointer is into `next`, so the updates are valid only while `next` is alive and
    // unchanged.
    updates.push_back(CellUpdate{x, y, &cell});
  }
  return updates;
}

std::string Buffer::row_text(std::uint16_t y) const {
  std::string out;
  // Continuations add an empty symbol, so each wide grapheme appears once in the text.
  for (std::uint16_t x = area_.x; x < area_.right(); ++x) out += content_[index(x, y)].symbol();
  return out;
}

std::vector<std::string> Buffer::lines() const {
  std::vector<std::string> out;
  for (std::uint16_t y = area_.y; y < area_.bottom(); ++y) out.push_back(row_text(y));
  return out;
}

}  // namespace brv::tui
