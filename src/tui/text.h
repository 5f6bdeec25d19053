#pragma once

// Styled text as the widgets draw it: a span is a run of text in one style,
// a line a row of spans, a text a list of lines. Styles nest: a span's style
// is laid over its line's, a line's over its text's.

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tui/style.h"

namespace brv::tui {

enum class Alignment { Left, Center, Right };

struct Span {
  std::string content;
  Style style;

  Span() = default;
  Span(std::string text, Style s = {}) : content(std::move(text)), style(s) {}
  Span(const char* text, Style s = {}) : content(text), style(s) {}

  std::size_t width() const;
  bool operator==(const Span&) const = default;
};

struct Line {
  std::vector<Span> spans;
  Style style;
  std::optional<Alignment> alignment;

  Line() = default;
  Line(std::string text, Style s = {}) { spans.emplace_back(std::move(text), s); }
  Line(const char* text, Style s = {}) { spans.emplace_back(text, s); }
  Line(std::vector<Span> list) : spans(std::move(list)) {}
  Line(std::initializer_list<Span> list) : spans(list) {}

  Line&& aligned(Alignment a) && { alignment = a; return std::move(*this); }
  Line&& centered() && { return std::move(*this).aligned(Alignment::Center); }
  Line&& styled(Style s) && { style = s; return std::move(*this); }

  std::size_t width() const;
  // The contents of the spans, without styles.
  std::string plain() const;
  bool operator==(const Line&) const = default;
};

struct Text {
  std::vector<Line> lines;
  Style style;
  std::optional<Alignment> alignment;

  Text() = default;
  Text(std::vector<Line> list) : lines(std::move(list)) {}
  Text(std::initializer_list<Line> list) : lines(list) {}
  Text(Line line) { lines.push_back(std::move(line)); }
  Text(std::string text) : Text(raw(text)) {}
  Text(const char* text) : Text(raw(text)) {}

  // One unstyled line per line of `text`: lines end at "\n" (a "\r" before
  // it goes too), and a final "\n" opens no further line.
  static Text raw(std::string_view text);

  std::size_t width() const;  // of the widest line
  std::size_t height() const { return lines.size(); }
  bool operator==(const Text&) const = default;
};

}  // namespace brv::tui
