#pragma once

// Cutting styled lines to a width: word wrapping and truncation, on
// graphemes that carry their resolved style.

#include <cstddef>
#include <string>
#include <vector>

#include "tui/style.h"
#include "tui/text.h"

namespace brv::tui {

struct StyledGrapheme {
  std::string symbol;
  int width = 1;
  Style style;

  bool operator==(const StyledGrapheme&) const = default;
};

using GraphemeRow = std::vector<StyledGrapheme>;

// The graphemes of `line`, each with `base`, the line's style and its span's
// style laid over one another. A mark that starts a span joins the last
// grapheme of the span before it.
GraphemeRow styled_graphemes(const Line& line, Style base);

// Breaks a row into rows at most `width` columns wide. Breaks fall at white
// space, which is dropped there; a word wider than `width` is split between
// graphemes. The row's leading white space is kept (as indentation) unless
// `trim` is set. An empty row, or one of white space only, gives one empty
// row. A width of 0 gives no rows.
std::vector<GraphemeRow> word_wrap(const GraphemeRow& row, std::size_t width, bool trim);

// The leading graphemes of a row that fit in `width` columns.
GraphemeRow truncate(const GraphemeRow& row, std::size_t width);

std::size_t row_width(const GraphemeRow& row);

}  // namespace brv::tui
