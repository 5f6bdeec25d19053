// The field tables of the capability, OAuth, database, binding, sync status,
// sync state and capability run records, listed and kept in
// tests/golden/records/capability_records.txt. A change to one of these
// tables changes the listing; review it and run with BRV_UPDATE_GOLDEN=1 to
// accept it.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "records/capabilities/binding.h"
#include "records/capabilities/capability.h"
#include "records/capabilities/capability_run.h"
#include "records/capabilities/database.h"
#include "records/capabilities/oauth.h"
#include "records/capabilities/sync_state.h"
#include "records/capabilities/sync_status.h"
#include "records/field_table.h"
#include "records/table_listing.h"
#include "support/golden.h"

namespace brv::records {
namespace {

// Renders T's field table as text through describe_record.
template <class T>
std::string record() {
  return describe_record(detail::record_of<T>());
}

// Renders enumeration E's values as text through describe_enum.
template <class E>
std::string enumeration() {
  return describe_enum(detail::enum_of<E>());
}

// Concatenates the descriptions in a fixed sequence. Moving an entry changes the listing even when
// no table changed, and so does adding or dropping one. The two enumerations, DatabaseType and
// CapabilityType, sit beside the records that use them.
std::string listing() {
  return record<Capability>() + record<CapabilityState>() + record<WorkflowCapabilitySummary>() +
         record<CapabilityWithDisabled>() + record<ListCapabilitiesResponse>() +
         record<FetchAndSaveCapabilitiesResponse>() + record<UpdateCapabilityDisabledResponse>() +
         record<UpdateWebhookSyncVerificationEnabledResponse>() +
         record<StartOauthResponse>() + record<GetOauthTokenResponse>() + record<GetOauthRedirectUriResponse>() +
         enumeration<DatabaseType>() + record<DatabaseDeclaration>() + record<ListDatabasesResponse>() +
         record<AttachDatabaseResponse>() + record<DetachDatabaseResponse>() +
         record<DataSourceBinding>() +
         record<GetSyncStatusResponse>() + record<SyncTaskStatus>() + enumeration<CapabilityType>() +
         record<SyncTaskStatusCheck>() + record<SyncTaskStats>() + record<SyncTaskStatusOfSync>() +
         record<SyncTaskStatusOfAiConnector>() +
         record<SyncStateGetResponse>() + record<SyncStateGetTask>() + record<SyncStateResetResponse>() +
         record<SyncForceRunResponse>() + record<RunCapabilityResponse>() + record<SyncDryRunResponseWrapper>() +
         record<SyncDryRunResponse>() + record<SyncDryRunObject>();
}

// The listing is compared against the golden file under a label that names these tables in failure
// messages.
TEST(CapabilityTables, MatchTheGoldenListing) {
  const std::string text = listing();
  test::expect_matches_golden("golden/records/capability_records.txt", text, "capability record tables");
}

}  // namespace
}  // namespace brv::records
