/*
 * Keeps one live line on a terminal. start() draws it once and starts a ticker thread that redraws
 * it every tick interval. update() applies a change under the same mutex and redraws. The stop
 * paths set finished_, then do the final draw or the erase under that lock, then wake and join the
 * ticker. Redraws pass through a token bucket that refills at kRedrawsPerSecond up to
 * kRedrawBurst, so a burst of updates draws only as often as the bucket allows. Each draw first
 * erases the rows the previous drawing took, counted by live_rows_of, and writes under the shared
 * stderr lock.
 */
#include "output/live_line.h"

#include <algorithm>

#include "output/stderr_lock.h"
#include "platform/tty.h"
#include "platform/unique_fd.h"
#include "text/utf8.h"

namespace brv::output {
namespace {

using LiveClock = std::chrono::steady_clock;

constexpr double kRedrawsPerSecond = 20.0;
constexpr double kRedrawBurst = 20.0;

// Terminal rows the plain text occupies at `width` columns (0: unknown), one
// column per code point.
std::size_t live_rows_of(std::string_view text, std::size_t width) {
  std::size_t rows = 0;
  std::size_t start = 0;
  for (;;) {
    std::size_t lf = text.find('\n', start);
    std::string_view line = text.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start);
    std::size_t cols = text::char_count(line);
    // A non-empty line of 85 code points at width 80 takes (85 + 79) / 80 = 2 rows, and exactly 80
    // takes one; an empty line or an unknown width counts as one row.
    rows += (width == 0 || cols == 0) ? 1 : (cols + width - 1) / width;
    if (lf == std::string_view::npos) break;
    start = lf + 1;
  }
  return rows;
}

}  // namespace

LiveLine::LiveLine(int fd, std::chrono::milliseconds tick, Render render)
    : fd_(fd), tick_interval_(tick), render_(std::move(render)), tokens_(kRedrawBurst), refilled_(LiveClock::now()) {}

LiveLine::~LiveLine() { stop_and_leave(); }

void LiveLine::start() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (take_token()) draw(false);
  }
  ticker_ = std::thread([this] { run_ticker(); });
}

bool LiveLine::take_token() {
  auto now = LiveClock::now();
  double elapsed = std::chrono::duration<double>(now - refilled_).count();
  refilled_ = now;
  // Refill by elapsed time: after 0.1 s with no tokens, 0.1 * 20 = 2 tokens come back, and the cap
  // keeps a long pause from storing more than kRedrawBurst redraws.
  tokens_ = std::min(kRedrawBurst, tokens_ + elapsed * kRedrawsPerSecond);
  if (tokens_ < 1.0) return false;
  tokens_ -= 1.0;
  return true;
}

std::string LiveLine::clear_sequence() const {
  if (rows_on_screen_ == 0) return {};
  std::string out = "\r";
  // The cursor sits on the line's last row, so moving up rows - 1 reaches its first row; ESC[J
  // then erases from there to the end of the screen.
  if (rows_on_screen_ > 1) out.append("\x1b[").append(std::to_string(rows_on_screen_ - 1)).append("A");
  out += "\x1b[J";
  return out;
}

void LiveLine::draw(bool final) {
  std::size_t width = 0;
  if (auto size = platform::terminal_size(fd_)) width = size->cols;
  LineText text = render_(tick_, final, width);
  std::string out = clear_sequence();
  out += text.styled;
  if (final) {
    // A final line is ended by a line break and stays on screen, so there is nothing left for a
    // later clear_sequence to erase.
    out += "\n";
    rows_on_screen_ = 0;
  } else {
    rows_on_screen_ = live_rows_of(text.plain, width);
  }
  // Callers hold mutex_ while the renderer runs and rows_on_screen_ changes; only the write itself
  // takes the stderr lock, so it does not interleave with other stderr writers.
  std::lock_guard<std::mutex> lock(stderr_mutex());
  (void)platform::write_all(fd_, out);
}

void LiveLine::clear() {
  std::string out = clear_sequence();
  rows_on_screen_ = 0;
  if (out.empty()) return;
  std::lock_guard<std::mutex> lock(stderr_mutex());
  (void)platform::write_all(fd_, out);
}

void LiveLine::run_ticker() {
  std::unique_lock<std::mutex> lock(mutex_);
  auto next = LiveClock::now() + tick_interval_;
  while (!finished_) {
    // The predicate makes wait_until return true only once finished_ is set, which ends the loop;
    // false means the deadline passed. next moves by a fixed step, not from now, so draw time does
    // not shift later ticks.
    if (wake_.wait_until(lock, next, [this] { return finished_; })) break;
    next += tick_interval_;
    ++tick_;
    if (take_token()) draw(false);
  }
}

void LiveLine::update(const std::function<void()>& change) {
  std::lock_guard<std::mutex> lock(mutex_);
  change();
  if (!finished_ && take_token()) draw(false);
}

template <typename Finish>
void LiveLine::stop(Finish finish) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only the first stop runs its finish step, so the destructor's stop_and_leave after an
    // explicit stop does nothing.
    if (finished_) return;
    finished_ = true;
    finish();
  }
  // Notify and join happen after mutex_ is released, because the ticker needs that lock to see
  // finished_ and return.
  wake_.notify_all();
  if (ticker_.joinable()) ticker_.join();
}

void LiveLine::stop_and_leave(const std::function<void()>& change) {
  stop([&] {
    if (change) change();
    // The final drawing skips take_token, so it happens even when the rate limit is exhausted.
    draw(true);
  });
}

void LiveLine::stop_and_clear() {
  stop([this] { clear(); });
}

}  // namespace brv::output
