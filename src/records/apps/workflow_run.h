#pragma once

// Workflow runs of an app and their attempts, and the internal API answers
// that carry them: one run, one page of a run's attempts, one page of runs,
// the answer to a cancellation, the log of an attempt, and the answer to a
// workflow trigger.
//
//   auto run = records::read_bytes<GetWorkflowRunResponse>(body);    // answer bodies
//   auto started = records::from_value<TriggerResult>(answer);       // a parsed answer
//   Result<std::string> text = records::to_pretty(*run);              // --json output
//
// (records/record_reader.h, records/record_writer.h.) Times and `status` are
// free text, kept and written back exactly as received.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "records/record_fwd.h"

namespace brv::records {

// One run of one app workflow. Fields marked "defaulted" may be left off at
// the end of the array form; absent, they are left out when written.
struct WorkflowRun {
  std::string run_id;
  std::optional<std::string> attempt_run_id;  // defaulted
  std::string latest_attempt_run_id;
  std::string workflow_key;
  std::string status;
  std::optional<std::string> trigger_type;  // defaulted
  std::optional<std::string> actor_name;    // defaulted
  std::string started_at;
  std::optional<std::string> ended_at;  // written as null when absent
  std::uint64_t attempt_number = 0;
  std::optional<nlohmann::json> workflow_input_request;  // defaulted
  std::optional<std::string> workflow_wait_until;        // defaulted
};
BRV_DECLARE_RECORD(WorkflowRun);

// One attempt of a run.
struct WorkflowRunAttempt {
  std::string attempt_run_id;
  std::uint64_t attempt_number = 0;
  std::string status;
  std::string started_at;
  std::optional<std::string> ended_at;  // written as null when absent
};
BRV_DECLARE_RECORD(WorkflowRunAttempt);

// Answer of "/api/v3/workersGetWorkflowRun".
struct GetWorkflowRunResponse {
  WorkflowRun run;
};
BRV_DECLARE_RECORD(GetWorkflowRunResponse);

// Answer of "/api/v3/workersListWorkflowRunAttempts": one page of a run's attempts.
struct ListWorkflowRunAttemptsResponse {
  std::string run_id;
  std::vector<WorkflowRunAttempt> attempts;
  std::optional<std::string> next_cursor;  // defaulted; left out when absent
};
BRV_DECLARE_RECORD(ListWorkflowRunAttemptsResponse);

// Answer of "/api/v3/workersListWorkflowRuns": one page of runs.
struct ListWorkflowRunsResponse {
  std::vector<WorkflowRun> runs;
  std::optional<std::string> next_cursor;  // defaulted; left out when absent
};
BRV_DECLARE_RECORD(ListWorkflowRunsResponse);

// Answer of "/api/v3/workersCancelWorkflowRun".
struct CancelWorkflowRunResponse {
  WorkflowRun run;               // the run's state after the request
  bool already_finished = false;  // the run had ended already; nothing was cancelled
};
BRV_DECLARE_RECORD(CancelWorkflowRunResponse);

// Answer of "/api/v3/workersGetWorkflowRunLogs": the whole log of one attempt so far.
struct GetWorkflowRunLogsResponse {
  std::string run_id;
  std::string attempt_run_id;
  std::uint64_t attempt_number = 0;
  std::string logs;
  std::string log_object_status;  // "streaming" while the attempt still writes it
};
BRV_DECLARE_RECORD(GetWorkflowRunLogsResponse);

// Answer of "/api/v3/workersRunCapability" for a workflow trigger, read from
// the already parsed answer (records::from_value).
struct TriggerResult {
  std::string status;
  std::string run_id;
};
BRV_DECLARE_RECORD(TriggerResult);

}  // namespace brv::records
