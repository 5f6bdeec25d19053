/*
 * Tests the small drawing pieces the screens are built from: timestamp formatting, key-hint lines,
 * rule, label and loading lines, spinner glyphs, bordered blocks, centred message panels, the
 * retry panel and the selectable table. Each test either compares Line values directly or renders
 * into a small buffer and checks its text and cell styles.
 */
#include "workers_ui/ui/elements.h"

#include <gtest/gtest.h>

namespace brv::workers_ui::ui {
namespace {

TEST(Elements, FormatTimestamp) {
  // From these cases, the T becomes a space, and the fraction and trailing Zs are dropped. Text
  // without a T is cut at the first dot, and text that is only Zs becomes empty.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"2025-01-15T10:30:00.000Z", "2025-01-15 10:30:00"},
      {"2025-01-15T10:30:00Z", "2025-01-15 10:30:00"},
      {"2025-01-15T10:30:00ZZ", "2025-01-15 10:30:00"},
      {"2025-01-15", "2025-01-15"},
      {"", ""},
      {"ZZZ", ""},
      {"1.2.3", "1"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(format_timestamp(in), out) << in;
}

TEST(Elements, KeyHintsLine) {
  const tui::Style dim = tui::Style().dim();
  const tui::Style key = tui::Style().bold().dim();
  // An empty hint list still gives the leading and trailing space spans.
  EXPECT_EQ(key_hints_line({}), (tui::Line{tui::Span(" "), tui::Span(" ")}));
  EXPECT_EQ(key_hints_line({{"r", "retry"}}), (tui::Line{tui::Span(" "), tui::Span("r", key), tui::Span(" retry", dim), tui::Span(" ")}));
  EXPECT_EQ(key_hints_line({{"\u2191\u2193", "navigate"}, {"q", "quit"}}).plain(),
            " \u2191\u2193 navigate \u00b7 q quit ");
  // The spans run space, key, label, separator, so index 3 is the dim " · " between the two pairs.
  EXPECT_EQ(key_hints_line({{"a", "b"}, {"c", "d"}}).spans[3], tui::Span(" \u00b7 ", dim));
}

TEST(Elements, SmallLines) {
  EXPECT_EQ(rule_line(0, 0), tui::Line("", tui::Style().dim()));
  // The first argument is the indent in spaces, the second the number of rule characters.
  EXPECT_EQ(rule_line(2, 3), tui::Line("  \u2500\u2500\u2500", tui::Style().dim()));
  EXPECT_EQ(labelled_line("Worker ID", "w-1"),
            (tui::Line{tui::Span("  Worker ID      ", tui::Style().fg(tui::Color::Cyan)), tui::Span("w-1")}));
  // The tick argument picks the spinner glyph placed before the dim text.
  EXPECT_EQ(loading_line(11, "Loading runs\u2026"), tui::Line("\u2819 Loading runs\u2026", tui::Style().dim()));
  EXPECT_EQ(spinner_frame(0), "\u280b");
  EXPECT_EQ(spinner_frame(19), "\u280f");
}

TEST(Elements, StyledBlock) {
  // The title in the top border is bold. The bottom border holds the hints, whose dim label also
  // keeps the title's bold.
  tui::Buffer buf(tui::Rect{0, 0, 12, 3});
  styled_block("Workers", key_hints_line({{"q", "quit"}})).render(buf.area(), buf);
  EXPECT_EQ(buf.lines(), (std::vector<std::string>{"\u256d Workers \u2500\u256e", "\u2502          \u2502",
                                                   "\u2570 q quit \u2500\u2500\u256f"}));
  EXPECT_EQ(buf.at(2, 0).modifier, tui::Modifier::Bold);
  EXPECT_EQ(buf.at(0, 0).modifier, tui::Modifier::None);
  EXPECT_EQ(buf.at(2, 2).modifier, tui::Modifier::Bold | tui::Modifier::Dim);  // the key
  EXPECT_EQ(buf.at(4, 2).modifier, tui::Modifier::Bold | tui::Modifier::Dim);  // its label: dim over the title's bold
}

// Renders message_panel titled "T" into a fresh buffer and returns its rows as strings.
std::vector<std::string> panel(std::uint16_t width, std::uint16_t height, std::vector<tui::Line> lines) {
  tui::Buffer buf(tui::Rect{0, 0, width, height});
  tui::Frame frame(buf);
  message_panel(frame, buf.area(), "T", std::move(lines));
  return buf.lines();
}

TEST(Elements, MessagePanel) {
  struct Case {
    const char* name;
    std::uint16_t height;
    std::vector<tui::Line> lines;
    std::vector<std::string> screen;
  };
  // Ten columns: eight inside, the text in the middle four.
  const std::string top = "\u256d T \u2500\u2500\u2500\u2500\u2500\u256e";
  const std::string side = "\u2502        \u2502";
  const std::string bottom = "\u2570\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u256f";
  const std::string centred_ab = "\u2502   ab   \u2502";
  // One line sits on inner row (n - 1) / 2: the third of five, the second of four. Extra lines
  // start at the top and are cut off. "ab cd" wraps in four columns but keeps only one line, and a
  // left-aligned line starts at the middle region's edge.
  const std::vector<Case> cases = {
      {"one line, five inner rows: third row", 7, {tui::Line("ab")}, {top, side, side, centred_ab, side, side, bottom}},
      {"one line, four inner rows: second row", 6, {tui::Line("ab")}, {top, side, centred_ab, side, side, bottom}},
      {"more lines than rows start at the top", 4, {tui::Line("a"), tui::Line("b"), tui::Line("c")},
       {top, "\u2502   a    \u2502", "\u2502   b    \u2502", bottom}},
      {"wrapped to the middle columns, cut to the line count", 5, {tui::Line("ab cd")}, {top, side, centred_ab, side, bottom}},
      {"a line keeps its own alignment", 3, {tui::Line("ab").aligned(tui::Alignment::Left)},
       {top, "\u2502  ab    \u2502", bottom}},
  };
  for (const auto& c : cases) EXPECT_EQ(panel(10, c.height, c.lines), c.screen) << c.name;
}

TEST(Elements, RetryPanel) {
  tui::Buffer buf(tui::Rect{0, 0, 20, 5});
  tui::Frame frame(buf);
  // The panel covers rows 1 to 4: the red message lands on row 3 and the dim retry hint on row 4.
  retry_panel(frame, tui::Rect{0, 1, 20, 4}, "boom");
  EXPECT_EQ(buf.row_text(3), "        boom        ");
  EXPECT_EQ(buf.row_text(4), "  Press r to retry  ");
  EXPECT_EQ(buf.at(8, 3).fg, tui::Color::Red);
  EXPECT_EQ(buf.at(2, 4).modifier, tui::Modifier::Dim);
}

TEST(Elements, StyledTable) {
  tui::Buffer buf(tui::Rect{0, 0, 12, 3});
  // Row 1 is selected, so "b" gets the arrow marker, a dark grey background and bold across the
  // full width, while row "a" keeps the default background.
  tui::TableState state{1, 0};
  styled_table(tui::Row({"NAME"}), {tui::Row({"a"}), tui::Row({"b"})}, {tui::Constraint::min(4)}).render(buf.area(), buf, state);
  EXPECT_EQ(buf.lines(), (std::vector<std::string>{"  NAME      ", "  a         ", "\u25b8 b         "}));
  EXPECT_EQ(buf.at(2, 0).modifier, tui::Modifier::Bold | tui::Modifier::Dim);
  EXPECT_EQ(buf.at(0, 2).bg, tui::Color::DarkGray);
  EXPECT_EQ(buf.at(11, 2).modifier, tui::Modifier::Bold);
  EXPECT_EQ(buf.at(11, 1).bg, tui::Color::Reset);
}

}  // namespace
}  // namespace brv::workers_ui::ui
