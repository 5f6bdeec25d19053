#include "output/spinner.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <unistd.h>

#include "output/color_stream.h"
#include "output/stderr_lock.h"
#include "output/style.h"
#include "platform/tty.h"
#include "platform/unique_fd.h"
#include "text/utf8.h"

namespace brv::output {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kTickInterval = std::chrono::milliseconds(80);
constexpr double kRedrawsPerSecond = 20.0;
constexpr double kBurst = 20.0;
constexpr std::size_t kFinalFrame = 10;
constexpr std::size_t kTickFrames = 10;

// Display columns of plain UTF-8 text (one per code point).
std::size_t columns(std::string_view text) { return text::char_count(text); }

// Terminal rows the plain text occupies at `width` columns (0: unknown).
std::size_t rows_of(std::string_view text, std::size_t width) {
  std::size_t rows = 0;
  std::size_t start = 0;
  for (;;) {
    std::size_t lf = text.find('\n', start);
    std::string_view line = text.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start);
    std::size_t cols = columns(line);
    rows += (width == 0 || cols == 0) ? 1 : (cols + width - 1) / width;
    if (lf == std::string_view::npos) break;
    start = lf + 1;
  }
  return rows;
}

}  // namespace

struct Spinner::State {
  int fd = STDERR_FILENO;
  bool drawn = false;   // drawing enabled at all
  bool colors = false;  // green frame
  std::mutex mutex;
  std::condition_variable wake;
  std::string message;
  std::size_t frame = 0;
  bool finished = false;
  std::size_t rows_on_screen = 0;  // rows of the last drawn line, 0 when none
  double tokens = kBurst;
  Clock::time_point refilled = Clock::now();
  std::thread ticker;

  // Whether the rate limit allows one more redraw now.
  bool take_token() {
    auto now = Clock::now();
    double elapsed = std::chrono::duration<double>(now - refilled).count();
    refilled = now;
    tokens = std::min(kBurst, tokens + elapsed * kRedrawsPerSecond);
    if (tokens < 1.0) return false;
    tokens -= 1.0;
    return true;
  }

  // The bytes that erase the line drawn last and leave the cursor at its start.
  std::string clear_sequence() const {
    if (rows_on_screen == 0) return {};
    std::string out = "\r";
    if (rows_on_screen > 1) out.append("\x1b[").append(std::to_string(rows_on_screen - 1)).append("A");
    out += "\x1b[J";
    return out;
  }

  // Caller holds `mutex`.
  void draw(std::size_t frame_index, bool final_line) {
    std::string frame_text = kSpinnerFrames[frame_index];
    std::string out = clear_sequence();
    if (colors) out += std::string(style::kGreen) + frame_text + style::kReset;
    else out += frame_text;
    out += " ";
    out += message;
    std::size_t width = 0;
    if (auto size = platform::terminal_size(fd)) width = size->cols;
    if (final_line) {
      out += "\n";
      rows_on_screen = 0;
    } else {
      rows_on_screen = rows_of(frame_text + " " + message, width);
    }
    std::lock_guard<std::mutex> lock(stderr_mutex());
    (void)platform::write_all(fd, out);
  }

  // Caller holds `mutex`.
  void clear() {
    std::string out = clear_sequence();
    rows_on_screen = 0;
    if (out.empty()) return;
    std::lock_guard<std::mutex> lock(stderr_mutex());
    (void)platform::write_all(fd, out);
  }

  void run_ticker() {
    std::unique_lock<std::mutex> lock(mutex);
    auto next = Clock::now() + kTickInterval;
    while (!finished) {
      if (wake.wait_until(lock, next, [this] { return finished; })) break;
      next += kTickInterval;
      frame = (frame + 1) % kTickFrames;
      if (take_token()) draw(frame, false);
    }
  }

  // Ends the ticker; `finish` runs under the lock once the spinner is marked done.
  template <typename Finish>
  void stop(Finish finish) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (finished) return;
      finished = true;
      if (drawn) finish();
    }
    wake.notify_all();
    if (ticker.joinable()) ticker.join();
  }
};

Spinner::Spinner(std::unique_ptr<State> state) : state_(std::move(state)) {}
Spinner::Spinner(Spinner&& other) noexcept = default;

Spinner& Spinner::operator=(Spinner&& other) noexcept {
  if (this != &other) {
    finish_current();
    state_ = std::move(other.state_);
  }
  return *this;
}

Spinner::~Spinner() { finish_current(); }

void Spinner::finish_current() {
  if (!state_) return;
  State& s = *state_;
  s.stop([&s] { s.draw(kFinalFrame, true); });
}

void Spinner::set_message(std::string message) {
  if (!state_) return;
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->message = std::move(message);
  if (state_->drawn && !state_->finished && state_->take_token()) state_->draw(state_->frame, false);
}

void Spinner::finish_with_message(std::string message) {
  if (!state_) return;
  State& s = *state_;
  s.stop([&s, &message] {
    s.message = std::move(message);
    s.draw(kFinalFrame, true);
  });
}

void Spinner::finish_and_clear() {
  if (!state_) return;
  State& s = *state_;
  s.stop([&s] { s.clear(); });
}

bool Spinner::is_drawn() const { return state_ && state_->drawn; }

Spinner start_spinner(std::string message, const OutputEnv& env, int fd) {
  auto state = std::make_unique<Spinner::State>();
  state->fd = fd;
  auto term = env.var("TERM");
  state->drawn = env.is_terminal(StdStream::Err) && !(term && *term == "dumb");
  state->colors = colors_enabled(env, StdStream::Err);
  state->message = std::move(message);
  Spinner::State* raw = state.get();
  if (raw->drawn) {
    {
      std::lock_guard<std::mutex> lock(raw->mutex);
      if (raw->take_token()) raw->draw(0, false);
    }
    raw->ticker = std::thread([raw] { raw->run_ticker(); });
  }
  return Spinner(std::move(state));
}

}  // namespace brv::output
