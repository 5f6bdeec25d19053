#pragma once

// Answers to running a capability now: a forced sync run, a capability run
// with arguments, and one page of a sync dry run. Read with
// records/record_reader.h.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "records/record_fwd.h"

namespace brv::records {

struct SyncForceRunResponse {
  bool success = false;
};
BRV_DECLARE_RECORD(SyncForceRunResponse);

struct RunCapabilityResponse {
  nlohmann::json result;  // what the capability returned; may be null
};
BRV_DECLARE_RECORD(RunCapabilityResponse);

// One object a dry run fetched.
struct SyncDryRunObject {
  std::string key;
  nlohmann::json properties;  // as the sync would write them; may be null
};
BRV_DECLARE_RECORD(SyncDryRunObject);

// One page of a dry run.
struct SyncDryRunResponse {
  bool done = false;             // nothing more to fetch after this page
  nlohmann::json next_context;   // given with --context for the next page; may be null
  std::vector<SyncDryRunObject> objects;
  std::optional<std::string> collection_id;
};
BRV_DECLARE_RECORD(SyncDryRunResponse);

struct SyncDryRunResponseWrapper {
  SyncDryRunResponse result;
};
BRV_DECLARE_RECORD(SyncDryRunResponseWrapper);

}  // namespace brv::records
