/*
 * Builds a byte progress bar on top of LiveLine. start_progress_bar fills a State, gives the
 * LiveLine a renderer that reads that State through a raw pointer, and starts the line. The
 * ProgressBar owns the State, and the State owns the line. advance changes position inside
 * LiveLine::update, so the renderer sees it under the line's lock. Rendering puts together the
 * frame, the head, the bar cells and the tail, and sizes the bar to the width that is left;
 * destruction or move-assignment leaves the current bar on screen.
 */
#include "output/progress_bar.h"

#include <chrono>

#include <fmt/format.h>

#include "output/color_stream.h"
#include "output/live_line.h"
#include "output/server_text.h"
#include "output/spinner.h"
#include "output/style.h"
#include "text/utf8.h"

namespace brv::output {
namespace {

constexpr auto kProgressTick = std::chrono::milliseconds(120);
constexpr std::size_t kProgressFrames = 10;
constexpr std::size_t kNarrowestBar = 10;
constexpr std::size_t kBarWhenWidthUnknown = 40;
constexpr const char* kProgressBlue = "\x1b[34m";

}  // namespace

std::string format_binary_bytes(std::uint64_t bytes) {
  static constexpr const char* kUnits[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
  if (bytes < 1024) return fmt::format("{} B", bytes);
  double value = static_cast<double>(bytes) / 1024.0;
  std::size_t unit = 0;
  // Divides until below 1024 or at the last unit: 1,572,864 bytes → 1536 KiB → 1.50 MiB.
  while (value >= 1024.0 && unit + 1 < std::size(kUnits)) {
    value /= 1024.0;
    ++unit;
  }
  return fmt::format("{:.2f} {}", value, kUnits[unit]);
}

std::string format_eta(std::uint64_t seconds) {
  if (seconds < 60) return fmt::format("{}s", seconds);
  if (seconds < 3600) return fmt::format("{}m {}s", seconds / 60, seconds % 60);
  // Past an hour the seconds are dropped: 7325 s gives "2h 2m".
  return fmt::format("{}h {}m", seconds / 3600, (seconds % 3600) / 60);
}

std::string progress_bar_cells(std::uint64_t position, std::uint64_t total, std::size_t width, std::size_t& filled) {
  // A total of 0 counts as complete, and a position past the total is clamped to a full bar.
  const double fraction = total == 0 ? 1.0 : std::min(1.0, static_cast<double>(position) / static_cast<double>(total));
  // Rounds down: 3 of 10 at width 12 is 3.6, so 3 "=" cells.
  const auto done = static_cast<std::size_t>(fraction * static_cast<double>(width));
  std::string cells(done, '=');
  if (done < width) {
    cells += position > 0 ? '>' : '-';
    cells.append(width - done - 1, '-');
  }
  // filled includes the ">" head: the example above gives "===>--------" with filled 4; at
  // position 0 the head cell is "-" and filled stays 0.
  filled = done < width && position > 0 ? done + 1 : done;
  return cells;
}

struct ProgressBar::State {
  std::uint64_t total = 0;
  std::uint64_t position = 0;  // read by the renderer under the line's lock
  std::string prefix;
  std::string message;
  bool colors = false;
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  std::unique_ptr<LiveLine> line;

  std::string eta() const {
    // No estimate before any progress or once done, which also avoids dividing by a zero position.
    if (position == 0 || position >= total) return format_eta(0);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Extrapolates linearly: 30 s spent on 25 of 100 bytes leaves 30 * 75 / 25 = 90 s.
    const double left = elapsed * static_cast<double>(total - position) / static_cast<double>(position);
    return format_eta(static_cast<std::uint64_t>(left));
  }

  // A bar left on screen keeps the frame it had: it ended where it stood,
  // not necessarily done.
  LineText render(std::size_t tick, std::size_t width) const {
    // Cycles through the first kProgressFrames spinner frames, one per tick.
    const std::string frame = kSpinnerFrames[tick % kProgressFrames];
    const std::string head = fmt::format(" {} {} [", prefix, message);
    const std::string tail =
        fmt::format("] {}/{} ({})", format_binary_bytes(position), format_binary_bytes(total), eta());
    const std::size_t fixed = text::char_count(frame) + text::char_count(head) + text::char_count(tail);
    std::size_t bar_width = kBarWhenWidthUnknown;
    // The bar takes the width minus the fixed text minus one spare column, e.g. 80 - 45 - 1 = 34;
    // when less than kNarrowestBar would remain, it stays at kNarrowestBar and the line may wrap.
    if (width > 0) bar_width = width > fixed + kNarrowestBar ? width - fixed - 1 : kNarrowestBar;
    std::size_t filled = 0;
    const std::string cells = progress_bar_cells(position, total, bar_width, filled);

    LineText text;
    // plain has no escapes, so LiveLine can count the rows it covers.
    text.plain = frame + head + cells + tail;
    if (!colors) {
      text.styled = text.plain;
      return text;
    }
    text.styled = std::string(style::kGreen) + frame + style::kReset + head;
    // The first filled cells (done plus the head) are cyan and the rest blue.
    text.styled += std::string(style::kCyan) + cells.substr(0, filled) + style::kReset;
    text.styled += std::string(kProgressBlue) + cells.substr(filled) + style::kReset;
    text.styled += tail;
    return text;
  }
};

ProgressBar::ProgressBar(std::unique_ptr<State> state) : state_(std::move(state)) {}
ProgressBar::ProgressBar(ProgressBar&& other) noexcept = default;

ProgressBar& ProgressBar::operator=(ProgressBar&& other) noexcept {
  if (this != &other) {
    // Leaves on screen the bar this object still holds before taking over the other's.
    leave();
    state_ = std::move(other.state_);
  }
  return *this;
}

ProgressBar::~ProgressBar() { leave(); }

void ProgressBar::leave() {
  // A moved-from bar has no state and does nothing.
  if (state_) state_->line->stop_and_leave();
}

void ProgressBar::advance(std::uint64_t bytes) {
  if (!state_) return;
  State& s = *state_;
  // The change runs under the line's lock and clamps at total, so the bar never passes full.
  s.line->update([&s, bytes] { s.position = std::min(s.total, s.position + bytes); });
}

void ProgressBar::finish_and_clear() {
  if (state_) state_->line->stop_and_clear();
}

void ProgressBar::abandon() { leave(); }

std::optional<ProgressBar> start_progress_bar(std::uint64_t total, std::string prefix, std::string message,
                                              const OutputEnv& env, int fd) {
  auto term = env.var("TERM");
  // Returns no bar rather than drawing escape sequences where they would not act.
  if (!env.is_terminal(StdStream::Err) || (term && *term == "dumb")) return std::nullopt;
  auto state = std::make_unique<ProgressBar::State>();
  state->total = total;
  state->prefix = std::move(prefix);
  state->message = sanitize_server_text(message);  // a file name may hold control bytes
  state->colors = colors_enabled(env, StdStream::Err);
  // The raw pointer stays valid: moving the unique_ptr does not move the State, and leave() stops
  // the line and joins its ticker before the State is destroyed.
  const ProgressBar::State* raw = state.get();
  state->line = std::make_unique<LiveLine>(
      fd, kProgressTick, [raw](std::size_t tick, bool, std::size_t width) { return raw->render(tick, width); });
  state->line->start();
  return ProgressBar(std::move(state));
}

}  // namespace brv::output
