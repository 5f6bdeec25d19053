#pragma once

// A rectangle of terminal cells: the column and row of its top-left cell and
// its size. Coordinates count from 0 at the top-left of the screen.

#include <cstdint>

namespace brv::tui {

struct Rect {
  std::uint16_t x = 0;
  std::uint16_t y = 0;
  std::uint16_t width = 0;
  std::uint16_t height = 0;

  // The column after the last one and the row after the last one (kept
  // within the 16-bit range).
  std::uint16_t right() const;
  std::uint16_t bottom() const;
  std::uint32_t area() const { return static_cast<std::uint32_t>(width) * height; }
  bool is_empty() const { return width == 0 || height == 0; }
  bool contains(std::uint16_t col, std::uint16_t row) const {
    return col >= x && col < right() && row >= y && row < bottom();
  }

  // The part of this rectangle that lies inside `other`.
  Rect intersection(const Rect& other) const;

  bool operator==(const Rect&) const = default;
};

// `value` less `by`, or 0 when `by` is the larger: cell counts never wrap.
constexpr std::uint16_t saturating_sub(std::uint16_t value, std::uint16_t by) {
  return value > by ? static_cast<std::uint16_t>(value - by) : 0;
}

}  // namespace brv::tui
