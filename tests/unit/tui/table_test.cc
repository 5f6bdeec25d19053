/*
 * Checks Table rendering with a TableState: the header row, columns laid out from constraints, and
 * a highlight symbol column shown according to HighlightSpacing. It also checks the highlight
 * style over the selected row, and that render changes state.offset to keep the selected row in
 * view while leaving state.selected as it is.
 */
#include "tui/table.h"

#include <gtest/gtest.h>

#include <string>

namespace brv::tui {
namespace {

// Three rows under a header, with min(4) and length(5) columns and a two-cell symbol, so each case
// only varies selection and spacing.
Table letters() {
  return Table({Row({"a", "1"}), Row({"b", "2"}), Row({"c", "3"})},
               {Constraint::min(4), Constraint::length(5)})
      .header(Row({"NAME", "ID"}))
      .highlight_symbol("> ")
      .highlight_style(Style().bg(Color::DarkGray));
}

TEST(Table, SymbolColumnOnlyWhileARowIsSelected) {
  struct Case {
    const char* name;
    std::optional<std::size_t> selected;
    HighlightSpacing spacing;
    std::vector<std::string> lines;
  };
  // The min column takes what the length column leaves: 12-5=7 cells without the symbol column,
  // 10-5=5 with it; a selection of 7 past the three rows is shown on the last row.
  const std::vector<Case> cases = {
      {"no selection", std::nullopt, HighlightSpacing::WhenSelected,
       {"NAME   ID   ", "a      1    ", "b      2    ", "c      3    "}},
      {"second row selected", 1, HighlightSpacing::WhenSelected,
       {"  NAME ID   ", "  a    1    ", "> b    2    ", "  c    3    "}},
      {"selection past the end shows the last row", 7, HighlightSpacing::WhenSelected,
       {"  NAME ID   ", "  a    1    ", "  b    2    ", "> c    3    "}},
      {"column kept without selection", std::nullopt, HighlightSpacing::Always,
       {"  NAME ID   ", "  a    1    ", "  b    2    ", "  c    3    "}},
  };
  for (const auto& c : cases) {
    Buffer buf(Rect{0, 0, 12, 4});
    TableState state{c.selected, 0};
    letters().highlight_spacing(c.spacing).render(buf.area(), buf, state);
    EXPECT_EQ(buf.lines(), c.lines) << c.name;
  }
}

TEST(Table, HighlightStyleCoversTheSelectedRow) {
  Buffer buf(Rect{0, 0, 12, 4});
  TableState state{0, 0};
  // The selected row's own bold and the highlight background cover every cell of the row, the
  // symbol column included, while the cell's own red stays on its text.
  Table({Row({TableCell("a", Style().fg(Color::Red)), TableCell("1")}, Style().bold()), Row({"b", "2"})},
        {Constraint::min(4), Constraint::length(5)})
      .highlight_symbol("> ")
      .highlight_style(Style().bg(Color::DarkGray))
      .render(buf.area(), buf, state);
  for (std::uint16_t x = 0; x < 12; ++x) {
    EXPECT_EQ(buf.at(x, 0).bg, Color::DarkGray) << x;
    EXPECT_EQ(buf.at(x, 0).modifier, Modifier::Bold) << x;
    EXPECT_EQ(buf.at(x, 1).bg, Color::Reset) << x;
  }
  EXPECT_EQ(buf.at(2, 0).fg, Color::Red);
}

// Rows are numbered from 1, so each row's text is its 1-based position.
std::vector<Row> numbered(int count) {
  std::vector<Row> rows;
  for (int i = 1; i <= count; ++i) rows.push_back(Row({TableCell(std::to_string(i))}));
  return rows;
}

TEST(Table, ScrollsAsLittleAsNeededToShowTheSelection) {
  struct Case {
    const char* name;
    std::size_t selected;
    std::size_t offset;
    std::size_t first_shown;  // 1-based row number
  };
  // Room for ten rows below the header.
  const std::vector<Case> cases = {
      {"selection in view from the top", 9, 0, 1},
      {"selection below: it becomes the last row", 24, 0, 16},
      {"selection above: it becomes the first row", 3, 15, 4},
      {"offset kept while the selection is in view", 20, 15, 16},
      {"offset past the end comes back", 29, 50, 21},
  };
  // Trace: height 11 leaves ten rows below the header; selection 24 below offset 0 moves the
  // offset to 24-9=15, so row 16 shows first; offset 50 past the 30 rows, with selection 29,
  // becomes 20.
  for (const auto& c : cases) {
    Buffer buf(Rect{0, 0, 6, 11});
    TableState state{c.selected, c.offset};
    Table(numbered(30), {Constraint::min(3)}).header(Row({"N"})).highlight_symbol("> ").render(buf.area(), buf, state);
    EXPECT_EQ(state.offset, c.first_shown - 1) << c.name;
    const std::string number = std::to_string(c.first_shown);
    // Row 1 is the first data row; substr(2) drops the symbol column, and the number is padded to
    // the 4-cell column.
    EXPECT_EQ(buf.row_text(1).substr(2), number + std::string(4 - number.size(), ' ')) << c.name;
    EXPECT_EQ(state.selected, c.selected) << c.name;  // the selection itself is left alone
  }
}

TEST(Table, HeaderOnlyWhenNoRows) {
  Buffer buf(Rect{0, 0, 8, 3});
  TableState state{0, 0};
  // With no rows nothing is drawn below the header, and no symbol column appears even though
  // selected is 0.
  Table({}, {Constraint::min(4)}).header(Row({"NAME"})).highlight_symbol("> ").render(buf.area(), buf, state);
  EXPECT_EQ(buf.lines(), (std::vector<std::string>{"NAME    ", "        ", "        "}));
}

}  // namespace
}  // namespace brv::tui
