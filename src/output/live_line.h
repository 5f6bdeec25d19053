#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// The one mechanism under the spinner and the progress bar: a line on a
// terminal redrawn on a background ticker, at most 20 times a second, erased
// or left in place when it ends.
namespace brv::output {

// What a line shows: `styled` is written (colours included), `plain` is the
// same text without escapes, to count the rows it takes.
struct LineText {
  std::string styled;
  std::string plain;
};

class LiveLine {
public:
  // Draws `render(tick, final, width)` on `fd`: tick counts the ticker's
  // steps, final is set for the last drawing of a line left on screen, width
  // is the terminal's columns (0 when unknown). The renderer runs under the
  // line's lock, so it may read what update() changes.
  using Render = std::function<LineText(std::size_t tick, bool final, std::size_t width)>;

  LiveLine(int fd, std::chrono::milliseconds tick, Render render);
  ~LiveLine();  // ends as stop_and_leave() when not stopped yet
  LiveLine(const LiveLine&) = delete;
  LiveLine& operator=(const LiveLine&) = delete;

  // Draws once and starts the ticker.
  void start();
  // Runs `change` under the lock, then redraws when the rate allows.
  void update(const std::function<void()>& change);
  // Runs `change` under the lock (when given), draws the final line with a
  // line break and leaves it; later calls do nothing.
  void stop_and_leave(const std::function<void()>& change = {});
  // Erases the line; the cursor is back at its start.
  void stop_and_clear();

private:
  template <typename Finish>
  void stop(Finish finish);
  void run_ticker();
  bool take_token();
  std::string clear_sequence() const;
  void draw(bool final);
  void clear();

  int fd_;
  std::chrono::milliseconds tick_interval_;
  Render render_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::size_t tick_ = 0;
  bool finished_ = false;
  std::size_t rows_on_screen_ = 0;  // rows of the last drawn line, 0 when none
  double tokens_;
  std::chrono::steady_clock::time_point refilled_;
  std::thread ticker_;
};

}  // namespace brv::output
