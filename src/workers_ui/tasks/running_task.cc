/*
 * Drives one background task through its calls on a batch. begin sends the first call and moves a
 * Queued task to First; on_transfer passes each finished transfer to take_first or take_refresh.
 * Trigger and PauseResume tasks send a second sync-status read (Refresh) before they are Done.
 * settle finishes at once any call that failed before it was sent, so the task does not wait on a
 * transfer that will never arrive. finish hands out the result with its key, label, method and
 * elapsed time.
 */
#include "workers_ui/tasks/running_task.h"

#include <cstdint>
#include <utility>

#include "api/endpoint_catalogue.h"
#include "workers_ui/tasks/sync_health.h"

namespace brv::workers_ui::tasks {
namespace {

namespace ep = api::endpoints;
using api::finish_call;
using api::PendingCall;
using api::start_call;

// Lets std::visit take one lambda per task kind.
template <class... F>
struct RunningTaskOverloaded : F... {
  using F::operator()...;
};
template <class... F>
RunningTaskOverloaded(F...) -> RunningTaskOverloaded<F...>;

// Every runs page asks for this many runs.
constexpr std::uint64_t kRunsPageSize = 100;

using Transfer = std::optional<api::HttpResult<api::HttpResponse>>;

// Turns a call's result into a task outcome: the value on success, or else the error rendered as
// text for the TUI.
template <class T>
TaskOutcome<T> outcome_of(Result<T> result) {
  if (result) return TaskOutcome<T>(std::move(result).value());
  return TaskOutcome<T>(error::error_text_for_tui(std::move(result).error()));
}

using RefreshOutcome = TaskOutcome<std::optional<records::SyncTaskStatus>>;

// A failed Trigger or PauseResume call, as an outcome that holds the error as TUI text.
RefreshOutcome failed_action(CliError error) {
  return RefreshOutcome(error::error_text_for_tui(std::move(error)));
}

}  // namespace

// The key, label and method are taken from the task before anything is sent, so finish can still
// hand them out after take_first has moved the task's fields away.
RunningTuiTask::RunningTuiTask(const api::ApiClient& client, TuiTask task)
    : client_(client),
      task_(std::move(task)),
      key_(tui_task_key(task_)),
      label_(tui_task_label(task_)),
      method_(tui_task_method(task_)) {}

void RunningTuiTask::begin(api::ExchangeBatch& batch, platform::Clock::SteadyTime now) {
  // Only a queued task begins; a second call does nothing.
  if (stage_ != Stage::Queued) return;
  start_ = now;
  stage_ = Stage::First;
  send_first(batch);
  // If the first call failed before it was sent, settle completes the task right here.
  settle(batch);
}

std::optional<api::ExchangeBatch::Id> RunningTuiTask::waiting_for() const {
  // A call that failed before sending has no id, so only a call in flight is waited on.
  if (stage_ == Stage::First || stage_ == Stage::Refresh) return call_.id;
  return std::nullopt;
}

void RunningTuiTask::on_transfer(api::ExchangeBatch& batch, api::HttpResult<api::HttpResponse> transfer) {
  // A transfer that arrives in any other stage is ignored.
  if (stage_ == Stage::First) {
    take_first(batch, std::move(transfer));
  } else if (stage_ == Stage::Refresh) {
    take_refresh(std::move(transfer));
  }
  settle(batch);
}

void RunningTuiTask::settle(api::ExchangeBatch& batch) {
  // A call without an id failed before it was sent; it is finished here with no transfer, so its
  // kept failure becomes the result without waiting on the batch.
  while (!done() && stage_ != Stage::Queued && !call_.id) {
    if (stage_ == Stage::First) {
      take_first(batch, std::nullopt);
    } else {
      take_refresh(std::nullopt);
    }
  }
}

void RunningTuiTask::send_first(api::ExchangeBatch& batch) {
  std::visit(RunningTaskOverloaded{
                 [&](const LoadSyncHealth& t) {
                   // LoadSyncHealth and LoadSyncStatus both read the sync status; they differ only
                   // in how take_first turns the answer into a result.
                   call_ = start_call(batch, client_, ep::kGetSyncStatus, records::WorkerIdRequest{t.worker_id});
                 },
                 [&](const LoadCapabilities& t) {
                   call_ = start_call(batch, client_, ep::kListCapabilities, records::WorkerIdRequest{t.worker_id});
                 },
                 [&](const LoadSyncStatus& t) {
                   call_ = start_call(batch, client_, ep::kGetSyncStatus, records::WorkerIdRequest{t.worker_id});
                 },
                 [&](const LoadRuns& t) {
                   // A task without a cursor asks for the first page; take_first marks a task that
                   // has a cursor as a page to append.
                   call_ = start_call(batch, client_, ep::kListRuns,
                                      records::ListRunsRequest{t.worker_id, kRunsPageSize, t.cursor});
                 },
                 [&](const LoadSecrets& t) {
                   call_ = start_call(batch, client_, ep::kListSecrets, records::WorkerIdRequest{t.worker_id});
                 },
                 [&](const LoadOauthToken& t) {
                   call_ = start_call(batch, client_, ep::kGetOauthToken,
                                      records::OauthCapabilityRequest{t.worker_id, t.capability_key});
                 },
                 [&](const LoadWorkers&) {
                   call_ = start_call(batch, client_, ep::kListWorkers, records::EmptyRequest{});
                 },
                 [&](const LoadRunLogs& t) {
                   call_ = start_call(batch, client_, ep::kGetRunLogs, records::GetRunLogsRequest{t.worker_id, t.run_id});
                 },
                 [&](const Trigger& t) {
                   call_ = start_call(batch, client_, ep::kTriggerSync,
                                      records::CapabilityKeyRequest{t.worker_id, t.capability_key});
                 },
                 [&](const PauseResume& t) {
                   // The capability kind's text goes into the request and also fills the row's
                   // context text.
                   const std::string_view word = records::to_text(t.kind);
                   call_ = start_call(
                       batch, client_, ep::kSetCapabilityDisabled,
                       records::UpdateCapabilityDisabledRequest{t.worker_id, t.capability_key, std::string(word), t.pause},
                       word);
                 },
             },
             task_);
}

void RunningTuiTask::take_first(api::ExchangeBatch& batch, Transfer transfer) {
  // Stores the result, marks the task Done and clears the call, so waiting_for returns nothing
  // from then on.
  auto done_with = [&](TuiTaskResult result) {
    result_ = std::move(result);
    stage_ = Stage::Done;
    call_ = PendingCall{};
  };
  std::visit(
      RunningTaskOverloaded{
          [&](LoadSyncHealth& t) {
            // A failed read is dropped: the worker shows no health word.
            auto read = finish_call<records::GetSyncStatusResponse>(client_, call_, std::move(transfer));
            std::optional<std::string> health;
            if (read) health = summarise_sync_health(*read);
            done_with(SyncHealthLoaded{std::move(t.worker_id), std::move(health), t.row_hint});
          },
          [&](LoadCapabilities& t) {
            done_with(CapabilitiesLoaded{
                std::move(t.worker_id),
                outcome_of(finish_call<records::ListCapabilitiesResponse>(client_, call_, std::move(transfer)))});
          },
          [&](LoadSyncStatus& t) {
            done_with(SyncStatusLoaded{
                std::move(t.worker_id),
                outcome_of(finish_call<records::GetSyncStatusResponse>(client_, call_, std::move(transfer)))});
          },
          [&](LoadRuns& t) {
            const bool append = t.cursor.has_value();
            done_with(RunsLoaded{std::move(t.worker_id),
                                 outcome_of(finish_call<records::ListRunsResponse>(client_, call_, std::move(transfer))),
                                 append});
          },
          [&](LoadSecrets& t) {
            done_with(SecretsLoaded{
                std::move(t.worker_id),
                outcome_of(finish_call<records::ListSecretsResponse>(client_, call_, std::move(transfer)))});
          },
          [&](LoadOauthToken& t) {
            OauthTokenState state;
            {
              // The access token goes out of scope here; only the expiry is kept.
              auto read = finish_call<records::GetOauthTokenResponse>(client_, call_, std::move(transfer));
              if (read) {
                state = OauthTokenPresent{std::move(read->expires_at)};
              } else if (read.error().is_not_found()) {
                state = OauthTokenNotConnected{};
              } else {
                state = OauthTokenFailed{error::fmt_cli_error(read.error())};
              }
            }
            done_with(OauthTokenLoaded{std::move(state), std::move(t.worker_id), std::move(t.capability_key)});
          },
          [&](LoadWorkers&) {
            done_with(
                WorkersLoaded{outcome_of(finish_call<records::ListWorkersResponse>(client_, call_, std::move(transfer)))});
          },
          [&](LoadRunLogs& t) {
            done_with(RunLogsLoaded{
                std::move(t.run_id),
                outcome_of(finish_call<records::GetRunLogsResponse>(client_, call_, std::move(transfer)))});
          },
          [&](Trigger& t) {
            // Whatever the answer's `success` says, the status is re-read.
            auto sent = finish_call<records::SyncForceRunResponse>(client_, call_, std::move(transfer));
            // Only a failed trigger call ends the task here; on success the task stays open for
            // the refresh read.
            if (!sent) {
              done_with(Triggered{failed_action(std::move(sent).error()), std::move(t.worker_id)});
              return;
            }
            // send_refresh moves the task to Refresh, so its next transfer goes to take_refresh.
            send_refresh(batch, t.worker_id);
          },
          [&](PauseResume& t) {
            auto sent = finish_call<records::UpdateCapabilityDisabledResponse>(client_, call_, std::move(transfer));
            if (!sent) {
              done_with(PausedOrResumed{failed_action(std::move(sent).error()), std::move(t.worker_id), t.kind, t.pause});
              return;
            }
            send_refresh(batch, t.worker_id);
          },
      },
      task_);
}

// Replaces the finished first call; if this read fails before it is sent, settle completes the
// task at once.
void RunningTuiTask::send_refresh(api::ExchangeBatch& batch, const std::string& worker_id) {
  stage_ = Stage::Refresh;
  call_ = start_call(batch, client_, ep::kGetSyncStatus, records::WorkerIdRequest{worker_id});
}

void RunningTuiTask::take_refresh(Transfer transfer) {
  // A failed re-read is dropped: the result is a success without a status.
  auto read = finish_call<records::GetSyncStatusResponse>(client_, call_, std::move(transfer));
  // Narrows the re-read status to the task's capability and kind; a failed read gives an empty
  // status inside a successful outcome.
  auto refreshed = [&](std::string_view capability_key, CapabilityType kind) {
    std::optional<records::SyncTaskStatus> status;
    if (read) status = refreshed_sync_status(std::move(read).value(), capability_key, kind);
    return RefreshOutcome(std::move(status));
  };
  // Only the Trigger and PauseResume lambdas call send_refresh, so only these two kinds reach this
  // point.
  if (auto* t = std::get_if<Trigger>(&task_)) {
    result_ = Triggered{refreshed(t->capability_key, t->kind), std::move(t->worker_id)};
  } else if (auto* p = std::get_if<PauseResume>(&task_)) {
    result_ = PausedOrResumed{refreshed(p->capability_key, p->kind), std::move(p->worker_id), p->kind, p->pause};
  }
  stage_ = Stage::Done;
  call_ = PendingCall{};
}

TuiTaskCompletion RunningTuiTask::finish(platform::Clock::SteadyTime now) {
  // A clock reading no later than the start gives zero instead of a negative elapsed time.
  const auto elapsed = now > start_ ? std::chrono::duration_cast<std::chrono::nanoseconds>(now - start_)
                                    : std::chrono::nanoseconds(0);
  // Dereferences result_, so the task must be Done; the key, result and label are moved out and
  // result_ is reset, so the completion is handed out once.
  TuiTaskCompletion completion{std::move(key_), std::move(*result_), std::move(label_), elapsed, method_};
  result_.reset();
  return completion;
}

// Creates the running form of one task; nothing is sent until begin is called.
std::unique_ptr<RunningTuiTask> spawn_tui_task(const api::ApiClient& client, TuiTask task) {
  return std::make_unique<RunningTuiTask>(client, std::move(task));
}

}  // namespace brv::workers_ui::tasks
