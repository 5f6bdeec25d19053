#include "workers_ui/tasks/task_set.h"

#include <poll.h>

#include <algorithm>
#include <utility>

namespace brv::workers_ui::tasks {
namespace {

bool is_sweep_task(const RunningTuiTask& task) {
  return task.key() && task.key()->kind == TuiTaskKind::LoadSyncHealth;
}

bool readable(int fd) {
  if (fd < 0) return false;
  struct pollfd pfd {};
  pfd.fd = fd;
  pfd.events = POLLIN;
  return ::poll(&pfd, 1, 0) > 0;
}

}  // namespace

TuiTaskSet::TuiTaskSet(const api::ApiClient& client, const platform::Clock& clock)
    : client_(client), clock_(clock), batch_(client.http, client.trace) {}

// The running tasks go first, then the batch with every unfinished transfer.
TuiTaskSet::~TuiTaskSet() = default;

bool TuiTaskSet::start(TuiTask task) {
  std::optional<TuiTaskKey> key = tui_task_key(task);
  if (key) {
    if (in_flight_.contains(*key)) return false;
    in_flight_.insert(std::move(*key));
  }
  running_.push_back(spawn_tui_task(client_, std::move(task)));
  return true;
}

std::optional<TuiTaskCompletion> TuiTaskSet::poll(std::chrono::milliseconds wait, int watch_fd) {
  begin_new_tasks();
  if (!finished_.empty()) return hand_out();

  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (batch_.pending() > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    take_transfers(batch_.poll(std::max(left, std::chrono::milliseconds(0)), watch_fd));
    begin_new_tasks();  // the sweep tasks whose turn has come
    if (!finished_.empty() || left.count() <= 0 || readable(watch_fd)) break;
  }
  return hand_out();
}

void TuiTaskSet::begin_new_tasks() {
  bool begun = false;
  for (auto& task : running_) {
    if (task->started()) continue;
    if (is_sweep_task(*task)) {
      if (sweeps_in_flight_ >= kMaxSweepInFlight) continue;
      ++sweeps_in_flight_;
    }
    task->begin(batch_, clock_.steady_now());
    begun = true;
  }
  // Tasks whose request could not even be sent are finished already.
  if (begun) collect_done();
}

void TuiTaskSet::collect_done() {
  for (auto it = running_.begin(); it != running_.end();) {
    if ((*it)->done()) {
      if (is_sweep_task(**it)) --sweeps_in_flight_;
      finished_.push_back((*it)->finish(clock_.steady_now()));
      it = running_.erase(it);
    } else {
      ++it;
    }
  }
}

void TuiTaskSet::take_transfers(std::vector<api::ExchangeBatch::Finished> finished) {
  for (api::ExchangeBatch::Finished& transfer : finished) {
    auto it = std::find_if(running_.begin(), running_.end(),
                           [&](const auto& task) { return task->waiting_for() == transfer.id; });
    if (it == running_.end()) continue;
    (*it)->on_transfer(batch_, std::move(transfer.result));
    if ((*it)->done()) {
      if (is_sweep_task(**it)) --sweeps_in_flight_;
      finished_.push_back((*it)->finish(clock_.steady_now()));
      running_.erase(it);
    }
  }
}

std::optional<TuiTaskCompletion> TuiTaskSet::hand_out() {
  if (finished_.empty()) return std::nullopt;
  TuiTaskCompletion completion = std::move(finished_.front());
  finished_.pop_front();
  if (completion.key) in_flight_.erase(*completion.key);
  return completion;
}

}  // namespace brv::workers_ui::tasks
