/*
 * Turns a Line into a row of styled graphemes and cuts such rows to a width. styled_graphemes lays
 * the base, line and span styles over one another and joins zero-width clusters to the grapheme
 * before them. word_wrap and truncate then cut by summing grapheme widths, and row_width gives the
 * width a renderer uses for alignment.
 */
#include "tui/reflow.h"

#include "tui/graphemes.h"

namespace brv::tui {

GraphemeRow styled_graphemes(const Line& line, Style base) {
  GraphemeRow out;
  const Style line_style = base.patch(line.style);
  for (const auto& span : line.spans) {
    const Style style = line_style.patch(span.style);
    for (auto& g : graphemes(span.content)) {
      // A width-0 cluster at the very start of the line has nothing to join and is dropped.
      if (g.width == 0) {
        if (!out.empty()) out.back().symbol += g.symbol;
        continue;
      }
      out.push_back(StyledGrapheme{std::move(g.symbol), g.width, style});
    }
  }
  return out;
}

std::size_t row_width(const GraphemeRow& row) {
  std::size_t w = 0;
  for (const auto& g : row) w += static_cast<std::size_t>(g.width);
  return w;
}

std::vector<GraphemeRow> word_wrap(const GraphemeRow& row, std::size_t width, bool trim) {
  std::vector<GraphemeRow> rows;
  if (width == 0) return rows;
  GraphemeRow current;
  std::size_t current_width = 0;

  auto emit = [&] {
    rows.push_back(std::move(current));
    current.clear();
    current_width = 0;
  };
  // Places graphemes, starting new rows where they no longer fit.
  auto place = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      const auto w = static_cast<std::size_t>(row[i].width);
      // The non-empty check lets a grapheme wider than width start a row alone, so wrapping still
      // moves forward; that row is then wider than width.
      if (!current.empty() && current_width + w > width) emit();
      current.push_back(row[i]);
      current_width += w;
    }
  };

  std::size_t i = 0;
  const std::size_t n = row.size();
  // Leading white space: indentation, or nothing when trimming.
  while (i < n && is_break_space(row[i].symbol)) ++i;
  if (!trim) place(0, i);

  std::size_t gap_from = i, gap_to = i;
  while (i < n) {
    if (is_break_space(row[i].symbol)) {
      gap_from = i;
      while (i < n && is_break_space(row[i].symbol)) ++i;
      gap_to = i;
      continue;
    }
    const std::size_t word_from = i;
    std::size_t word_width = 0;
    while (i < n && !is_break_space(row[i].symbol)) word_width += static_cast<std::size_t>(row[i++].width);
    std::size_t gap_width = 0;
    for (std::size_t g = gap_from; g < gap_to; ++g) gap_width += static_cast<std::size_t>(row[g].width);
    // A word starts the row when the row is empty. It follows its gap when both fit; otherwise the
    // gap is dropped and the word opens a new row. Example: width 10, row "hello" (5), gap 1, word
    // "world" (5): 5 + 1 + 5 = 11 > 10, so "world" starts a new row.
    if (current.empty()) {
      place(word_from, i);
    } else if (current_width + gap_width + word_width <= width) {
      place(gap_from, i);
    } else {
      emit();
      place(word_from, i);
    }
    gap_from = gap_to = i;
  }
  if (!current.empty() || rows.empty()) emit();
  return rows;
}

GraphemeRow truncate(const GraphemeRow& row, std::size_t width) {
  GraphemeRow out;
  std::size_t used = 0;
  for (const auto& g : row) {
    const auto w = static_cast<std::size_t>(g.width);
    if (used + w > width) break;
    out.push_back(g);
    used += w;
  }
  return out;
}

}  // namespace brv::tui
