// The field tables of the worker records, listed in a reviewable golden
// file (tests/golden/records/workers_records.txt): names, order, value
// kinds, read and write rules. A change to a table changes the listing;
// review it and rerun with BRV_UPDATE_GOLDEN=1 to accept it.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "records/field_table.h"
#include "records/shared_enums.h"
#include "records/table_listing.h"
#include "records/workers/env_var.h"
#include "records/workers/run.h"
#include "records/workers/stream_line.h"
#include "records/workers/template.h"
#include "records/workers/upload.h"
#include "records/workers/usage.h"
#include "records/workers/worker.h"
#include "support/golden.h"

namespace brv::records {
namespace {

// The helpers pass a null pointer typed as the record, enum or tagged type, so the static type
// alone selects which descriptor overload answers.
template <class T>
std::string record() {
  return describe_record(record_desc(static_cast<const T*>(nullptr)));
}

// Enumerations are described through describe_enum and use the same typed-null selection as
// record.
template <class E>
std::string enumeration() {
  return describe_enum(enum_desc(static_cast<const E*>(nullptr)));
}

// `label` tells apart tagged enumerations that share their name in messages.
template <class T>
std::string tagged(const char* label) {
  const TaggedDesc& desc = tagged_desc(static_cast<const T*>(nullptr));
  // Produces one line per tagged type: the label, the shared name, the tag key, and then each
  // variant as tag=record name in descriptor order. For example, the worker build line starts
  // with: tagged BuildStreamLine by "_tag": "log"=BuildStreamLog.
  std::string out = std::string(label) + ": tagged " + std::string(desc.name) + " by \"" + std::string(desc.tag_key) + "\":";
  for (const VariantDesc& v : desc.variants) out += " \"" + std::string(v.tag) + "\"=" + std::string(v.record().name);
  return out + "\n";
}

// Headings and entries are joined in a fixed order, and the golden comparison covers the whole
// text. Moving, adding or dropping an entry therefore changes the expected file, even when no
// table changed.
std::string listing() {
  std::string out;
  out += "# Workers\n";
  out += record<Worker>() + record<ListWorkersResponse>() + record<GetWorkerResponse>() + record<RenameWorkerResponse>();
  out += "# Uploads and downloads\n";
  out += record<CreateWorkerResponse>() + record<UpdateWorkerResponse>() + record<WorkerArtifactUpload>() +
         record<PresignedUpload>() + record<DownloadWorkerSourceResponse>();
  out += "# Stream lines\n";
  // Worker and app build lines both report BuildStreamLine as their name, so only the label keeps
  // their two listing lines apart.
  out += tagged<WorkerBuildStreamLine>("worker build") + tagged<AppBuildStreamLine>("app build") +
         tagged<ExecStreamLine>("exec");
  out += record<BuildStreamLog>() + record<WorkerBuildStreamResult>() + record<AppBuildStreamResult>() +
         record<BuildStreamError>() + record<ExecStreamLog>() + record<ExecStreamResult>() + record<ExecStreamError>();
  out += record<BuildLogEvent>() + record<ExecLogEvent>() + record<BuildResult>() + record<AppBuildResult>();
  out += "# Runs\n";
  out += record<Run>() + record<ListRunsResponse>() + record<GetRunLogsResponse>();
  out += "# Usage and availability\n";
  out += record<WorkerUsageBucket>() + record<WorkerUsageSummary>() + record<GetWorkerUsageResponse>() +
         record<WorkersAvailabilityResponse>();
  // The three enumerations follow the usage records under the same heading.
  out += enumeration<MembershipType>() + enumeration<WorkersAvailability>() + enumeration<CustomBlocksAvailability>();
  out += "# Templates\n";
  out += record<CookbookCatalog>() + record<CookbookRecipe>() + record<TemplateWorkerResponse>() +
         record<TemplateWorkerResult>();
  out += "# Environment variables\n";
  out += record<ListSecretsResponse>() + record<Secret>() + record<PullEnvResponse>() + record<PullEnvEntry>();
  return out;
}

TEST(WorkerRecordsListing, MatchesTheGoldenFile) {
  // The listing is built from the compiled descriptors on every run, so it always reflects the
  // tables as they stand.
  const std::string text = listing();
  // The whole listing is compared in one call, so a difference in any single table fails this one
  // test.
  test::expect_matches_golden("golden/records/workers_records.txt", text, "worker record tables");
}

}  // namespace
}  // namespace brv::records
