#pragma once

// A one-row bar of tab titles, each padded on both sides and separated by a
// divider, with the selected title in its own style.

#include <cstddef>
#include <optional>
#include <vector>

#include "tui/block.h"
#include "tui/buffer.h"
#include "tui/rect.h"
#include "tui/style.h"
#include "tui/text.h"

namespace brv::tui {

class Tabs {
public:
  explicit Tabs(std::vector<Line> titles) : titles_(std::move(titles)) {}

  Tabs& select(std::size_t index) { selected_ = index; return *this; }
  Tabs& block(Block b) { block_ = std::move(b); return *this; }
  // Laid over the whole area before anything is drawn.
  Tabs& style(Style s) { style_ = s; return *this; }
  // Laid over the selected title (not its padding).
  Tabs& highlight_style(Style s) { highlight_style_ = s; return *this; }
  Tabs& divider(Span s) { divider_ = std::move(s); return *this; }
  Tabs& padding(Line left, Line right) {
    padding_left_ = std::move(left);
    padding_right_ = std::move(right);
    return *this;
  }

  void render(Rect area, Buffer& buf) const;

private:
  std::vector<Line> titles_;
  std::optional<std::size_t> selected_;
  std::optional<Block> block_;
  Style style_;
  Style highlight_style_;
  Span divider_{"│"};
  Line padding_left_{" "};
  Line padding_right_{" "};
};

// Blanks an area and takes away its styles, so a popup drawn on it does not
// show what was under it.
struct Clear {
  void render(Rect area, Buffer& buf) const { buf.clear(area); }
};

}  // namespace brv::tui
