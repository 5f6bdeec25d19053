// The field tables of the app, workflow-run, tool, data-source, sign-in and
// API error records, listed next to the tests in tests/golden/records/
// app_records.txt. A change to one of these tables changes the listing:
// review it, then rerun with BRV_UPDATE_GOLDEN=1 to accept it.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "records/apps/api_error.h"
#include "records/apps/app.h"
#include "records/apps/data_source.h"
#include "records/apps/sign_in.h"
#include "records/apps/tool.h"
#include "records/apps/workflow_run.h"
#include "records/field_table.h"
#include "records/table_listing.h"
#include "support/golden.h"

namespace brv::records::apps_test {
namespace {

template <class T>
std::string record() {
  return describe_record(detail::record_of<T>());
}

template <class E>
std::string enumeration() {
  return describe_enum(detail::enum_of<E>());
}

std::string listing() {
  return
      // Workflow runs and the run answers
      record<WorkflowRun>() + record<WorkflowRunAttempt>() + record<GetWorkflowRunResponse>() +
      record<ListWorkflowRunAttemptsResponse>() + record<ListWorkflowRunsResponse>() +
      record<CancelWorkflowRunResponse>() + record<GetWorkflowRunLogsResponse>() + record<TriggerResult>() +
      // Apps
      record<App>() + record<CreateAppResponse>() + record<CreateAppBuildResponse>() + record<PresignedUpload>() +
      // Tools
      record<ListFunctionsResponse>() + record<ListFunction>() + record<DescribeFunctionResponse>() +
      record<DescribedFunction>() + record<CallFunctionResponse>() +
      // Data sources
      record<CreatedDatabase>() + record<DataSourceSubsets>() + record<ViewSubset>() +
      // Sign-in
      record<LoginInitResponse>() + record<LoginRedeemRequest>() + record<WorkspaceStatusResponse>() +
      enumeration<WorkspaceStatus>() +
      // Internal API error body
      record<BrivelApiErrorResponse>() + record<RavoClientErrorData>() + record<QueryDiagnostic>() +
      record<QueryDiagnosticPathPart>();
}

TEST(AppRecordsListing, MatchesTheGoldenListing) {
  const std::string actual = listing();
  test::expect_matches_golden("golden/records/app_records.txt", actual, "app record tables");
}

}  // namespace
}  // namespace brv::records::apps_test
