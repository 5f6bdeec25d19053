/*
 * Spinner owns a heap State and lends it to a LiveLine ticker. start_spinner decides whether to
 * draw and starts the line, whose renderer reads State through a raw pointer. Message changes made
 * while drawing go through the line's update and stop callbacks. When nothing is drawn, the
 * methods only store the message or do nothing.
 */
#include "output/spinner.h"

#include <chrono>

#include <unistd.h>

#include "output/color_stream.h"
#include "output/live_line.h"
#include "output/style.h"

namespace brv::output {
namespace {

constexpr auto kTickInterval = std::chrono::milliseconds(80);
// The index of the final "✔" frame in kSpinnerFrames.
constexpr std::size_t kFinalFrame = 10;
// Ticks wrap over the ten frames before the final one; tick 23 shows frame index 3.
constexpr std::size_t kTickFrames = 10;

}  // namespace

struct Spinner::State {
  bool drawn = false;   // drawing enabled at all
  bool colors = false;  // green frame
  std::string message;  // read by the line's renderer under its lock
  std::unique_ptr<LiveLine> line;  // only when drawn

  // Only the frame is coloured; the message is the same in both texts, and the plain one has no
  // escapes.
  LineText render(std::size_t tick, bool final) const {
    const std::string frame = kSpinnerFrames[final ? kFinalFrame : tick % kTickFrames];
    LineText text;
    text.styled = colors ? std::string(style::kGreen) + frame + style::kReset : frame;
    text.styled += " " + message;
    text.plain = frame + " " + message;
    return text;
  }
};

Spinner::Spinner(std::unique_ptr<State> state) : state_(std::move(state)) {}
Spinner::Spinner(Spinner&& other) noexcept = default;

// The current line is finished with its final frame before the state is replaced, so it is left on
// screen rather than abandoned.
Spinner& Spinner::operator=(Spinner&& other) noexcept {
  if (this != &other) {
    finish_current();
    state_ = std::move(other.state_);
  }
  return *this;
}

Spinner::~Spinner() { finish_current(); }

void Spinner::finish_current() {
  if (state_ && state_->line) state_->line->stop_and_leave();
}

void Spinner::set_message(std::string message) {
  if (!state_) return;
  if (!state_->line) {
    state_->message = std::move(message);
    return;
  }
  State& s = *state_;
  // The assignment is handed to update instead of being done here, so it follows the line's
  // locking just as the renderer's read does.
  s.line->update([&s, &message] { s.message = std::move(message); });
}

void Spinner::finish_with_message(std::string message) {
  // When not drawing, the message is discarded and nothing is written.
  if (!state_ || !state_->line) return;
  State& s = *state_;
  s.line->stop_and_leave([&s, &message] { s.message = std::move(message); });
}

void Spinner::finish_and_clear() {
  if (state_ && state_->line) state_->line->stop_and_clear();
}

bool Spinner::is_drawn() const { return state_ && state_->drawn; }

Spinner start_spinner(std::string message, const OutputEnv& env, int fd) {
  auto state = std::make_unique<Spinner::State>();
  auto term = env.var("TERM");
  state->drawn = env.is_terminal(StdStream::Err) && !(term && *term == "dumb");
  state->colors = colors_enabled(env, StdStream::Err);
  state->message = std::move(message);
  if (state->drawn) {
    // The line is owned by State and a moved Spinner moves only the pointer to State, so this
    // address stays valid for the line's lifetime.
    const Spinner::State* raw = state.get();
    state->line = std::make_unique<LiveLine>(
        fd, kTickInterval, [raw](std::size_t tick, bool final, std::size_t) { return raw->render(tick, final); });
    state->line->start();
  }
  return Spinner(std::move(state));
}

}  // namespace brv::output
