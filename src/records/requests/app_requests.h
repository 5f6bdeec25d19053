#pragma once

// Request bodies of the internal API calls about apps, their workflow runs
// and the workspace's agent tools. Written compactly with
// records::to_compact (members in declaration order, an absent optional
// member left out).

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "records/record_fwd.h"

namespace brv::records {

struct DescribeFunctionRequest {
  std::string function_name;
};
BRV_DECLARE_RECORD(DescribeFunctionRequest);

// The arguments are written in ascending byte order of their names; none
// gives "functionArgs":{}.
struct CallFunctionRequest {
  std::string function_name;
  std::map<std::string, nlohmann::json> function_args;
};
BRV_DECLARE_RECORD(CallFunctionRequest);

// Getting, cancelling or reading the logs of one workflow run; without an
// attempt the latest one is meant.
struct WorkflowRunRequest {
  std::string worker_id;
  std::string run_id;
  std::optional<std::string> attempt_run_id;  // left out when absent
};
BRV_DECLARE_RECORD(WorkflowRunRequest);

struct ListWorkflowRunsRequest {
  std::string worker_id;
  std::optional<std::string> workflow_key;  // left out when absent
  std::optional<std::string> status;        // left out when absent
  std::uint64_t page_size = 0;
  std::optional<std::string> cursor;        // left out when absent
};
BRV_DECLARE_RECORD(ListWorkflowRunsRequest);

struct ListWorkflowRunAttemptsRequest {
  std::string worker_id;
  std::string run_id;
  std::uint64_t page_size = 0;
  std::optional<std::string> cursor;  // left out when absent
};
BRV_DECLARE_RECORD(ListWorkflowRunAttemptsRequest);

struct CreateAppRequest {
  std::string name;
  std::optional<std::string> description;  // left out when absent
};
BRV_DECLARE_RECORD(CreateAppRequest);

struct CreateAppBuildRequest {
  std::string app_id;
};
BRV_DECLARE_RECORD(CreateAppBuildRequest);

// `version` is the one the build's creation answered with.
struct CompleteAppBuildRequest {
  std::string app_id;
  std::uint64_t version = 0;
};
BRV_DECLARE_RECORD(CompleteAppBuildRequest);

}  // namespace brv::records
