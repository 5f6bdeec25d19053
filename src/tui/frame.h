#pragma once

// One frame being drawn: the buffer that covers the whole screen, and the
// calls that let widgets draw into a part of it.

#include "tui/buffer.h"
#include "tui/rect.h"

namespace brv::tui {

class Frame {
public:
  explicit Frame(Buffer& buffer) : buffer_(buffer) {}

  Rect area() const { return buffer_.area(); }
  Buffer& buffer() { return buffer_; }

  // Says that the frame shows something that changes with time alone (a
  // spinner, an age): it is drawn again at every chance, even when nothing
  // it is drawn from has changed.
  void mark_animated() { animated_ = true; }
  bool animated() const { return animated_; }

  template <class Widget>
  void render_widget(const Widget& widget, Rect area) {
    widget.render(area, buffer_);
  }
  // For widgets that keep state between frames (a table's selection and offset).
  template <class Widget, class State>
  void render_stateful_widget(const Widget& widget, Rect area, State& state) {
    widget.render(area, buffer_, state);
  }

private:
  Buffer& buffer_;
  bool animated_ = false;
};

}  // namespace brv::tui
