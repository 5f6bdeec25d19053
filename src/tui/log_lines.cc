/*
 * Cuts a log text into display lines, each kept as an offset and a length into the object's own
 * copy of the text, so reading a line copies nothing; update does no work when the text and the
 * width match the last cut.
 */
#include "tui/log_lines.h"

#include "text/utf8.h"

namespace brv::tui {

void LogLines::update(std::string_view text, std::size_t width) {
  if (cut_ && width == width_ && text == text_) return;
  cut_ = true;
  text_.assign(text);
  width_ = width;
  pieces_.clear();

  const std::string_view all(text_);
  std::size_t start = 0;
  while (start < all.size()) {
    const std::size_t feed = all.find('\n', start);
    std::size_t end = feed == std::string_view::npos ? all.size() : feed;
    const std::size_t next = feed == std::string_view::npos ? all.size() : feed + 1;
    if (feed != std::string_view::npos && end > start && all[end - 1] == '\r') --end;

    if (width == 0 || end - start <= width) {
      pieces_.push_back({start, end - start});
    } else {
      std::size_t piece = start;
      while (piece < end) {
        std::size_t stop = piece;
        while (stop < end) {
          const std::size_t size = text::lenient_char_length(all.substr(0, end), stop);
          if (stop + size - piece > width) break;
          stop += size;
        }
        // When even the first character is longer than the width, it becomes a piece on its own,
        // so the loop always moves forward.
        if (stop == piece) stop += text::lenient_char_length(all.substr(0, end), piece);
        pieces_.push_back({piece, stop - piece});
        piece = stop;
      }
    }
    start = next;
  }
}

}  // namespace brv::tui
