#pragma once

// A log text as display lines no longer than a width in bytes: the text is
// split at line feeds (a carriage return before one goes with it; a final
// line feed opens no further line) and each line too long for the width is
// cut into pieces, each the longest prefix of at most `width` bytes that ends
// on a character boundary (one character when not even that fits). Width 0
// leaves lines whole. Widths are bytes, not columns, so lines of multi-byte
// characters come out shorter than the width on screen.
//
// The cutting is done again only when the text or the width changes, so a
// screen drawn ten times a second cuts a long log once per new log text:
//
//   LogLines lines;
//   lines.update(screen.logs, inner.width);
//   for (std::size_t i = first; i < lines.size(); ++i) draw(lines.line(i));

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace brv::tui {

class LogLines {
public:
  // Cuts `text` at `width` unless that is what the lines already hold.
  void update(std::string_view text, std::size_t width);

  std::size_t size() const { return pieces_.size(); }
  std::string_view line(std::size_t i) const { return std::string_view(text_).substr(pieces_[i].begin, pieces_[i].size); }

private:
  struct Piece {
    std::size_t begin = 0;
    std::size_t size = 0;
  };
  bool cut_ = false;
  std::string text_;
  std::size_t width_ = 0;
  // Offsets into text_, so a copied or moved LogLines stays whole.
  std::vector<Piece> pieces_;
};

}  // namespace brv::tui
