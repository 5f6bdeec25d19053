#pragma once

// Following a triggered workflow run until it ends, starts waiting, or a
// time limit passes: the first poll at once, then polls 0.5, 1, 2, 4, 8 and
// then every 10 seconds, all timed by the run's clock. A poll in flight is
// given only the time left before the deadline.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "error/result.h"
#include "platform/clock.h"
#include "records/apps/workflow_run.h"

namespace brv::commands::apps::workflows {

// One get-run request; `limit`, when set, is the longest it may take.
using PollRun = std::function<Result<records::WorkflowRun>(std::optional<std::chrono::milliseconds> limit)>;

// Who the texts of the outcome name.
struct WaitTarget {
  std::string run_id;     // as the trigger returned it
  std::string worker_id;  // as resolved
  std::string environment;  // "local", "dev", "stg" or "prod"
};

// The last run received (none when no poll returned one) and the outcome:
// success, the exit-code errors 6 (error or cancelled), 7 (waiting) and 8
// (timed out), or the failed poll's error.
struct WaitResult {
  std::optional<records::WorkflowRun> run;
  Status outcome;
};

WaitResult wait_for_run(platform::Clock& clock, const PollRun& poll, std::optional<std::chrono::seconds> timeout,
                        const WaitTarget& target);

}  // namespace brv::commands::apps::workflows
