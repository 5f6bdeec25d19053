#pragma once

// A frame around an area: borders on any of its sides, drawn with a border
// set, and title lines set into the top and bottom borders.

#include <cstdint>
#include <string_view>
#include <vector>

#include "tui/buffer.h"
#include "tui/rect.h"
#include "tui/style.h"
#include "tui/text.h"

namespace brv::tui {

enum class Borders : std::uint8_t {
  None = 0,
  Top = 1 << 0,
  Right = 1 << 1,
  Bottom = 1 << 2,
  Left = 1 << 3,
  All = 0x0F,
};

constexpr Borders operator|(Borders a, Borders b) {
  return static_cast<Borders>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr bool has(Borders set, Borders side) {
  return (static_cast<std::uint8_t>(set) & static_cast<std::uint8_t>(side)) != 0;
}

struct BorderSet {
  std::string_view top_left, top_right, bottom_left, bottom_right;
  std::string_view vertical_left, vertical_right;
  std::string_view horizontal_top, horizontal_bottom;
};

inline constexpr BorderSet kPlainBorder{"┌", "┐", "└", "┘", "│", "│", "─", "─"};
inline constexpr BorderSet kRoundedBorder{"╭", "╮", "╰", "╯", "│", "│", "─", "─"};
inline constexpr BorderSet kDoubleBorder{"╔", "╗", "╚", "╝", "║", "║", "═", "═"};
inline constexpr BorderSet kThickBorder{"┏", "┓", "┗", "┛", "┃", "┃", "━", "━"};

enum class TitlePosition { Top, Bottom };

class Block {
public:
  Block() = default;
  // A block with all four borders.
  static Block bordered() { return Block().borders(Borders::All); }

  Block& borders(Borders b) { borders_ = b; return *this; }
  Block& border_set(const BorderSet& set) { set_ = set; return *this; }
  Block& border_style(Style s) { border_style_ = s; return *this; }
  // Laid over the whole area before anything is drawn.
  Block& style(Style s) { style_ = s; return *this; }
  // Laid over every title, under the titles' own styles.
  Block& title_style(Style s) { title_style_ = s; return *this; }
  // The alignment of titles whose line sets none (left by default).
  Block& title_alignment(Alignment a) { title_alignment_ = a; return *this; }
  Block& title(Line line, TitlePosition position = TitlePosition::Top) {
    titles_.push_back({std::move(line), position});
    return *this;
  }
  Block& title_bottom(Line line) { return title(std::move(line), TitlePosition::Bottom); }

  // The area inside the borders; a side without a border but with titles
  // loses its row to them.
  Rect inner(Rect area) const;
  void render(Rect area, Buffer& buf) const;

private:
  struct Title {
    Line line;
    TitlePosition position;
  };
  void render_titles(Rect area, Buffer& buf, TitlePosition position) const;
  bool has_titles(TitlePosition position) const;

  Borders borders_ = Borders::None;
  BorderSet set_ = kPlainBorder;
  Style border_style_;
  Style style_;
  Style title_style_;
  Alignment title_alignment_ = Alignment::Left;
  std::vector<Title> titles_;
};

}  // namespace brv::tui
