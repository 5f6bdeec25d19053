#pragma once

// Rows of cells under an optional header, in columns sized by constraints,
// with one selectable row. The table state names the selected row and the
// first row shown; drawing moves that offset as little as needed to keep the
// selected row in view and writes it back.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tui/block.h"
#include "tui/buffer.h"
#include "tui/layout.h"
#include "tui/rect.h"
#include "tui/style.h"
#include "tui/text.h"

namespace brv::tui {

struct TableCell {
  Text content;
  Style style;

  TableCell() = default;
  TableCell(Text text, Style s = {}) : content(std::move(text)), style(s) {}
  TableCell(Line line, Style s = {}) : content(std::move(line)), style(s) {}
  TableCell(Span span, Style s = {}) : content(Line(std::vector<Span>{std::move(span)})), style(s) {}
  TableCell(std::string text, Style s = {}) : content(Line(std::move(text))), style(s) {}
  TableCell(const char* text, Style s = {}) : content(Line(text)), style(s) {}
};

struct Row {
  std::vector<TableCell> cells;
  Style style;
  std::uint16_t height = 1;

  Row() = default;
  Row(std::vector<TableCell> list, Style s = {}) : cells(std::move(list)), style(s) {}
};

struct TableState {
  std::optional<std::size_t> selected;
  std::size_t offset = 0;
};

// When the column of the highlight symbol takes room.
enum class HighlightSpacing { WhenSelected, Always, Never };

class Table {
public:
  Table(std::vector<Row> rows, std::vector<Constraint> widths)
      : rows_(std::move(rows)), row_count_(rows_.size()), widths_(std::move(widths)) {}
  // A table of `row_count` rows, each one line high, made by `make_row`
  // only when it is drawn: a long list costs what its visible part costs.
  Table(std::size_t row_count, std::function<Row(std::size_t)> make_row, std::vector<Constraint> widths)
      : row_count_(row_count), make_row_(std::move(make_row)), widths_(std::move(widths)) {}

  Table& header(Row row) { header_ = std::move(row); return *this; }
  Table& block(Block b) { block_ = std::move(b); return *this; }
  Table& style(Style s) { style_ = s; return *this; }
  Table& column_spacing(std::uint16_t cells) { column_spacing_ = cells; return *this; }
  // Laid over the selected row after its cells are drawn.
  Table& highlight_style(Style s) { highlight_style_ = s; return *this; }
  // Drawn before the selected row, in a column of its own width.
  Table& highlight_symbol(std::string symbol) { highlight_symbol_ = std::move(symbol); return *this; }
  Table& highlight_spacing(HighlightSpacing h) { highlight_spacing_ = h; return *this; }

  void render(Rect area, Buffer& buf, TableState& state) const;
  void render(Rect area, Buffer& buf) const;

private:
  void render_row(const Row& row, Rect area, const std::vector<Rect>& columns, Buffer& buf) const;

  std::uint16_t row_height(std::size_t i) const { return make_row_ ? 1 : rows_[i].height; }

  std::vector<Row> rows_;
  std::size_t row_count_;
  std::function<Row(std::size_t)> make_row_;  // set: rows made when drawn
  std::vector<Constraint> widths_;
  std::optional<Row> header_;
  std::optional<Block> block_;
  Style style_;
  std::uint16_t column_spacing_ = 1;
  Style highlight_style_;
  std::string highlight_symbol_;
  HighlightSpacing highlight_spacing_ = HighlightSpacing::WhenSelected;
};

}  // namespace brv::tui
