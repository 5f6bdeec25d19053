#pragma once

// One background task on its way: a small state machine over the requests
// of an ExchangeBatch that ends in exactly one TuiTaskCompletion. Nothing is
// sent until the first poll (begin); the loads make one request, Trigger and
// PauseResume a second one that re-reads the capability's sync status.
//
//   auto task = spawn_tui_task(client, LoadWorkers{});
//   task->begin(batch, clock.steady_now());
//   ... task->on_transfer(batch, result) for the request it waits for ...
//   if (task->done()) completion = task->finish(clock.steady_now());

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "api/api_client.h"
#include "api/endpoints.h"
#include "api/exchange.h"
#include "platform/clock.h"
#include "workers_ui/tasks/task_key.h"
#include "workers_ui/tasks/task_result.h"
#include "workers_ui/tasks/tui_task.h"

namespace brv::workers_ui::tasks {

class RunningTuiTask {
public:
  // Derives the label, the key and the method word; sends nothing. The
  // client must outlive the task.
  RunningTuiTask(const api::ApiClient& client, TuiTask task);

  const std::optional<TuiTaskKey>& key() const { return key_; }
  bool started() const { return stage_ != Stage::Queued; }
  bool done() const { return stage_ == Stage::Done; }

  // The first poll: keeps `now` as the start and sends the first request. A
  // request that fails before it is sent finishes the task at once.
  void begin(api::ExchangeBatch& batch, platform::Clock::SteadyTime now);

  // The request the task waits for, if any.
  std::optional<api::ExchangeBatch::Id> waiting_for() const;

  // The finished transfer of the awaited request. Either the task is done
  // or it has sent its next request.
  void on_transfer(api::ExchangeBatch& batch, api::HttpResult<api::HttpResponse> transfer);

  // The completion of a done task (once): elapsed time since begin, zero if
  // the clock went backwards.
  TuiTaskCompletion finish(platform::Clock::SteadyTime now);

private:
  enum class Stage { Queued, First, Refresh, Done };

  void send_first(api::ExchangeBatch& batch);
  void take_first(api::ExchangeBatch& batch, std::optional<api::HttpResult<api::HttpResponse>> transfer);
  void send_refresh(api::ExchangeBatch& batch, const std::string& worker_id);
  void take_refresh(std::optional<api::HttpResult<api::HttpResponse>> transfer);
  // Moves through calls that failed before they were sent.
  void settle(api::ExchangeBatch& batch);

  const api::ApiClient& client_;
  TuiTask task_;
  std::optional<TuiTaskKey> key_;
  std::optional<std::string> label_;
  std::string_view method_;

  Stage stage_ = Stage::Queued;
  platform::Clock::SteadyTime start_{};
  api::PendingCall call_;
  std::optional<TuiTaskResult> result_;
};

// The running form of a task; performs no I/O.
std::unique_ptr<RunningTuiTask> spawn_tui_task(const api::ApiClient& client, TuiTask task);

}  // namespace brv::workers_ui::tasks
