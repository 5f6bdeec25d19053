#pragma once

// Colours, text modifiers and styles of terminal cells. A style names only
// what it changes: a colour it leaves unset keeps the cell's colour, and its
// modifiers are added to or removed from the cell's.

#include <cstdint>
#include <optional>

namespace brv::tui {

// The sixteen standard terminal colours, plus Reset: the terminal's own
// default colour.
enum class Color : std::uint8_t {
  Reset,
  Black,
  Red,
  Green,
  Yellow,
  Blue,
  Magenta,
  Cyan,
  Gray,
  DarkGray,
  LightRed,
  LightGreen,
  LightYellow,
  LightBlue,
  LightMagenta,
  LightCyan,
  White,
};

// A set of text modifiers.
enum class Modifier : std::uint8_t {
  None = 0,
  Bold = 1 << 0,
  Dim = 1 << 1,
  Underlined = 1 << 2,
};

constexpr Modifier operator|(Modifier a, Modifier b) {
  return static_cast<Modifier>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr Modifier operator&(Modifier a, Modifier b) {
  return static_cast<Modifier>(static_cast<std::uint8_t>(a) & static_cast<std::uint8_t>(b));
}
constexpr Modifier operator~(Modifier a) {
  return static_cast<Modifier>(~static_cast<std::uint8_t>(a) & 0x07);
}
constexpr bool contains(Modifier set, Modifier m) { return (set & m) == m && m != Modifier::None; }

inline constexpr Modifier kAllModifiers = Modifier::Bold | Modifier::Dim | Modifier::Underlined;

class Style {
public:
  constexpr Style() = default;

  constexpr Style fg(Color c) const { Style s = *this; s.fg_ = c; return s; }
  constexpr Style bg(Color c) const { Style s = *this; s.bg_ = c; return s; }
  constexpr Style underline_color(Color c) const { Style s = *this; s.underline_ = c; return s; }
  constexpr Style add_modifier(Modifier m) const {
    Style s = *this;
    s.add_ = s.add_ | m;
    s.sub_ = s.sub_ & ~m;
    return s;
  }
  constexpr Style remove_modifier(Modifier m) const {
    Style s = *this;
    s.sub_ = s.sub_ | m;
    s.add_ = s.add_ & ~m;
    return s;
  }
  constexpr Style bold() const { return add_modifier(Modifier::Bold); }
  constexpr Style dim() const { return add_modifier(Modifier::Dim); }

  // This style with `other` laid over it: other's colours where it names
  // them, and its modifier changes applied after this style's.
  constexpr Style patch(Style other) const {
    Style s = *this;
    if (other.fg_) s.fg_ = other.fg_;
    if (other.bg_) s.bg_ = other.bg_;
    if (other.underline_) s.underline_ = other.underline_;
    s.add_ = (s.add_ & ~other.sub_) | other.add_;
    s.sub_ = (s.sub_ & ~other.add_) | other.sub_;
    return s;
  }

  constexpr std::optional<Color> foreground() const { return fg_; }
  constexpr std::optional<Color> background() const { return bg_; }
  constexpr std::optional<Color> underline() const { return underline_; }
  constexpr Modifier added() const { return add_; }
  constexpr Modifier removed() const { return sub_; }

  constexpr bool operator==(const Style&) const = default;

private:
  std::optional<Color> fg_;
  std::optional<Color> bg_;
  std::optional<Color> underline_;
  Modifier add_ = Modifier::None;
  Modifier sub_ = Modifier::None;
};

}  // namespace brv::tui
