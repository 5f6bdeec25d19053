#pragma once

// A text drawn in an area: each line aligned on its own, either cut at the
// area's right edge or wrapped at word boundaries, and scrolled down by a
// number of display lines.

#include <cstdint>
#include <optional>

#include "tui/block.h"
#include "tui/buffer.h"
#include "tui/rect.h"
#include "tui/style.h"
#include "tui/text.h"

namespace brv::tui {

struct Wrap {
  // Drop the white space that starts a line instead of keeping it as indentation.
  bool trim = false;
};

class Paragraph {
public:
  explicit Paragraph(Text text) : text_(std::move(text)) {}

  Paragraph& block(Block b) { block_ = std::move(b); return *this; }
  // Laid over the whole area (the block's too) before anything is drawn.
  Paragraph& style(Style s) { style_ = s; return *this; }
  // The alignment of lines that set none themselves (nor their text).
  Paragraph& alignment(Alignment a) { alignment_ = a; return *this; }
  Paragraph& wrap(Wrap w) { wrap_ = w; return *this; }
  // The number of display lines (after wrapping) left out at the top.
  Paragraph& scroll(std::uint16_t lines) { scroll_ = lines; return *this; }

  void render(Rect area, Buffer& buf) const;

private:
  Text text_;
  std::optional<Block> block_;
  Style style_;
  Alignment alignment_ = Alignment::Left;
  std::optional<Wrap> wrap_;
  std::uint16_t scroll_ = 0;
};

}  // namespace brv::tui
