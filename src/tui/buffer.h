#pragma once

// The in-memory screen the widgets draw into: a grid of cells, each holding
// one grapheme and its colours and modifiers. A grapheme two columns wide
// sits in its first cell; the cell after it is its continuation, which holds
// nothing. The buffer keeps that pairing whole whatever is written over it,
// so a diff of two buffers can always be replayed on a terminal.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tui/rect.h"
#include "tui/style.h"
#include "tui/text.h"

namespace brv::tui {

class Cell {
public:
  // " " for a blank cell; empty for the continuation of a wide grapheme.
  const std::string& symbol() const { return symbol_; }
  int width() const { return width_; }
  bool is_continuation() const { return width_ == 0; }

  Color fg = Color::Reset;
  Color bg = Color::Reset;
  Color underline_color = Color::Reset;
  Modifier modifier = Modifier::None;

  // The cell's look as a style that sets everything.
  Style style() const;
  // Lays `style` over the cell's look (unset colours stay).
  void set_style(Style style);

  bool operator==(const Cell&) const = default;

private:
  friend class Buffer;
  std::string symbol_ = " ";
  std::uint8_t width_ = 1;
};

// A cell that differs between two buffers: where it is and what it now holds.
struct CellUpdate {
  std::uint16_t x = 0;
  std::uint16_t y = 0;
  const Cell* cell = nullptr;
};

class Buffer {
public:
  Buffer() = default;
  // A buffer of blank cells covering `area`.
  explicit Buffer(Rect area);

  Rect area() const { return area_; }
  // The cell at a position inside the area.
  const Cell& at(std::uint16_t x, std::uint16_t y) const;

  // Writes the graphemes of `text` from (x, y) rightwards, laying `style`
  // over each cell written, until `max_width` columns are used or the area's
  // right edge is reached; a wide grapheme that would not fit whole is left
  // out. Returns the column after the last cell written.
  std::uint16_t set_stringn(std::uint16_t x, std::uint16_t y, std::string_view text, std::size_t max_width,
                            Style style);
  std::uint16_t set_string(std::uint16_t x, std::uint16_t y, std::string_view text, Style style);
  // A span in its style, or a line (each span in the line's style with the
  // span's laid over it), within `max_width` columns; returns the next column.
  std::uint16_t set_span(std::uint16_t x, std::uint16_t y, const Span& span, std::size_t max_width);
  std::uint16_t set_line(std::uint16_t x, std::uint16_t y, const Line& line, std::size_t max_width);
  // Writes one grapheme (as graphemes() cuts text) of the given width (1 or
  // 2) at (x, y) in `style`. A symbol holding a control character is not
  // written at all.
  void set_symbol(std::uint16_t x, std::uint16_t y, std::string_view symbol, int width, Style style);

  // Lays `style` over every cell of `area` (clipped to the buffer).
  void set_style(Rect area, Style style);
  // Makes every cell of `area` (clipped to the buffer) blank and unstyled.
  void clear(Rect area);
  // Makes every cell blank and unstyled.
  void reset();
  // Changes the area; every cell becomes blank.
  void resize(Rect area);

  // The cells of `next` (of the same area) that differ from this buffer, in
  // row order. Continuations are left out: their wide grapheme covers them.
  std::vector<CellUpdate> diff(const Buffer& next) const;

  // The symbols of one row, or of every row, as text (for tests and traces).
  std::string row_text(std::uint16_t y) const;
  std::vector<std::string> lines() const;

  bool operator==(const Buffer&) const = default;

private:
  std::size_t index(std::uint16_t x, std::uint16_t y) const {
    return static_cast<std::size_t>(y - area_.y) * area_.width + (x - area_.x);
  }
  // Turns the cell into a blank one-column cell, keeping its look.
  void blank(std::size_t i);
  // Appends a zero-width mark to the grapheme that ends just before column x.
  void join_to_previous(std::uint16_t x, std::uint16_t y, std::string_view mark);

  Rect area_;
  std::vector<Cell> content_;
};

}  // namespace brv::tui
