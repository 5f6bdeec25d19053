/*
 * Computes the area inside a frame and draws that frame into a buffer. `render` lays the block's
 * style over the area, draws the sides, then the corners over them, then the titles over the top
 * and bottom rows. `inner` reserves the same rows and columns that `render` draws into, so content
 * placed in the inner area is not drawn over by the frame.
 */
#include "tui/block.h"

#include <algorithm>

namespace brv::tui {

bool Block::has_titles(TitlePosition position) const {
  return std::any_of(titles_.begin(), titles_.end(), [&](const Title& t) { return t.position == position; });
}

Rect Block::inner(Rect area) const {
  Rect r = area;
  // Subtracts without wrapping below zero.
  auto take = [](std::uint16_t& v, std::uint16_t by) { v = static_cast<std::uint16_t>(v > by ? v - by : 0); };
  if (has(borders_, Borders::Left)) {
    // The left edge moves in by one but never past the right edge. Example: {x=0, y=0, w=10, h=5}
    // with all borders gives {1, 1, 8, 3}.
    r.x = std::min<std::uint16_t>(static_cast<std::uint16_t>(r.x + 1), r.right());
    take(r.width, 1);
  }
  if (has(borders_, Borders::Top) || has_titles(TitlePosition::Top)) {
    r.y = std::min<std::uint16_t>(static_cast<std::uint16_t>(r.y + 1), r.bottom());
    take(r.height, 1);
  }
  if (has(borders_, Borders::Right)) take(r.width, 1);
  if (has(borders_, Borders::Bottom) || has_titles(TitlePosition::Bottom)) take(r.height, 1);
  return r;
}

void Block::render(Rect area, Buffer& buf) const {
  area = area.intersection(buf.area());
  if (area.is_empty()) return;
  buf.set_style(area, style_);
  const std::uint16_t left = area.x;
  const std::uint16_t top = area.y;
  // The last column and row; the area is non-empty here, so these cannot wrap.
  const auto right = static_cast<std::uint16_t>(area.right() - 1);
  const auto bottom = static_cast<std::uint16_t>(area.bottom() - 1);
  auto put = [&](std::uint16_t x, std::uint16_t y, std::string_view symbol) {
    buf.set_symbol(x, y, symbol, 1, border_style_);
  };
  if (has(borders_, Borders::Left)) {
    for (std::uint16_t y = top; y <= bottom; ++y) put(left, y, set_.vertical_left);
  }
  if (has(borders_, Borders::Right)) {
    for (std::uint16_t y = top; y <= bottom; ++y) put(right, y, set_.vertical_right);
  }
  if (has(borders_, Borders::Top)) {
    for (std::uint16_t x = left; x <= right; ++x) put(x, top, set_.horizontal_top);
  }
  if (has(borders_, Borders::Bottom)) {
    for (std::uint16_t x = left; x <= right; ++x) put(x, bottom, set_.horizontal_bottom);
  }
  // Corners are drawn after the sides so they replace the straight pieces at the ends.
  if (has(borders_, Borders::Top) && has(borders_, Borders::Left)) put(left, top, set_.top_left);
  if (has(borders_, Borders::Top) && has(borders_, Borders::Right)) put(right, top, set_.top_right);
  if (has(borders_, Borders::Bottom) && has(borders_, Borders::Left)) put(left, bottom, set_.bottom_left);
  if (has(borders_, Borders::Bottom) && has(borders_, Borders::Right)) put(right, bottom, set_.bottom_right);
  // Titles are drawn last and so sit on top of the border lines.
  render_titles(area, buf, TitlePosition::Top);
  render_titles(area, buf, TitlePosition::Bottom);
}

// Titles sit between the corners. Left titles follow each other from the
// left edge, right titles from the right edge, each group separated by one
// space; centred titles share the middle.
void Block::render_titles(Rect area, Buffer& buf, TitlePosition position) const {
  if (!has_titles(position)) return;
  std::uint16_t x0 = area.x;
  std::uint16_t x1 = area.right();
  // Corner columns are left to the border; without room between them no title is drawn.
  if (has(borders_, Borders::Left) && x0 < x1) ++x0;
  if (has(borders_, Borders::Right) && x1 > x0) --x1;
  if (x0 >= x1) return;
  const std::uint16_t y =
      position == TitlePosition::Top ? area.y : static_cast<std::uint16_t>(area.bottom() - 1);

  // Returns the column after the last one written, as set_line does.
  auto draw = [&](const Line& line, std::uint16_t x, std::size_t room) {
    Line styled = line;
    styled.style = title_style_.patch(line.style);
    return buf.set_line(x, y, styled, room);
  };

  std::vector<const Line*> lefts, centers, rights;
  for (const auto& t : titles_) {
    if (t.position != position) continue;
    switch (t.line.alignment.value_or(title_alignment_)) {
      case Alignment::Left: lefts.push_back(&t.line); break;
      case Alignment::Center: centers.push_back(&t.line); break;
      case Alignment::Right: rights.push_back(&t.line); break;
    }
  }

  std::uint16_t from = x0;
  for (const Line* line : lefts) {
    if (from >= x1) break;
    // Example: x0=1, x1=19, a title of width 5 fills 1–5, returns 6, and the next left title
    // starts at 7.
    from = draw(*line, from, static_cast<std::size_t>(x1 - from));
    if (from < x1) ++from;
  }
  std::uint16_t to = x1;
  for (const Line* line : rights) {
    const std::size_t w = line->width();
    const std::size_t room = static_cast<std::size_t>(to - x0);
    // Right titles end at `to` and are clipped from the left to fit: with to=19 and width 4 the
    // title takes 15–18 and the next one must end at 14.
    const auto start = static_cast<std::uint16_t>(to - std::min(w, room));
    draw(*line, start, static_cast<std::size_t>(to - start));
    to = start > x0 ? static_cast<std::uint16_t>(start - 1) : x0;
  }
  if (!centers.empty()) {
    std::size_t total = 0;
    for (const Line* line : centers) total += line->width();
    total += centers.size() - 1;
    const std::size_t room = static_cast<std::size_t>(x1 - x0);
    // Centred titles and the single spaces between them are centred as one group: room 18 and
    // total 7 start the group 5 columns after x0. Too wide a group starts at x0 and is cut at x1.
    auto x = static_cast<std::uint16_t>(x0 + (room > total ? (room - total) / 2 : 0));
    for (const Line* line : centers) {
      if (x >= x1) break;
      x = draw(*line, x, static_cast<std::size_t>(x1 - x));
      if (x < x1) ++x;
    }
  }
}

}  // namespace brv::tui
