#pragma once

// What the service reports about a worker's consumption over a window of
// days, and whether the member's workspace may use workers and custom
// blocks. Values are held in the units their keys name; nothing is rescaled.

#include <cstdint>
#include <string>
#include <vector>

#include "records/record_fwd.h"
#include "records/shared_enums.h"
#include "records/workers/worker.h"

namespace brv::records {

// The usage of one day of the window.
struct WorkerUsageBucket {
  std::string day;  // as the service writes it
  std::uint64_t sandbox_count = 0;
  std::uint64_t credits_micro = 0;  // millionths of a credit
  std::uint64_t active_cpu_duration_ms = 0;
  std::uint64_t duration_ms = 0;
  std::uint64_t network_ingress_bytes = 0;
  std::uint64_t network_egress_bytes = 0;

  bool operator==(const WorkerUsageBucket&) const = default;
};
BRV_DECLARE_RECORD(WorkerUsageBucket);

// The totals over the window.
struct WorkerUsageSummary {
  std::uint64_t sandbox_count = 0;
  double credits = 0;  // estimated credits, possibly with a fraction
  std::uint64_t active_cpu_duration_ms = 0;
  std::uint64_t duration_ms = 0;
  std::uint64_t network_ingress_bytes = 0;
  std::uint64_t network_egress_bytes = 0;

  bool operator==(const WorkerUsageSummary&) const = default;
};
BRV_DECLARE_RECORD(WorkerUsageSummary);

struct GetWorkerUsageResponse {
  Worker worker;
  std::uint64_t days = 0;
  WorkerUsageSummary usage;
  // Empty when the key is left out (or the array form stops after `usage`);
  // null is refused like for any list.
  std::vector<WorkerUsageBucket> daily_usage;

  bool operator==(const GetWorkerUsageResponse&) const = default;
};
BRV_DECLARE_RECORD(GetWorkerUsageResponse);

struct WorkersAvailabilityResponse {
  MembershipType membership_type = MembershipType::None;
  WorkersAvailability workers_availability = WorkersAvailability::Enabled;
  bool can_create_worker = false;
  CustomBlocksAvailability custom_blocks_availability = CustomBlocksAvailability::Enabled;

  bool operator==(const WorkersAvailabilityResponse&) const = default;
};
BRV_DECLARE_RECORD(WorkersAvailabilityResponse);

}  // namespace brv::records
