/*
 * Implements the double-buffered terminal. buffers_[current_] receives the next frame while the
 * other buffer holds what is on screen; draw() diffs the two, writes the changes, then swaps
 * current_. redraw_all_ forces a screen clear and a diff against an emptied buffer; a resize or a
 * failed write sets it. draw_next_ makes draw_if_changed draw even when nothing is reported
 * changed.
 */
#include "tui/terminal.h"

#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string>

#include "output/stderr_lock.h"
#include "platform/tty.h"
#include "platform/unique_fd.h"
#include "tui/ansi.h"

namespace brv::tui {

Terminal::Terminal(int fd, TerminalOptions options, Rect area)
    : fd_(fd), options_(options), area_(area), buffers_{Buffer(area), Buffer(area)} {}

Result<Terminal> Terminal::create(int fd, TerminalOptions options) {
  // Built with an empty area first because read_area needs the fd and options; the buffers are
  // then sized to the real area.
  Terminal terminal(fd, options, Rect{});
  BRV_TRY(Rect area, terminal.read_area());
  terminal.area_ = area;
  terminal.buffers_[0].resize(area);
  terminal.buffers_[1].resize(area);
  return terminal;
}

Result<Rect> Terminal::read_area() const {
  if (options_.fixed_area) return *options_.fixed_area;
  // errno is cleared so a stale value is not reported; when terminal_size fails without setting
  // errno, ENOTTY is reported.
  errno = 0;
  const auto size = platform::terminal_size(fd_);
  if (!size) {
    const int err = errno != 0 ? errno : ENOTTY;
    return CliError::io("Failed to read the terminal size", error::ErrorSource::from_errno(err));
  }
  return Rect{0, 0, size->cols, size->rows};
}

Status Terminal::write(const std::string& bytes, bool hide_cursor) {
  int err = 0;
  {
    std::unique_lock<std::mutex> lock;
    // The lock is taken only for stderr, so these bytes do not interleave with other output
    // guarded by the same mutex.
    if (fd_ == STDERR_FILENO) lock = std::unique_lock<std::mutex>(output::stderr_mutex());
    // Hidden before the frame's cells appear, not after.
    if (hide_cursor && !cursor_) cursor_ = std::make_unique<platform::HiddenCursorGuard>(fd_);
    err = platform::write_all_or_errno(fd_, bytes);
  }
  if (err != 0) {
    // After a failed write the screen's contents are unknown, so the next frame is drawn whole.
    redraw_all_ = true;
    return CliError::io("Failed to write to the terminal", error::ErrorSource::from_errno(err));
  }
  return {};
}

Status Terminal::draw(const std::function<void(Frame&)>& draw) {
  BRV_TRY(Rect area, read_area());
  if (area != area_) {
    area_ = area;
    buffers_[0].resize(area);
    buffers_[1].resize(area);
    redraw_all_ = true;
  }
  Buffer& next = buffers_[current_];
  Buffer& shown = buffers_[1 - current_];
  next.reset();
  Frame frame(next);
  draw(frame);
  draw_next_ = frame.animated();

  std::string bytes;
  if (redraw_all_) {
    bytes += kClearScreen;
    // Resetting the shown buffer makes the diff compare against a blank screen, matching the
    // cleared terminal.
    shown.reset();
  }
  bytes += encode_updates(shown.diff(next));
  redraw_all_ = false;
  BRV_TRY_STATUS(write(bytes, true));
  // Swapped only after a successful write; on failure the same buffer is drawn into again on the
  // next frame.
  current_ = 1 - current_;
  return {};
}

Status Terminal::draw_if_changed(bool changed, const std::function<void(Frame&)>& draw) {
  if (!changed && !draw_next_ && !redraw_all_) {
    BRV_TRY(Rect area, read_area());
    if (area == area_) return {};
  }
  BRV_TRY_STATUS(this->draw(draw));
  // After a frame drawn because of a change, draw_next_ stays true, so the following call draws
  // once more.
  draw_next_ = draw_next_ || changed;
  return {};
}

Status Terminal::clear() {
  buffers_[1 - current_].reset();
  // The shown buffer now matches the blank screen, so no full redraw is needed; a failed write
  // sets redraw_all_ again.
  redraw_all_ = false;
  draw_next_ = true;
  return write(kClearScreen, false);
}

Status Terminal::show_cursor() {
  if (!cursor_) return {};
  Status status = cursor_->show();
  cursor_.reset();
  return status;
}

}  // namespace brv::tui
