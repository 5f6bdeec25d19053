/*
 * Declares each internal API operation as a constexpr Endpoint whose type carries its request body
 * and answer, so that `call` in api/endpoints.h is typed for each row. The factory used fixes how
 * the answer is taken. record_endpoint decodes the body into the answer record and `call` returns
 * Result of it. unread_endpoint drops the body and gives a Status. streamed_endpoint hands back
 * the OpenResponse unread. The third string of each row begins every failure message of its
 * request. The fourth, on record rows only, is the error when a successful body cannot be read or
 * decoded. catalogue() exposes the rows as untyped EndpointSpec pointers.
 */
#pragma once

// The catalogue of the internal API: one row per call, sent by the one road
// of api/endpoints.h. Every path is a POST under "/api/v3/" with the bearer
// token. The sign-in calls and the Ravo operations ("/api/v3/ravoCli") have
// their own senders and are not rows here.

#include <span>

#include "api/endpoints.h"
#include "records/apps/app.h"
#include "records/apps/tool.h"
#include "records/apps/workflow_run.h"
#include "records/capabilities/capability.h"
#include "records/capabilities/capability_run.h"
#include "records/capabilities/database.h"
#include "records/capabilities/oauth.h"
#include "records/capabilities/sync_state.h"
#include "records/capabilities/sync_status.h"
#include "records/requests/app_requests.h"
#include "records/requests/capability_requests.h"
#include "records/requests/resource_requests.h"
#include "records/requests/worker_requests.h"
#include "records/workers/env_var.h"
#include "records/workers/run.h"
#include "records/workers/template.h"
#include "records/workers/upload.h"
#include "records/workers/usage.h"
#include "records/workers/worker.h"

namespace brv::api::endpoints {

namespace r = ::brv::records;

// ---- Workers -----------------------------------------------------------------

inline constexpr auto kListWorkers = record_endpoint<r::EmptyRequest, r::ListWorkersResponse>(
    "list_workers", "/api/v3/workersListWorkers", "Failed to list workers",
    "Failed to parse list workers response");
// WorkerIdRequest is the body of many rows here: delete, source download, usage, capability and
// secret listings, env pull, databases and app resources. Passing the wrong row compiles as long
// as the body type matches, so only the path and answer record tell them apart.
inline constexpr auto kGetWorker = record_endpoint<r::WorkerIdRequest, r::GetWorkerResponse>(
    "get_worker", "/api/v3/workersGetWorker", "Failed to get worker", "Failed to parse get worker response");
inline constexpr auto kCreateWorker = record_endpoint<r::CreateWorkerRequest, r::CreateWorkerResponse>(
    "create_worker", "/api/v3/workersCreateWorker", "Failed to create worker",
    "Failed to parse create worker response");
inline constexpr auto kRenameWorker = record_endpoint<r::RenameWorkerRequest, r::RenameWorkerResponse>(
    "rename_worker", "/api/v3/workersRenameWorker", "Failed to rename worker",
    "Failed to parse rename worker response");
// An unread row: `call` returns only a Status and any successful body, or none, is a success. It
// has no parse-failure text because nothing is decoded. Errors can only come from sending the
// request, and they begin with the context text.
inline constexpr auto kDeleteWorker = unread_endpoint<r::WorkerIdRequest>(
    "delete_worker", "/api/v3/workersDeleteWorker", "Failed to delete worker");
inline constexpr auto kUpdateWorker = record_endpoint<r::UpdateWorkerRequest, r::UpdateWorkerResponse>(
    "update_worker", "/api/v3/workersUpdateWorker", "Failed to update worker",
    "Failed to parse update worker response");
// A streamed row: `call` returns the open response with its body unread, so the caller must read
// it. call_endpoint, start_call and receive_endpoint_answer all abort on a Stream row, so this one
// may only be sent through `call` or open_endpoint.
inline constexpr auto kBuildWorker = streamed_endpoint<r::BuildWorkerRequest>(
    "build_worker", "/api/v3/workersBuildWorker", "Failed to build worker");
inline constexpr auto kFetchAndSaveCapabilities =
    record_endpoint<r::FetchAndSaveCapabilitiesRequest, r::FetchAndSaveCapabilitiesResponse>(
        "fetch_and_save_capabilities", "/api/v3/workersFetchAndSaveCapabilities", "Failed to fetch capabilities",
        "Failed to parse fetch capabilities response");
inline constexpr auto kCreateWorkerFromTemplate =
    record_endpoint<r::TemplateWorkerRequest, r::TemplateWorkerResponse>(
        "create_worker_from_template", "/api/v3/workersCreateWorkerFromTemplate",
        "Failed to build worker from template", "Failed to parse template worker response");
// The path ends in "DownloadSource" rather than the call name's wording; the call name is only a
// label and is never used to build the URL.
inline constexpr auto kDownloadWorkerSource =
    record_endpoint<r::WorkerIdRequest, r::DownloadWorkerSourceResponse>(
        "download_worker_source", "/api/v3/workersDownloadSource", "Failed to get worker source download",
        "Failed to parse worker source download");
// Like every record row, this one may also be sent through start_call into an ExchangeBatch and
// read back with finish_call. finish_call<Answer> aborts if the Answer type named there is not
// this row's answer record.
inline constexpr auto kGetWorkersAvailability = record_endpoint<r::EmptyRequest, r::WorkersAvailabilityResponse>(
    "get_workers_availability", "/api/v3/workersGetAvailability", "Failed to check Workers availability",
    "Failed to parse Workers availability response");
inline constexpr auto kGetWorkerUsage = record_endpoint<r::WorkerIdRequest, r::GetWorkerUsageResponse>(
    "get_worker_usage", "/api/v3/workersGetUsage", "Failed to get worker usage",
    "Failed to parse worker usage response");

// ---- Capabilities ------------------------------------------------------------

// Reads its answer in checked steps: the body is shown under --verbose and a
// body that does not decode is the parse error.
inline constexpr auto kListCapabilities = record_endpoint<r::WorkerIdRequest, r::ListCapabilitiesResponse>(
    "list_capabilities", "/api/v3/workersListCapabilities", "Failed to list capabilities",
    "Failed to parse list capabilities response", "Failed to read list capabilities response");
// Three rows post to workersRunCapability. This one decodes a whole RunCapabilityResponse, and
// kRunCapabilityStream sends the same request record but returns the open response.
// kDryRunSyncCapability sends a SyncDryRunRequest and decodes a wrapper record. The factory, not
// the path, decides how the answer is taken.
inline constexpr auto kRunCapability = record_endpoint<r::RunCapabilityRequest, r::RunCapabilityResponse>(
    "run_capability", "/api/v3/workersRunCapability", "Failed to execute capability",
    "Failed to parse execute capability response");
// Its context matches kRunCapability's, so a failed request reads the same whichever of the two
// was used.
inline constexpr auto kRunCapabilityStream = streamed_endpoint<r::RunCapabilityRequest>(
    "run_capability_stream", "/api/v3/workersRunCapability", "Failed to execute capability");
// Decodes into SyncDryRunResponseWrapper, so a body that does not fit that record fails with this
// row's parse-failure text. The errors of a plain capability run are not used here.
inline constexpr auto kDryRunSyncCapability = record_endpoint<r::SyncDryRunRequest, r::SyncDryRunResponseWrapper>(
    "dry_run_sync_capability", "/api/v3/workersRunCapability", "Failed to dry-run sync capability",
    "Failed to parse dry-run sync response");
// The context is filled with the capability type.
inline constexpr auto kSetCapabilityDisabled =
    record_endpoint<r::UpdateCapabilityDisabledRequest, r::UpdateCapabilityDisabledResponse>(
        "set_capability_disabled", "/api/v3/workersUpdateCapabilityDisabled", "Unable to update {} capability",
        "Failed to parse update capability response");
// Its context has no "{}". endpoint_context replaces only the first "{}" it finds, so any
// context_fill a caller passes here is silently dropped.
inline constexpr auto kSetWebhookSyncVerification =
    record_endpoint<r::UpdateWebhookSyncVerificationEnabledRequest, r::UpdateWebhookSyncVerificationEnabledResponse>(
        "set_webhook_sync_verification", "/api/v3/workersUpdateWebhookSyncVerificationEnabled",
        "Unable to update webhook synchronous verification", "Failed to parse webhook verification response");
// Keyed by worker, while the three sync-state rows below take a CapabilityKeyRequest. Mixing them
// up is caught at compile time by the typed `call`.
inline constexpr auto kGetSyncStatus = record_endpoint<r::WorkerIdRequest, r::GetSyncStatusResponse>(
    "get_sync_status", "/api/v3/workersGetSyncStatus", "Failed to get sync status",
    "Failed to parse sync status response");
// Decodes a SyncForceRunResponse, so the answer is a record to read, not a stream.
inline constexpr auto kTriggerSync = record_endpoint<r::CapabilityKeyRequest, r::SyncForceRunResponse>(
    "trigger_sync", "/api/v3/workersSyncForceRun", "Failed to trigger sync", "Failed to parse trigger sync response");
inline constexpr auto kGetSyncState = record_endpoint<r::CapabilityKeyRequest, r::SyncStateGetResponse>(
    "get_sync_state", "/api/v3/workersSyncStateGet", "Failed to get sync state",
    "Failed to parse sync state response");
// The reset is a record row rather than an unread one, so a successful body that does not decode
// still fails the call with its parse-failure text.
inline constexpr auto kResetSyncState = record_endpoint<r::CapabilityKeyRequest, r::SyncStateResetResponse>(
    "reset_sync_state", "/api/v3/workersSyncStateReset", "Failed to reset sync state",
    "Failed to parse sync state reset response");
// The path names runs for a worker, though the body is a ListRunsRequest rather than the
// WorkerIdRequest used by other per-worker rows.
inline constexpr auto kListRuns = record_endpoint<r::ListRunsRequest, r::ListRunsResponse>(
    "list_runs", "/api/v3/workersListRunsForWorker", "Failed to list runs", "Failed to parse list runs response");
inline constexpr auto kGetRunLogs = record_endpoint<r::GetRunLogsRequest, r::GetRunLogsResponse>(
    "get_run_logs", "/api/v3/workersGetRunLogs", "Failed to get run logs", "Failed to parse get run logs response");
// Shares OauthCapabilityRequest with kGetOauthToken, so the same request value can start the flow
// and later fetch the token.
inline constexpr auto kStartOauth = record_endpoint<r::OauthCapabilityRequest, r::StartOauthResponse>(
    "start_oauth", "/api/v3/workersStartOauth", "Failed to start OAuth flow", "Failed to parse start OAuth response");
inline constexpr auto kGetOauthToken = record_endpoint<r::OauthCapabilityRequest, r::GetOauthTokenResponse>(
    "get_oauth_token", "/api/v3/workersGetOauthToken", "Failed to get OAuth token",
    "Failed to parse get OAuth token response");
// Takes an EmptyRequest, so its posted body is whatever records::to_text writes for that record in
// compact style. If writing fails, the call fails with this row's context before anything is sent.
inline constexpr auto kGetOauthRedirectUri = record_endpoint<r::EmptyRequest, r::GetOauthRedirectUriResponse>(
    "get_oauth_redirect_uri", "/api/v3/workersGetOauthRedirectUri", "Failed to get OAuth redirect URI",
    "Failed to parse OAuth redirect URI response");

// ---- Environment variables and databases -------------------------------------

inline constexpr auto kListSecrets = record_endpoint<r::WorkerIdRequest, r::ListSecretsResponse>(
    "list_secrets", "/api/v3/workersListSecrets", "Failed to list environment variables",
    "Failed to parse list environment variables response");
// Unread: `call` gives a Status only, and whatever the server answers on success is ignored.
inline constexpr auto kUpsertSecrets = unread_endpoint<r::UpsertSecretsRequest>(
    "upsert_secrets", "/api/v3/workersUpsertSecrets", "Failed to set environment variables");
// The context says "unset" though the call name says delete; messages come only from the context
// text, so the name never reaches the user.
inline constexpr auto kDeleteSecret = unread_endpoint<r::DeleteSecretRequest>(
    "delete_secret", "/api/v3/workersDeleteSecret", "Failed to unset environment variable");
// A record row, so the pulled variables arrive decoded in PullEnvResponse. An oversize or cut-off
// body is an error with this row's parse-failure text.
inline constexpr auto kPullEnv = record_endpoint<r::WorkerIdRequest, r::PullEnvResponse>(
    "pull_env", "/api/v3/workersPullEnv", "Failed to pull environment variables", "Failed to parse pull env response");
inline constexpr auto kListDatabases = record_endpoint<r::WorkerIdRequest, r::ListDatabasesResponse>(
    "list_databases", "/api/v3/workersListDatabases", "Failed to list databases",
    "Failed to parse list databases response");
// Attach and detach each take their own request record and decode an answer, unlike the unread
// secret rows above.
inline constexpr auto kAttachDatabase = record_endpoint<r::AttachDatabaseRequest, r::AttachDatabaseResponse>(
    "attach_database", "/api/v3/workersAttachDatabase", "Failed to attach worker database",
    "Failed to parse attach worker database response");
inline constexpr auto kDetachDatabase = record_endpoint<r::DetachDatabaseRequest, r::DetachDatabaseResponse>(
    "detach_database", "/api/v3/workersDetachDatabase", "Failed to detach worker database",
    "Failed to parse detach worker database response");

// ---- Tools ---------------------------------------------------------------------

inline constexpr auto kListFunctions = record_endpoint<r::EmptyRequest, r::ListFunctionsResponse>(
    "list_functions", "/api/v3/workersListFunctions", "Failed to list tools", "Failed to parse tools response");
inline constexpr auto kDescribeFunction = record_endpoint<r::DescribeFunctionRequest, r::DescribeFunctionResponse>(
    "describe_function", "/api/v3/workersDescribeFunction", "Failed to get tool details",
    "Failed to parse tool details response");
// Decoded as a whole CallFunctionResponse. A large tool answer could instead be read piece by
// piece with receive_endpoint_answer, which accepts any record row without a read-failure text.
inline constexpr auto kCallFunction = record_endpoint<r::CallFunctionRequest, r::CallFunctionResponse>(
    "call_function", "/api/v3/workersCallFunction", "Failed to call tool", "Failed to parse tool response");

// ---- Workflow runs -------------------------------------------------------------

inline constexpr auto kGetWorkflowRun = record_endpoint<r::WorkflowRunRequest, r::GetWorkflowRunResponse>(
    "get_workflow_run", "/api/v3/workersGetWorkflowRun", "Failed to get workflow run",
    "Failed to parse workflow run response");
// Uses the same WorkflowRunRequest as kGetWorkflowRun and kCancelWorkflowRun, so one request value
// serves all three.
inline constexpr auto kGetWorkflowRunLogs = record_endpoint<r::WorkflowRunRequest, r::GetWorkflowRunLogsResponse>(
    "get_workflow_run_logs", "/api/v3/workersGetWorkflowRunLogs", "Failed to get workflow run logs",
    "Failed to parse workflow run logs response");
inline constexpr auto kListWorkflowRuns = record_endpoint<r::ListWorkflowRunsRequest, r::ListWorkflowRunsResponse>(
    "list_workflow_runs", "/api/v3/workersListWorkflowRuns", "Failed to list workflow runs",
    "Failed to parse list workflow runs response");
// Takes its own request record rather than WorkflowRunRequest; its answer is the list of attempts
// decoded whole.
inline constexpr auto kListWorkflowRunAttempts =
    record_endpoint<r::ListWorkflowRunAttemptsRequest, r::ListWorkflowRunAttemptsResponse>(
        "list_workflow_run_attempts", "/api/v3/workersListWorkflowRunAttempts", "Failed to list workflow run attempts",
        "Failed to parse workflow run attempts response");
// Cancelling still decodes an answer record, so a successful response whose body is not that
// record is reported as a failure.
inline constexpr auto kCancelWorkflowRun = record_endpoint<r::WorkflowRunRequest, r::CancelWorkflowRunResponse>(
    "cancel_workflow_run", "/api/v3/workersCancelWorkflowRun", "Failed to cancel workflow run",
    "Failed to parse cancelled workflow run response");

// ---- Apps ------------------------------------------------------------------------

inline constexpr auto kCreateApp = record_endpoint<r::CreateAppRequest, r::CreateAppResponse>(
    "create_app", "/api/v3/appsCreateApp", "Failed to create app", "Failed to parse create app response");
// Creating a build is a record row, while completing one below is streamed. Only this step's
// answer can be batched or decoded by the shared road.
inline constexpr auto kCreateAppBuild = record_endpoint<r::CreateAppBuildRequest, r::CreateAppBuildResponse>(
    "create_app_build", "/api/v3/appsCreateBuild", "Failed to create app build",
    "Failed to parse create app build response");
// Streamed like kBuildWorker: `call` hands back the open response, and its context begins any
// failure of the request itself.
inline constexpr auto kCompleteAppBuild = streamed_endpoint<r::CompleteAppBuildRequest>(
    "complete_app_build", "/api/v3/appsCompleteBuild", "Failed to build app");
// Sits under apps but takes a WorkerIdRequest, and its answer is dropped unread, so `call` returns
// only a Status.
inline constexpr auto kInstallAppResources = unread_endpoint<r::WorkerIdRequest>(
    "install_app_resources", "/api/v3/appsInstallAppResources", "Failed to install app resources");

// Every row above, in the order of this file.
std::span<const EndpointSpec* const> catalogue();

}  // namespace brv::api::endpoints
