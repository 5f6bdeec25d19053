#pragma once

// Splits a rectangle into a row or a column of parts by constraints.
//
// Each part first gets what its constraint asks for: Length(n), Max(n) and
// Min(n) ask for n cells, Percentage(p) for p% of the space, Ratio(a, b) for
// a/b of it, Fill(w) for nothing. Space left over goes to the Fill parts in
// proportion to their weights; without Fill parts, to the Min parts in equal
// shares; without either it stays empty, placed by the flex: after the parts
// (Start), before them (End) or half on each side (Center). When the space
// is short, parts give way in this order: Percentage and Ratio first, then
// Length and Max, and Min last, each group in proportion to its sizes; the
// spacing between parts stays, unless it would leave a part without a cell.

#include <cstdint>
#include <vector>

#include "tui/rect.h"

namespace brv::tui {

struct Constraint {
  enum class Kind { Min, Max, Length, Percentage, Ratio, Fill };
  Kind kind = Kind::Length;
  std::uint32_t value = 0;
  std::uint32_t denominator = 1;  // of Ratio

  static Constraint min(std::uint16_t n) { return {Kind::Min, n, 1}; }
  static Constraint max(std::uint16_t n) { return {Kind::Max, n, 1}; }
  static Constraint length(std::uint16_t n) { return {Kind::Length, n, 1}; }
  static Constraint percentage(std::uint16_t p) { return {Kind::Percentage, p, 1}; }
  static Constraint ratio(std::uint32_t numerator, std::uint32_t denominator) {
    return {Kind::Ratio, numerator, denominator};
  }
  static Constraint fill(std::uint16_t weight) { return {Kind::Fill, weight, 1}; }

  bool operator==(const Constraint&) const = default;
};

enum class Direction { Horizontal, Vertical };
enum class Flex { Start, End, Center };

class Layout {
public:
  Layout(Direction direction, std::vector<Constraint> constraints)
      : direction_(direction), constraints_(std::move(constraints)) {}
  static Layout horizontal(std::vector<Constraint> constraints) {
    return Layout(Direction::Horizontal, std::move(constraints));
  }
  static Layout vertical(std::vector<Constraint> constraints) {
    return Layout(Direction::Vertical, std::move(constraints));
  }

  Layout& flex(Flex f) { flex_ = f; return *this; }
  // Empty cells between neighbouring parts (fewer when the area is too small).
  Layout& spacing(std::uint16_t cells) { spacing_ = cells; return *this; }

  // One rectangle per constraint, in order, covering `area` across.
  std::vector<Rect> split(Rect area) const;

private:
  Direction direction_;
  std::vector<Constraint> constraints_;
  Flex flex_ = Flex::Start;
  std::uint16_t spacing_ = 0;
};

// A rectangle of the given size centred in `area` (cut to the area), as the
// layouts [Min(0), Length(n), Min(0)] place it across and down.
Rect centered_rect(Rect area, std::uint16_t width, std::uint16_t height);

}  // namespace brv::tui
