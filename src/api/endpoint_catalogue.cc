/*
 * Exposes every endpoint row as one span of pointers to the rows' specs.
 */
#include "api/endpoint_catalogue.h"

namespace brv::api::endpoints {

std::span<const EndpointSpec* const> catalogue() {
  // A function-local static built once, on first use. The list is written by hand, so a row left
  // out here is absent from the span. It holds 46 entries, one per operation in endpoint_calls, in
  // the same order.
  static const EndpointSpec* const kRows[] = {
      &kListWorkers.spec,          &kGetWorker.spec,
      &kCreateWorker.spec,         &kRenameWorker.spec,
      &kDeleteWorker.spec,         &kUpdateWorker.spec,
      &kBuildWorker.spec,          &kFetchAndSaveCapabilities.spec,
      &kCreateWorkerFromTemplate.spec, &kDownloadWorkerSource.spec,
      &kGetWorkersAvailability.spec, &kGetWorkerUsage.spec,
      &kListCapabilities.spec,     &kRunCapability.spec,
      &kRunCapabilityStream.spec,  &kDryRunSyncCapability.spec,
      &kSetCapabilityDisabled.spec, &kSetWebhookSyncVerification.spec,
      &kGetSyncStatus.spec,        &kTriggerSync.spec,
      &kGetSyncState.spec,         &kResetSyncState.spec,
      &kListRuns.spec,             &kGetRunLogs.spec,
      &kStartOauth.spec,           &kGetOauthToken.spec,
      &kGetOauthRedirectUri.spec,  &kListSecrets.spec,
      &kUpsertSecrets.spec,        &kDeleteSecret.spec,
      &kPullEnv.spec,              &kListDatabases.spec,
      &kAttachDatabase.spec,       &kDetachDatabase.spec,
      &kListFunctions.spec,        &kDescribeFunction.spec,
      &kCallFunction.spec,         &kGetWorkflowRun.spec,
      &kGetWorkflowRunLogs.spec,   &kListWorkflowRuns.spec,
      &kListWorkflowRunAttempts.spec, &kCancelWorkflowRun.spec,
      &kCreateApp.spec,            &kCreateAppBuild.spec,
      &kCompleteAppBuild.spec,     &kInstallAppResources.spec,
  };
  // The array converts to a span of its full extent; it lives in static storage, so the span stays
  // valid for the whole program.
  return kRows;
}

}  // namespace brv::api::endpoints
