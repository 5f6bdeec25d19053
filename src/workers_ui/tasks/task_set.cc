/*
 * Drives the terminal UI's tasks through one exchange batch. start files a task as fresh, or in
 * the health-sweep queue. poll begins the tasks, moves transfers along and hands out one
 * completion. A running task is held in running_ under the id of the request it awaits, and file
 * moves it there or, once done, into finished_. A key enters the in-flight set at start and leaves
 * only at hand-out, so a duplicate load stays held back until the earlier completion has been
 * taken.
 */
#include "workers_ui/tasks/task_set.h"

#include <poll.h>

#include <algorithm>
#include <utility>

namespace brv::workers_ui::tasks {
namespace {

bool is_sweep_task(const RunningTuiTask& task) {
  return task.key() && task.key()->kind == TuiTaskKind::LoadSyncHealth;
}

// Waits up to `timeout` for `fd` to become readable (just waits without one).
bool wait_readable(int fd, std::chrono::milliseconds timeout) {
  struct pollfd pfd {};
  pfd.fd = fd;
  pfd.events = POLLIN;
  // Without a descriptor, poll gets no entries and just sleeps for the timeout, returning 0 and so
  // false.
  return ::poll(fd >= 0 ? &pfd : nullptr, fd >= 0 ? 1 : 0, static_cast<int>(timeout.count())) > 0;
}

}  // namespace

TuiTaskSet::TuiTaskSet(const api::ApiClient& client, const platform::Clock& clock)
    : client_(client), clock_(clock), batch_(client.http, client.trace) {}

// The running tasks go first, then the batch with every unfinished transfer.
TuiTaskSet::~TuiTaskSet() = default;

bool TuiTaskSet::start(TuiTask task) {
  std::optional<TuiTaskKey> key = tui_task_key(task);
  if (key) {
    // A held-back task is rejected before it is spawned, so it costs nothing.
    if (in_flight_.contains(*key)) return false;
    in_flight_.insert(std::move(*key));
  }
  Task running = spawn_tui_task(client_, std::move(task));
  if (is_sweep_task(*running)) {
    sweep_queue_.push_back(std::move(running));
  } else {
    fresh_.push_back(std::move(running));
  }
  return true;
}

std::optional<TuiTaskCompletion> TuiTaskSet::poll(std::chrono::milliseconds wait, int watch_fd) {
  begin_new_tasks();
  // A completion left over from an earlier wake is handed out without any I/O.
  if (!finished_.empty()) return hand_out();

  using SteadyClock = std::chrono::steady_clock;
  const auto deadline = SteadyClock::now() + wait;
  const auto left_until = [](SteadyClock::time_point end) {
    return std::max(std::chrono::duration_cast<std::chrono::milliseconds>(end - SteadyClock::now()),
                    std::chrono::milliseconds(0));
  };
  while (batch_.pending() > 0) {
    if (only_sweeps_in_flight()) {
      // Example: answers last taken in 4 ms ago with 50 ms left to the deadline give a 6 ms
      // gather. At 12 ms ago the gather is 0, and the batch is waited on directly.
      const auto gather = std::min(left_until(last_taken_ + kSweepGather), left_until(deadline));
      if (gather.count() > 0) {
        // The requests begun since the last wait go out before it.
        take_transfers(batch_.poll(std::chrono::milliseconds(0)));
        if (!finished_.empty()) break;
        if (wait_readable(watch_fd, gather)) break;  // a key goes first
      }
    }
    const auto left = left_until(deadline);
    std::vector<api::ExchangeBatch::Finished> transfers = batch_.poll(left, watch_fd);
    if (!transfers.empty()) last_taken_ = SteadyClock::now();
    take_transfers(std::move(transfers));
    begin_new_tasks();  // the sweep tasks whose turn has come
    // Stops on a completion, at the deadline, or when the watched descriptor became readable;
    // otherwise it loops while requests remain.
    if (!finished_.empty() || left.count() <= 0 || batch_.watched_ready()) break;
  }
  return hand_out();
}

void TuiTaskSet::begin_new_tasks() {
  for (Task& task : std::exchange(fresh_, {})) begin(std::move(task));
  while (!sweep_queue_.empty() && sweeps_in_flight_ < kMaxSweepInFlight) {
    Task task = std::move(sweep_queue_.front());
    sweep_queue_.pop_front();
    ++sweeps_in_flight_;
    begin(std::move(task));
  }
}

void TuiTaskSet::begin(Task task) {
  task->begin(batch_, clock_.steady_now());
  file(std::move(task));
}

void TuiTaskSet::file(Task task) {
  if (std::optional<api::ExchangeBatch::Id> id = task->waiting_for()) {
    running_.emplace(*id, std::move(task));
    return;
  }
  // Done: its last answer came, or its request could not even be sent.
  if (is_sweep_task(*task)) --sweeps_in_flight_;
  finished_.push_back(task->finish(clock_.steady_now()));
}

void TuiTaskSet::take_transfers(std::vector<api::ExchangeBatch::Finished> finished) {
  for (api::ExchangeBatch::Finished& transfer : finished) {
    auto it = running_.find(transfer.id);
    // A transfer that no task waits for is skipped.
    if (it == running_.end()) continue;
    Task task = std::move(it->second);
    running_.erase(it);
    task->on_transfer(batch_, std::move(transfer.result));
    file(std::move(task));
  }
}

std::optional<TuiTaskCompletion> TuiTaskSet::hand_out() {
  if (finished_.empty()) return std::nullopt;
  TuiTaskCompletion completion = std::move(finished_.front());
  finished_.pop_front();
  // Only from here on can the same load be started again.
  if (completion.key) in_flight_.erase(*completion.key);
  return completion;
}

}  // namespace brv::workers_ui::tasks
