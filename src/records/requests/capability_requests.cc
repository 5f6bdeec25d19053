/*
 * Binds each capability request record to camelCase JSON member names, in the order the record
 * writer emits them. Only ListRunsRequest has a member that can be left out: its cursor, when
 * absent.
 */
#include "records/requests/capability_requests.h"

#include "records/field_table.h"

namespace brv::records {

// Neither args nor stream has a write rule, so both appear in every body.
BRV_DEFINE_RECORD(RunCapabilityRequest,
    field<&Self::worker_id>("workerId"),
    field<&Self::capability_key>("capabilityKey"),
    field<&Self::args>("args"),
    field<&Self::stream>("stream"));

// Same shape as RunCapabilityRequest, with context in place of args.
BRV_DEFINE_RECORD(SyncDryRunRequest,
    field<&Self::worker_id>("workerId"),
    field<&Self::capability_key>("capabilityKey"),
    field<&Self::context>("context"),
    field<&Self::stream>("stream"));

BRV_DEFINE_RECORD(CapabilityKeyRequest,
    field<&Self::worker_id>("workerId"),
    field<&Self::capability_key>("capabilityKey"));

// All four members are written every time, disabled included, whatever its value.
BRV_DEFINE_RECORD(UpdateCapabilityDisabledRequest,
    field<&Self::worker_id>("workerId"),
    field<&Self::capability_key>("capabilityKey"),
    field<&Self::capability_type>("capabilityType"),
    field<&Self::disabled>("disabled"));

BRV_DEFINE_RECORD(UpdateWebhookSyncVerificationEnabledRequest,
    field<&Self::worker_id>("workerId"),
    field<&Self::capability_key>("capabilityKey"),
    field<&Self::enabled>("enabled"));

// Without a cursor the body is, for example, {"workerId":"w","pageSize":20}.
BRV_DEFINE_RECORD(ListRunsRequest,
    field<&Self::worker_id>("workerId"),
    field<&Self::page_size>("pageSize"),
    field<&Self::cursor>("cursor", Write::OmitWhenAbsent));

BRV_DEFINE_RECORD(GetRunLogsRequest,
    field<&Self::worker_id>("workerId"),
    field<&Self::run_id>("runId"));

// The key member here is named oauthCapabilityKey rather than capabilityKey.
BRV_DEFINE_RECORD(OauthCapabilityRequest,
    field<&Self::worker_id>("workerId"),
    field<&Self::oauth_capability_key>("oauthCapabilityKey"));

}  // namespace brv::records
