#pragma once

// A double-buffered terminal: each frame is drawn into a fresh buffer, and
// only the cells that differ from the frame before are written to the
// terminal. The size follows the terminal's window; after a change the
// screen is cleared and drawn whole. The cursor is hidden from the first
// frame on and shown again by show_cursor() or when the terminal object ends
// (and, through the platform guards, on a fatal signal or at exit).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "error/result.h"
#include "platform/raw_mode.h"
#include "tui/buffer.h"
#include "tui/frame.h"
#include "tui/rect.h"

namespace brv::tui {

struct TerminalOptions {
  // Draw into this area instead of asking the terminal for its size (for
  // output that is not a terminal, such as a pipe in tests).
  std::optional<Rect> fixed_area;
};

class Terminal {
public:
  // A terminal writing to `fd`. Fails with an I/O error "Failed to read the
  // terminal size" when the size cannot be read.
  static Result<Terminal> create(int fd, TerminalOptions options = {});

  Terminal(Terminal&&) noexcept = default;
  Terminal& operator=(Terminal&&) = delete;
  Terminal(const Terminal&) = delete;
  ~Terminal() = default;

  // Draws one frame: checks the size, lets `draw` paint the frame, writes
  // the changed cells, hides the cursor, and keeps the frame as the one the
  // next is compared with. Write failures are I/O errors "Failed to write
  // to the terminal"; after one the next frame is drawn whole.
  Status draw(const std::function<void(Frame&)>& draw);

  // Draws one frame as draw() does, but only when it could differ from the
  // one on the screen: when `changed` says what it is drawn from has
  // changed, when the window's size has changed, when the last frame was
  // animated (Frame::mark_animated), or when the last write failed. A frame
  // drawn because something changed is followed by one more, so a widget
  // that settles over two frames shows what it would have shown.
  Status draw_if_changed(bool changed, const std::function<void(Frame&)>& draw);

  // Clears the screen; the next frame is drawn whole.
  Status clear();
  // Shows the cursor again now.
  Status show_cursor();

  // The area of the last frame (or of the terminal before the first).
  Rect area() const { return area_; }
  // What the terminal shows: the last frame drawn.
  const Buffer& screen() const { return buffers_[1 - current_]; }

private:
  Terminal(int fd, TerminalOptions options, Rect area);
  Result<Rect> read_area() const;
  Status write(const std::string& bytes, bool hide_cursor);

  int fd_;
  TerminalOptions options_;
  Rect area_;
  Buffer buffers_[2];
  int current_ = 0;
  bool redraw_all_ = true;
  // Whether the next draw_if_changed must draw although nothing changed.
  bool draw_next_ = true;
  std::unique_ptr<platform::HiddenCursorGuard> cursor_;
};

}  // namespace brv::tui
