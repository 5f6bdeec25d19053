/*
 * Binds the worker usage and workspace availability records to their JSON keys; each value is kept
 * in the unit its key names.
 */
#include "records/workers/usage.h"

#include "records/field_table.h"

namespace brv::records {

// Per-day credits arrive as whole millionths under creditsMicro, while the summary below reads a
// fractional credits number.
BRV_DEFINE_RECORD(WorkerUsageBucket,
    field<&Self::day>("day"),
    field<&Self::sandbox_count>("sandboxCount"),
    field<&Self::credits_micro>("creditsMicro"),
    field<&Self::active_cpu_duration_ms>("activeCpuDurationMs"),
    field<&Self::duration_ms>("durationMs"),
    field<&Self::network_ingress_bytes>("networkIngressBytes"),
    field<&Self::network_egress_bytes>("networkEgressBytes"));

BRV_DEFINE_RECORD(WorkerUsageSummary,
    field<&Self::sandbox_count>("sandboxCount"),
    field<&Self::credits>("credits"),
    field<&Self::active_cpu_duration_ms>("activeCpuDurationMs"),
    field<&Self::duration_ms>("durationMs"),
    field<&Self::network_ingress_bytes>("networkIngressBytes"),
    field<&Self::network_egress_bytes>("networkEgressBytes"));

// Of these four members only dailyUsage carries Read::Default, which leaves the list empty when
// its key is missing.
BRV_DEFINE_RECORD(GetWorkerUsageResponse,
    field<&Self::worker>("worker"),
    field<&Self::days>("days"),
    field<&Self::usage>("usage"),
    field<&Self::daily_usage>("dailyUsage", Read::Default));

BRV_DEFINE_RECORD(WorkersAvailabilityResponse,
    field<&Self::membership_type>("membershipType"),
    field<&Self::workers_availability>("workersAvailability"),
    field<&Self::can_create_worker>("canCreateWorker"),
    field<&Self::custom_blocks_availability>("customBlocksAvailability"));

}  // namespace brv::records
