#pragma once

// What ends one wait of the terminal UI's event loop: a finished background
// task, a key press, a tick of the 100 ms timer, or the end of the terminal's
// input (after which no key, Ctrl+C included, could reach the UI any more).

#include <optional>
#include <variant>

#include "platform/keys.h"
#include "workers_ui/tasks/task_result.h"

namespace brv::workers_ui::session {

struct Tick {};
struct InputEnded {};

using TuiEvent = std::variant<tasks::TuiTaskCompletion, platform::Key, Tick, InputEnded>;

// Where the loop's events come from, and where it starts the tasks it has
// queued. The terminal's (terminal_events.h) waits on real input and
// transfers; tests script one.
class TuiEventSource {
public:
  virtual ~TuiEventSource() = default;
  // Starts `task` unless a task with the same key is in flight (then it is
  // dropped). Returns whether it was started.
  virtual bool start(tasks::TuiTask task) = 0;
  // Blocks until the first of: a finished task, a key, a tick; in that order
  // of preference when several are ready.
  virtual TuiEvent next() = 0;
  // A task that has finished by now, without waiting (none by default), so
  // that the completions of a busy moment share one frame.
  virtual std::optional<tasks::TuiTaskCompletion> next_finished() { return std::nullopt; }
};

}  // namespace brv::workers_ui::session
