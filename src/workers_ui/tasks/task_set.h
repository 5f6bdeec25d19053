#pragma once

// The terminal UI's running background tasks: every request they make
// travels in one ExchangeBatch on the loop's thread, moved along only when the
// loop polls. A task whose key is already in flight is held back, so a load
// on its way is not sent twice; Trigger and PauseResume, which have no key,
// always start. The health sweep (one LoadSyncHealth per worker) keeps at
// most kMaxSweepInFlight of its requests in flight; the rest wait their turn
// in the order they were taken on. Dropping the set drops every task and
// stops its transfers at once; their results are never seen.
//
//   TuiTaskSet tasks(client, platform::system_clock());
//   for (TuiTask& task : queue) tasks.start(std::move(task));
//   if (auto done = tasks.poll(std::chrono::milliseconds(100))) { ...apply done->result... }

#include <chrono>
#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "api/api_client.h"
#include "api/exchange.h"
#include "platform/clock.h"
#include "workers_ui/tasks/running_task.h"
#include "workers_ui/tasks/task_key.h"
#include "workers_ui/tasks/task_result.h"
#include "workers_ui/tasks/tui_task.h"

namespace brv::workers_ui::tasks {

// The most health-sweep tasks on their way at once.
inline constexpr std::size_t kMaxSweepInFlight = 8;

// While only health-sweep requests are in flight, their answers are taken
// in at most this often: each wake then takes in every answer that came
// meanwhile instead of one. Keys and every other task's answers are waited
// for as before.
inline constexpr std::chrono::milliseconds kSweepGather{10};

class TuiTaskSet {
public:
  // The client and the clock must outlive the set. Elapsed times are
  // measured on the clock's monotonic time.
  TuiTaskSet(const api::ApiClient& client, const platform::Clock& clock);
  ~TuiTaskSet();
  TuiTaskSet(const TuiTaskSet&) = delete;
  TuiTaskSet& operator=(const TuiTaskSet&) = delete;

  // Takes the task on unless its key is in flight (then it is dropped).
  // Returns whether it was taken. Nothing is sent until the next poll.
  bool start(TuiTask task);

  // Sends what the tasks taken on since the last poll ask for, moves every
  // transfer along, and hands out the completion of one finished task (in
  // the order they finished), its key leaving the in-flight set. Waits up
  // to `wait` for a task to finish; returns at once when one already has or
  // nothing is in flight. With `watch_fd` the wait also ends as soon as
  // that descriptor is readable. While only sweep requests are in flight,
  // the wait for their answers begins kSweepGather after the last answers
  // were taken in (the descriptor is watched meanwhile).
  std::optional<TuiTaskCompletion> poll(std::chrono::milliseconds wait, int watch_fd = -1);

  // Health-sweep tasks sent and not yet finished.
  std::size_t sweeps_in_flight() const { return sweeps_in_flight_; }

  // Tasks taken on and not yet handed out.
  std::size_t size() const { return fresh_.size() + sweep_queue_.size() + running_.size() + finished_.size(); }
  bool empty() const { return size() == 0; }
  bool in_flight(const TuiTaskKey& key) const { return in_flight_.contains(key); }

  // Makes a poll that is waiting return early. Safe from any thread.
  void wake() { batch_.wake(); }

private:
  using Task = std::unique_ptr<RunningTuiTask>;

  // Begins the tasks taken on since the last poll, and the sweep tasks
  // whose turn has come.
  void begin_new_tasks();
  void begin(Task task);
  // Files a task after it moved: finished, or waiting for its next request.
  void file(Task task);
  void take_transfers(std::vector<api::ExchangeBatch::Finished> finished);
  std::optional<TuiTaskCompletion> hand_out();
  // Whether every request in flight belongs to the health sweep.
  bool only_sweeps_in_flight() const { return fresh_.empty() && running_.size() == sweeps_in_flight_; }

  const api::ApiClient& client_;
  const platform::Clock& clock_;
  api::ExchangeBatch batch_;
  std::vector<Task> fresh_;      // taken on, not begun
  std::deque<Task> sweep_queue_;  // health-sweep tasks waiting their turn, in order
  std::unordered_map<api::ExchangeBatch::Id, Task> running_;  // by the request each waits for
  std::deque<TuiTaskCompletion> finished_;
  std::unordered_set<TuiTaskKey, TuiTaskKeyHash> in_flight_;
  std::size_t sweeps_in_flight_ = 0;
  // When the last transfers were taken in.
  std::chrono::steady_clock::time_point last_taken_{};
};

}  // namespace brv::workers_ui::tasks
