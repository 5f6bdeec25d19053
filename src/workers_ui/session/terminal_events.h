#pragma once

// The event source of the running UI (the wait of each loop turn): the
// background tasks, the keys of the terminal's input and the tick. The wait
// sleeps on the input descriptor and the tasks' transfers together, until
// the next tick at the latest; it never spins.
//
// When woken, the sources are asked in a fixed order and the first ready
// one decides: a finished task, then a key, then a due tick. A byte sequence
// that is no key this reader knows (a mouse or focus report, say) is
// dropped, and the input then sits out the rest of this wait. The end of the
// input, or a read error, ends the input for good (InputEnded).

#include <chrono>

#include "api/api_client.h"
#include "platform/clock.h"
#include "platform/keys.h"
#include "workers_ui/session/tick_timer.h"
#include "workers_ui/session/tui_event.h"
#include "workers_ui/tasks/task_set.h"

namespace brv::workers_ui::session {

class TerminalEvents final : public TuiEventSource {
public:
  // Reads keys from `input_fd` (a terminal in raw mode). The client and the
  // clock must outlive the source; the first tick is due at once.
  TerminalEvents(const api::ApiClient& client, platform::Clock& clock, int input_fd,
                 std::chrono::nanoseconds tick = kTuiTick);

  bool start(tasks::TuiTask task) override;
  TuiEvent next() override;
  std::optional<tasks::TuiTaskCompletion> next_finished() override;

  // Tasks started and not yet handed out.
  std::size_t running() const { return tasks_.size(); }

private:
  // Whether a key can be read without blocking for long.
  bool input_ready() const;
  // Sleeps until the input is readable, a transfer moves or `timeout` ends;
  // hands out a task that finished meanwhile.
  std::optional<tasks::TuiTaskCompletion> sleep(std::chrono::milliseconds timeout, bool watch_input);

  platform::Clock& clock_;
  int input_fd_;
  tasks::TuiTaskSet tasks_;
  platform::KeyReader keys_;
  TickTimer tick_;
  bool input_ended_ = false;
};

}  // namespace brv::workers_ui::session
