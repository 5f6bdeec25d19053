/*
 * Polls a workflow run until it reaches an ending status, a poll fails, or the optional deadline
 * passes, and returns the last run seen together with the outcome. wait_for_run turns the timeout
 * into a deadline on the steady clock, hands each poll the time left, and sleeps between polls
 * with a doubling pause. ending_outcome maps each answer's status to success, exit error 7 or exit
 * error 6, or to nothing while the run is still in progress. timed_out builds exit error 8, naming
 * the last reported status when there is one.
 */
#include "commands/apps/workflows/run_wait.h"

#include <algorithm>

#include <fmt/format.h>

#include "error/cli_error.h"
#include "output/server_text.h"

namespace brv::commands::apps::workflows {

namespace {

using std::chrono::milliseconds;

constexpr milliseconds kFirstInterval{500};
constexpr milliseconds kLongestInterval{10'000};

// A request abandoned at the deadline ends a moment before the clock shows it.
constexpr milliseconds kDeadlineSlack{50};

// last is absent when the deadline passed before any poll returned a run, and the message then
// names no status. The server's status is sanitized before it is shown.
CliError timed_out(const WaitTarget& target, const std::optional<records::WorkflowRun>& last) {
  std::string message = last ? fmt::format("Timed out waiting for run {}; its last reported status was {}.",
                                           target.run_id, output::sanitize_server_text(last->status))
                             : fmt::format("Timed out waiting for run {}.", target.run_id);
  return CliError::exit(std::move(message), 8,
                        fmt::format("Check it later with `brv apps workflows runs get {} --worker-id {} --env {}`.",
                                    target.run_id, target.worker_id, target.environment));
}

// The outcome of a run in an ending status; none while it is in progress.
std::optional<Status> ending_outcome(const records::WorkflowRun& run, const WaitTarget& target) {
  // Only the ID is sanitized for the messages; the status is compared raw against the exact
  // lowercase words.
  const std::string run_id = output::sanitize_server_text(run.run_id);
  if (run.status == "success") return Status();
  if (run.status == "waiting") {
    return Status(CliError::exit(
        fmt::format("Workflow run {} is waiting for input, an event, or a timer.", run_id), 7,
        fmt::format("Check it with `brv apps workflows runs get {} --worker-id {} --env {}`.", run_id,
                    target.worker_id, target.environment)));
  }
  // This message shows run.status without sanitizing, which is fine because only the literal
  // "error" or "cancelled" can reach this branch.
  if (run.status == "error" || run.status == "cancelled") {
    return Status(CliError::exit(
        fmt::format("Workflow run {} finished with status {}.", run_id, run.status), 6,
        fmt::format("See its logs with `brv apps workflows runs logs {} --worker-id {} --env {}`.", run_id,
                    target.worker_id, target.environment)));
  }
  // Every other status, unknown ones included, counts as in progress and leads to another poll.
  return std::nullopt;
}

}  // namespace

WaitResult wait_for_run(platform::Clock& clock, const PollRun& poll, std::optional<std::chrono::seconds> timeout,
                        const WaitTarget& target) {
  std::optional<platform::Clock::SteadyTime> deadline;
  // Without a timeout there is no deadline, and the loop then ends only on an ending status or a
  // failed poll.
  if (timeout) deadline = clock.steady_now() + *timeout;
  milliseconds interval = kFirstInterval;
  std::optional<records::WorkflowRun> last;

  while (true) {
    std::optional<milliseconds> limit;
    if (deadline) {
      const auto left = *deadline - clock.steady_now();
      // The deadline is checked before each poll, so a poll is never started with no time left.
      if (left <= platform::Clock::Duration::zero()) {
        CliError error = timed_out(target, last);
        return {std::move(last), std::move(error)};
      }
      // Rounded up: a limit of zero would mean none.
      limit = std::chrono::ceil<milliseconds>(left);
    }
    Result<records::WorkflowRun> polled = poll(limit);
    if (!polled) {
      CliError error = std::move(polled).error();
      // A network error that comes back within 50 ms of the deadline is taken as the poll being
      // cut off by its limit, and it is reported as a timeout rather than as a network failure.
      if (deadline && error.is(CliError::Kind::Network) && clock.steady_now() + kDeadlineSlack >= *deadline) {
        error = timed_out(target, last);
      } else if (!error.hint() && error.has_hint_slot()) {
        error = std::move(error).with_hint(
            fmt::format("Run {} was started; check it with `brv apps workflows runs get {} --worker-id {} --env {}`.",
                        target.run_id, target.run_id, target.worker_id, target.environment));
      }
      return {std::move(last), std::move(error)};
    }
    // last is updated before the status check, so every returned result carries the newest run.
    last = std::move(polled).value();
    if (std::optional<Status> outcome = ending_outcome(*last, target)) {
      Status ended = std::move(*outcome);
      return {std::move(last), std::move(ended)};
    }

    platform::Clock::Duration pause = interval;
    // The pause is clipped to the time remaining. When the deadline has already passed there is no
    // sleep, and the next pass of the loop returns the timeout.
    if (deadline) pause = std::min(pause, *deadline - clock.steady_now());
    if (pause > platform::Clock::Duration::zero()) clock.sleep_for(pause);
    // The pause doubles only after an in-progress answer: 500, 1000, 2000, 4000, 8000, then
    // min(16000, 10000) = 10000 ms from then on.
    interval = std::min(interval * 2, kLongestInterval);
  }
}

}  // namespace brv::commands::apps::workflows
