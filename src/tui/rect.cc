/*
 * Finds the edges of a rectangle and the overlap of two rectangles in 16-bit cells, with sums
 * capped at 65535 so an edge near the top of the range never wraps to a small value.
 */
#include "tui/rect.h"

#include <algorithm>

namespace brv::tui {
namespace {

std::uint16_t clamped_sum(std::uint16_t a, std::uint16_t b) {
  const std::uint32_t sum = static_cast<std::uint32_t>(a) + b;
  return static_cast<std::uint16_t>(std::min<std::uint32_t>(sum, UINT16_MAX));
}

}  // namespace

std::uint16_t Rect::right() const { return clamped_sum(x, width); }
std::uint16_t Rect::bottom() const { return clamped_sum(y, height); }

Rect Rect::intersection(const Rect& other) const {
  const std::uint16_t x1 = std::max(x, other.x);
  const std::uint16_t y1 = std::max(y, other.y);
  const std::uint16_t x2 = std::min(right(), other.right());
  const std::uint16_t y2 = std::min(bottom(), other.bottom());
  // When there is no overlap, the result is an empty rectangle at the larger top-left corner, not
  // a negative size.
  if (x2 <= x1 || y2 <= y1) return Rect{x1, y1, 0, 0};
  return Rect{x1, y1, static_cast<std::uint16_t>(x2 - x1), static_cast<std::uint16_t>(y2 - y1)};
}

}  // namespace brv::tui
