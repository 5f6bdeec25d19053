#include "tui/log_lines.h"

namespace brv::tui {
namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The bytes of the character at `i`: a lead byte and the continuation bytes
// it announces that follow it; any other byte stands alone.
std::size_t char_size(std::string_view text, std::size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  std::size_t expected = 1;
  if (lead >= 0xC0 && lead < 0xE0) expected = 2;
  else if (lead >= 0xE0 && lead < 0xF0) expected = 3;
  else if (lead >= 0xF0 && lead < 0xF8) expected = 4;
  std::size_t size = 1;
  while (size < expected && i + size < text.size() && is_continuation(static_cast<unsigned char>(text[i + size]))) {
    ++size;
  }
  return size;
}

}  // namespace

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
          const std::size_t size = char_size(all.substr(0, end), stop);
          if (stop + size - piece > width) break;
          stop += size;
        }
        if (stop == piece) stop += char_size(all.substr(0, end), piece);
        pieces_.push_back({piece, stop - piece});
        piece = stop;
      }
    }
    start = next;
  }
}

}  // namespace brv::tui
