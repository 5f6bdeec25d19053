/*
 * Turns a list of changed cells into terminal escape sequences. `encode_updates` walks the cells
 * in order, tracking where the cursor was left and which rendition is active. `append_change`
 * emits SGR parameters only for what differs between two renditions. The output always ends in the
 * terminal's default rendition.
 */
#include "tui/ansi.h"

#include <fmt/format.h>

#include <optional>
#include <utility>

namespace brv::tui {
namespace {

// The palette index of a colour (Reset has none).
int palette_index(Color c) { return static_cast<int>(c) - 1; }

// SGR parameter of a foreground colour; background adds 10.
int foreground_code(Color c) {
  if (c == Color::Reset) return 39;
  const int i = palette_index(c);
  // The first eight palette colours map to 30–37, the next to 90 onward: index 3 gives 33, index 9
  // gives 91 (101 as a background).
  return i < 8 ? 30 + i : 90 + (i - 8);
}

struct Rendition {
  Color fg = Color::Reset;
  Color bg = Color::Reset;
  Color underline = Color::Reset;
  Modifier modifier = Modifier::None;
};

void append_change(std::string& out, const Rendition& from, const Rendition& to) {
  std::string params;
  auto add = [&](std::string_view p) {
    if (!params.empty()) params += ';';
    params += p;
  };
  const Modifier removed = from.modifier & ~to.modifier;
  Modifier added = to.modifier & ~from.modifier;
  // One parameter (22) ends both bold and dim: whichever stays is set again.
  if (contains(removed, Modifier::Bold) || contains(removed, Modifier::Dim)) {
    add("22");
    added = added | (to.modifier & (Modifier::Bold | Modifier::Dim));
  }
  if (contains(removed, Modifier::Underlined)) add("24");
  if (contains(added, Modifier::Bold)) add("1");
  if (contains(added, Modifier::Dim)) add("2");
  if (contains(added, Modifier::Underlined)) add("4");
  if (from.fg != to.fg) add(fmt::format("{}", foreground_code(to.fg)));
  if (from.bg != to.bg) add(fmt::format("{}", foreground_code(to.bg) + 10));
  if (from.underline != to.underline) {
    // Underline colour uses the 256-colour form 58;5;n with the palette index; 59 returns it to
    // the default.
    add(to.underline == Color::Reset ? std::string("59") : fmt::format("58;5;{}", palette_index(to.underline)));
  }
  // Nothing is written when the two renditions match.
  if (!params.empty()) out += fmt::format("\x1b[{}m", params);
}

}  // namespace

std::string encode_updates(const std::vector<CellUpdate>& updates) {
  std::string out;
  Rendition current;
  using Position = std::pair<unsigned, unsigned>;
  std::optional<Position> cursor;
  for (const auto& update : updates) {
    const Cell& cell = *update.cell;
    // The cursor starts unknown, so the first cell always gets a move; the move is 1-based.
    if (cursor != Position{update.x, update.y}) {
      out += fmt::format("\x1b[{};{}H", update.y + 1, update.x + 1);
    }
    const Rendition next{cell.fg, cell.bg, cell.underline_color, cell.modifier};
    append_change(out, current, next);
    current = next;
    out += cell.symbol();
    // A wide cell advances the cursor by two, so the cell after its continuation needs no move.
    cursor = Position{update.x + static_cast<unsigned>(cell.width()), update.y};
  }
  const Rendition plain;
  if (current.fg != plain.fg || current.bg != plain.bg || current.underline != plain.underline ||
      current.modifier != plain.modifier) {
    out += kResetStyle;
  }
  return out;
}

}  // namespace brv::tui
