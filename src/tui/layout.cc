#include "tui/layout.h"

#include <algorithm>
#include <numeric>

namespace brv::tui {
namespace {

using Kind = Constraint::Kind;

// The order in which parts give way when space is short (lower first).
int yield_rank(Kind kind) {
  switch (kind) {
    case Kind::Fill: return 0;
    case Kind::Percentage:
    case Kind::Ratio: return 1;
    case Kind::Length:
    case Kind::Max: return 2;
    case Kind::Min: return 3;
  }
  return 3;
}

std::uint32_t wanted(const Constraint& c, std::uint32_t space) {
  switch (c.kind) {
    case Kind::Min:
    case Kind::Max:
    case Kind::Length: return c.value;
    case Kind::Percentage: return space * std::min<std::uint32_t>(c.value, 100) / 100;
    case Kind::Ratio:
      if (c.denominator == 0) return 0;
      return static_cast<std::uint32_t>(std::min<std::uint64_t>(
          static_cast<std::uint64_t>(space) * c.value / c.denominator, space));
    case Kind::Fill: return 0;
  }
  return 0;
}

// Takes `amount` (at most the sum) away from the chosen sizes in proportion
// to each; the cells lost to rounding come off the last parts first.
void shrink(std::vector<std::uint32_t>& sizes, const std::vector<std::size_t>& chosen, std::uint32_t amount) {
  std::uint64_t total = 0;
  for (auto i : chosen) total += sizes[i];
  if (total == 0 || amount == 0) return;
  std::uint32_t taken = 0;
  for (auto i : chosen) {
    const auto cut = static_cast<std::uint32_t>(static_cast<std::uint64_t>(sizes[i]) * amount / total);
    sizes[i] -= cut;
    taken += cut;
  }
  for (auto it = chosen.rbegin(); taken < amount; ) {
    if (sizes[*it] > 0) {
      --sizes[*it];
      ++taken;
    }
    if (++it == chosen.rend()) it = chosen.rbegin();
  }
}

// Adds `amount` to the chosen sizes in proportion to their weights (equal
// shares when every weight is 0); the cells left by rounding go to the last
// parts first.
void grow(std::vector<std::uint32_t>& sizes, const std::vector<std::size_t>& chosen,
          const std::vector<std::uint32_t>& weights, std::uint32_t amount) {
  if (chosen.empty() || amount == 0) return;
  std::uint64_t total = 0;
  for (auto i : chosen) total += weights[i];
  std::uint32_t given = 0;
  for (auto i : chosen) {
    const std::uint64_t w = total == 0 ? 1 : weights[i];
    const std::uint64_t all = total == 0 ? chosen.size() : total;
    const auto share = static_cast<std::uint32_t>(w * amount / all);
    sizes[i] += share;
    given += share;
  }
  for (auto it = chosen.rbegin(); given < amount; ++it) {
    if (it == chosen.rend()) it = chosen.rbegin();
    if (total != 0 && weights[*it] == 0) continue;
    ++sizes[*it];
    ++given;
  }
}

}  // namespace

std::vector<Rect> Layout::split(Rect area) const {
  const std::size_t n = constraints_.size();
  std::vector<Rect> out;
  if (n == 0) return out;
  const bool across = direction_ == Direction::Horizontal;
  const std::uint32_t space = across ? area.width : area.height;
  const std::uint32_t gaps = static_cast<std::uint32_t>(n - 1);
  std::uint32_t spacing = gaps > 0 ? std::min<std::uint32_t>(spacing_, space / gaps) : 0;
  std::uint32_t room = space - spacing * gaps;

  std::vector<std::uint32_t> sizes(n);
  auto ask = [&] {
    for (std::size_t i = 0; i < n; ++i) sizes[i] = wanted(constraints_[i], room);
    return std::accumulate(sizes.begin(), sizes.end(), std::uint64_t{0});
  };
  std::uint64_t asked = ask();
  // The spacing stays when space is short and the parts give way instead
  // (a table keeps a blank column between its columns); it shrinks only
  // where it would leave a part without a single cell.
  if (asked > room && room < n && spacing > 0) {
    spacing = space > n ? std::min<std::uint32_t>(spacing, static_cast<std::uint32_t>(space - n) / gaps) : 0;
    room = space - spacing * gaps;
    asked = ask();
  }

  std::uint32_t leading = 0;
  if (asked > room) {
    auto deficit = static_cast<std::uint32_t>(std::min<std::uint64_t>(asked - room, UINT32_MAX));
    for (int rank = 0; rank <= 3 && deficit > 0; ++rank) {
      std::vector<std::size_t> chosen;
      std::uint32_t available = 0;
      for (std::size_t i = 0; i < n; ++i) {
        if (yield_rank(constraints_[i].kind) == rank) {
          chosen.push_back(i);
          available += sizes[i];
        }
      }
      const std::uint32_t cut = std::min(deficit, available);
      shrink(sizes, chosen, cut);
      deficit -= cut;
    }
  } else {
    const auto excess = static_cast<std::uint32_t>(room - asked);
    std::vector<std::size_t> fills, mins;
    std::vector<std::uint32_t> weights(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
      if (constraints_[i].kind == Kind::Fill) {
        fills.push_back(i);
        weights[i] = constraints_[i].value;
      }
      if (constraints_[i].kind == Kind::Min) mins.push_back(i);
    }
    if (!fills.empty()) {
      grow(sizes, fills, weights, excess);
    } else if (!mins.empty()) {
      grow(sizes, mins, std::vector<std::uint32_t>(n, 0), excess);
    } else if (flex_ == Flex::End) {
      leading = excess;
    } else if (flex_ == Flex::Center) {
      leading = excess / 2;
    }
  }

  std::uint32_t pos = (across ? area.x : area.y) + leading;
  for (std::size_t i = 0; i < n; ++i) {
    const auto start = static_cast<std::uint16_t>(std::min<std::uint32_t>(pos, UINT16_MAX));
    const auto size = static_cast<std::uint16_t>(sizes[i]);
    out.push_back(across ? Rect{start, area.y, size, area.height} : Rect{area.x, start, area.width, size});
    pos += sizes[i] + spacing;
  }
  return out;
}

Rect centered_rect(Rect area, std::uint16_t width, std::uint16_t height) {
  const auto rows = Layout::vertical({Constraint::min(0), Constraint::length(height), Constraint::min(0)})
                        .flex(Flex::Center)
                        .split(area);
  return Layout::horizontal({Constraint::min(0), Constraint::length(width), Constraint::min(0)})
      .flex(Flex::Center)
      .split(rows[1])[1];
}

}  // namespace brv::tui
