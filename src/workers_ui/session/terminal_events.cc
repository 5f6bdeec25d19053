/*
 * Implements the terminal's event source. Each next() call checks finished tasks first, then
 * input, then the tick; when none is ready it sleeps until the tick is due, through the task set's
 * poll when tasks are running so the input and the transfers are watched together. input_ended_
 * latches for good after end of input or a read error. input_sits_out keeps an unknown key
 * sequence from being read over and over within one call.
 */
#include "workers_ui/session/terminal_events.h"

#include <poll.h>

#include <cerrno>
#include <utility>

namespace brv::workers_ui::session {
namespace {

// Waits up to `timeout` for `fd` to become readable (or hung up).
bool wait_readable(int fd, std::chrono::milliseconds timeout) {
  struct pollfd pfd {};
  pfd.fd = fd;
  pfd.events = POLLIN;
  // A zero timeout only checks and does not wait; an error from poll, EINTR included, counts as
  // not readable.
  const int ready = ::poll(&pfd, 1, static_cast<int>(timeout.count()));
  return ready > 0;
}

}  // namespace

TerminalEvents::TerminalEvents(const api::ApiClient& client, platform::Clock& clock, int input_fd,
                               std::chrono::nanoseconds tick)
    : clock_(clock), input_fd_(input_fd), tasks_(client, clock), keys_(input_fd),
      tick_(clock.steady_now(), tick) {}

bool TerminalEvents::start(tasks::TuiTask task) { return tasks_.start(std::move(task)); }

bool TerminalEvents::input_ready() const {
  // Bytes the key reader has already buffered count as ready, even when the descriptor itself has
  // nothing left.
  return keys_.has_buffered_input() || wait_readable(input_fd_, std::chrono::milliseconds(0));
}

std::optional<tasks::TuiTaskCompletion> TerminalEvents::sleep(std::chrono::milliseconds timeout, bool watch_input) {
  const int watched = watch_input ? input_fd_ : -1;
  if (!tasks_.empty()) return tasks_.poll(timeout, watched);
  if (watched >= 0) {
    (void)wait_readable(watched, timeout);
  } else {
    clock_.sleep_for(timeout);
  }
  return std::nullopt;
}

std::optional<tasks::TuiTaskCompletion> TerminalEvents::next_finished() {
  if (tasks_.empty()) return std::nullopt;
  return tasks_.poll(std::chrono::milliseconds(0));
}

TuiEvent TerminalEvents::next() {
  if (input_ended_) return InputEnded{};
  bool input_sits_out = false;
  for (;;) {
    if (!tasks_.empty()) {
      if (auto done = tasks_.poll(std::chrono::milliseconds(0))) return std::move(*done);
    }
    if (!input_sits_out && input_ready()) {
      Result<platform::Key> key = keys_.read_key();
      if (!key || key->code == platform::KeyCode::Eof) {
        input_ended_ = true;
        return InputEnded{};
      }
      if (key->code != platform::KeyCode::Unknown) return std::move(*key);
      // The unknown sequence is consumed and dropped, and the input is no longer watched in this
      // call, so the wait goes to the tick instead of spinning on it.
      input_sits_out = true;
    }
    const auto now = clock_.steady_now();
    if (tick_.due(now)) {
      tick_.take();
      return Tick{};
    }
    // The sleep never goes past the next tick; a wake-up without a finished task loops back to
    // recheck the tasks, the input and the tick.
    if (auto done = sleep(tick_.until(now), !input_sits_out)) return std::move(*done);
  }
}

}  // namespace brv::workers_ui::session
