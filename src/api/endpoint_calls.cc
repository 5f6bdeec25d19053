/*
 * Turns each named API operation into a single request. The text arguments are copied into owned
 * strings by the local text() overloads and packed into the row's request record from the records
 * namespace. That record goes, with the catalogue row from the endpoints namespace, to call(), and
 * each function returns what call() gives. The streamed operations return the open response
 * instead of a decoded record. get_run_logs_text alone drives the transfer itself: it feeds each
 * received piece to both a log finder and a byte spool, and decodes the whole body only when the
 * finder locates no log text.
 */
#include "api/endpoint_calls.h"

namespace brv::api {
namespace {

namespace e = endpoints;
namespace r = records;

// Copies the view into an owned string, so each request field is built from its own copy and not
// from the caller's buffer.
std::string text(std::string_view value) { return std::string(value); }

// Overload for optional arguments. An absent value stays absent (nullopt) and does not become an
// empty string, so the request field keeps "not given" apart from "given empty".
std::optional<std::string> text(OptionalText value) {
  if (!value) return std::nullopt;
  return std::string(*value);
}

// Converts the caller's key/value pairs into the record's SecretPair list. It keeps the caller's
// order and any repeated keys exactly as given; an empty input gives an empty list.
std::vector<r::SecretPair> pairs(const std::vector<std::pair<std::string, std::string>>& secrets) {
  std::vector<r::SecretPair> out;
  // One allocation up front, since the output has exactly one entry per input pair.
  out.reserve(secrets.size());
  for (const auto& [key, value] : secrets) out.push_back({key, value});
  return out;
}

}  // namespace

// ---- Workers

Result<r::ListWorkersResponse> list_workers(const ApiClient& client) {
  // Takes no arguments, so the row is sent with an empty request record.
  return call(client, e::kListWorkers, r::EmptyRequest{});
}
Result<r::GetWorkerResponse> get_worker(const ApiClient& client, std::string_view worker_id) {
  return call(client, e::kGetWorker, r::WorkerIdRequest{text(worker_id)});
}
Result<r::CreateWorkerResponse> create_worker(const ApiClient& client, std::string_view name,
                                              std::string_view upload_type) {
  // Both texts go into the body in this order: name, then upload type.
  return call(client, e::kCreateWorker, r::CreateWorkerRequest{text(name), text(upload_type)});
}
Result<r::RenameWorkerResponse> rename_worker(const ApiClient& client, std::string_view worker_id,
                                              std::string_view name) {
  return call(client, e::kRenameWorker, r::RenameWorkerRequest{text(worker_id), text(name)});
}
Status delete_worker(const ApiClient& client, std::string_view worker_id) {
  // The caller gets only a Status from this operation.
  return call(client, e::kDeleteWorker, r::WorkerIdRequest{text(worker_id)});
}
Result<r::UpdateWorkerResponse> update_worker(const ApiClient& client, std::string_view worker_id,
                                              std::string_view upload_type) {
  return call(client, e::kUpdateWorker, r::UpdateWorkerRequest{text(worker_id), text(upload_type)});
}
Result<OpenResponse> build_worker(const ApiClient& client, std::string_view worker_id) {
  // The request's second field is always true for this operation, and the caller cannot set it.
  return call(client, e::kBuildWorker, r::BuildWorkerRequest{text(worker_id), true});
}
Result<r::FetchAndSaveCapabilitiesResponse> fetch_and_save_capabilities(const ApiClient& client,
                                                                        std::string_view worker_id,
                                                                        OptionalText deploy_run_id,
                                                                        bool mark_deployment_complete) {
  // deploy_run_id may be absent and is passed on as nullopt; mark_deployment_complete is copied as
  // given.
  return call(client, e::kFetchAndSaveCapabilities,
              r::FetchAndSaveCapabilitiesRequest{text(worker_id), text(deploy_run_id), mark_deployment_complete});
}
Result<r::TemplateWorkerResponse> create_worker_from_template(const ApiClient& client, std::string_view name,
                                                              std::string_view template_name) {
  // This body is built from two keyed entries, "name" and "template", not from positional fields
  // as in the other requests.
  return call(client, e::kCreateWorkerFromTemplate,
              r::TemplateWorkerRequest{{"name", text(name)}, {"template", text(template_name)}});
}
Result<r::DownloadWorkerSourceResponse> download_worker_source(const ApiClient& client, std::string_view worker_id) {
  return call(client, e::kDownloadWorkerSource, r::WorkerIdRequest{text(worker_id)});
}
Result<r::WorkersAvailabilityResponse> get_workers_availability(const ApiClient& client) {
  return call(client, e::kGetWorkersAvailability, r::EmptyRequest{});
}
Result<r::GetWorkerUsageResponse> get_worker_usage(const ApiClient& client, std::string_view worker_id) {
  return call(client, e::kGetWorkerUsage, r::WorkerIdRequest{text(worker_id)});
}

// ---- Capabilities

Result<r::ListCapabilitiesResponse> list_capabilities(const ApiClient& client, std::string_view worker_id) {
  return call(client, e::kListCapabilities, r::WorkerIdRequest{text(worker_id)});
}
Result<r::RunCapabilityResponse> run_capability(const ApiClient& client, std::string_view worker_id,
                                                std::string_view capability_key, const nlohmann::json& args) {
  // Uses the same request record as run_capability_stream. The two differ only in this trailing
  // flag (false here, true there) and in the row, and that is what separates the decoded answer
  // from the streamed one.
  return call(client, e::kRunCapability, r::RunCapabilityRequest{text(worker_id), text(capability_key), args, false});
}
Result<OpenResponse> run_capability_stream(const ApiClient& client, std::string_view worker_id,
                                           std::string_view capability_key, const nlohmann::json& args) {
  return call(client, e::kRunCapabilityStream,
              r::RunCapabilityRequest{text(worker_id), text(capability_key), args, true});
}
Result<r::SyncDryRunResponseWrapper> dry_run_sync_capability(const ApiClient& client, std::string_view worker_id,
                                                             std::string_view capability_key,
                                                             const nlohmann::json& context) {
  // The trailing flag is always false for the dry run; context is passed through as given.
  return call(client, e::kDryRunSyncCapability,
              r::SyncDryRunRequest{text(worker_id), text(capability_key), context, false});
}
Result<r::UpdateCapabilityDisabledResponse> set_capability_disabled(const ApiClient& client,
                                                                    std::string_view worker_id,
                                                                    std::string_view capability_key,
                                                                    std::string_view capability_type,
                                                                    bool disabled) {
  // capability_type is used twice: once as a body field, and again as an extra argument to call()
  // after the request.
  return call(client, e::kSetCapabilityDisabled,
              r::UpdateCapabilityDisabledRequest{text(worker_id), text(capability_key), text(capability_type),
                                                 disabled},
              capability_type);
}
Result<r::UpdateWebhookSyncVerificationEnabledResponse> set_webhook_sync_verification(
    const ApiClient& client, std::string_view worker_id, std::string_view capability_key, bool enabled) {
  return call(client, e::kSetWebhookSyncVerification,
              r::UpdateWebhookSyncVerificationEnabledRequest{text(worker_id), text(capability_key), enabled});
}
Result<r::GetSyncStatusResponse> get_sync_status(const ApiClient& client, std::string_view worker_id) {
  // Only the worker ID is sent, so the answer covers the whole worker rather than one capability.
  return call(client, e::kGetSyncStatus, r::WorkerIdRequest{text(worker_id)});
}
Result<r::SyncForceRunResponse> trigger_sync(const ApiClient& client, std::string_view worker_id,
                                             std::string_view capability_key) {
  // Trigger, read and reset of sync state share the CapabilityKeyRequest shape, so these three
  // calls differ only by row.
  return call(client, e::kTriggerSync, r::CapabilityKeyRequest{text(worker_id), text(capability_key)});
}
Result<r::SyncStateGetResponse> get_sync_state(const ApiClient& client, std::string_view worker_id,
                                               std::string_view capability_key) {
  return call(client, e::kGetSyncState, r::CapabilityKeyRequest{text(worker_id), text(capability_key)});
}
Result<r::SyncStateResetResponse> reset_sync_state(const ApiClient& client, std::string_view worker_id,
                                                   std::string_view capability_key) {
  return call(client, e::kResetSyncState, r::CapabilityKeyRequest{text(worker_id), text(capability_key)});
}
Result<r::ListRunsResponse> list_runs(const ApiClient& client, std::string_view worker_id, std::uint64_t page_size,
                                      OptionalText cursor) {
  // page_size is sent as given, with no range check here; an absent cursor is sent as nullopt.
  return call(client, e::kListRuns, r::ListRunsRequest{text(worker_id), page_size, text(cursor)});
}
Result<r::GetRunLogsResponse> get_run_logs(const ApiClient& client, std::string_view worker_id,
                                           std::string_view run_id) {
  // Decodes the whole answer as one record in memory. get_run_logs_text below uses the same row
  // but spools the body instead.
  return call(client, e::kGetRunLogs, r::GetRunLogsRequest{text(worker_id), text(run_id)});
}
// Has two outcomes. One is a RunLogText over the spool plus the span the finder found; the other
// is a RunLogText holding the logs decoded from the whole body.
Result<RunLogText> get_run_logs_text(const ApiClient& client, std::string_view worker_id, std::string_view run_id,
                                     const std::filesystem::path& temp_directory) {
  // A short answer stays in memory; a longer one goes to a file through
  // memory that is reused (fresh memory for all of it costs more than the
  // file, whose pages the system recycles).
  constexpr std::size_t kHeldBodyBytes = 1024 * 1024;
  // The request is a local, so the pointer passed below stays valid for the whole receive.
  const r::GetRunLogsRequest request{text(worker_id), text(run_id)};
  // With kHeldBodyBytes at 1024 * 1024 = 1,048,576, the spool owns every received byte from here
  // on. On the found-span path it is moved into the result, so the log text is read from it later
  // rather than copied out now.
  platform::ByteSpool body(temp_directory, kHeldBodyBytes);
  // Scans the pieces as they arrive, so finding the log needs no second pass over a file-backed
  // body.
  r::RunLogsFinder finder;
  // Each piece goes to the finder first and then to the spool, so both see the same bytes in the
  // same order and the finder's span lines up with positions in the spool. The lambda returns the
  // spool's append result to the receiver.
  BRV_TRY_STATUS(receive_endpoint_answer(client, e::kGetRunLogs.spec, &request, [&](std::string_view piece) {
    finder.feed(piece);
    return body.append(piece);
  }));
  // finish() gives a span only when the finder located the log text. The spool is moved into the
  // result, so body must not be used after this return.
  if (const std::optional<r::TextSpan> span = finder.finish()) return RunLogText(std::move(body), *span);
  // Any other body (no longer than a whole read, as received) is read
  // whole by the record reader, which takes its other forms or gives its
  // error.
  std::string whole(static_cast<std::size_t>(body.size()), '\0');
  // Reads body.size() bytes from offset 0 into the preallocated string; whole starts filled with
  // zero bytes, which the read overwrites.
  if (IoStatus read = body.read(0, whole.size(), whole.data()); !read) {
    // A failed read of the spool is reported through platform::spool_error, with the read's own
    // error attached.
    return platform::spool_error("Failed to read a temporary file", read.error());
  }
  r::GetRunLogsResponse answer;
  // The same decoder as the plain call checks this text, so a body that is not a valid answer ends
  // here with that decoder's failure.
  BRV_TRY_STATUS(decode_endpoint_body(e::kGetRunLogs.spec, whole, &answer));
  // The decoded logs are moved into the result, so on this path the text lives in memory rather
  // than in the spool.
  return RunLogText(std::move(answer.logs));
}
Result<r::StartOauthResponse> start_oauth(const ApiClient& client, std::string_view worker_id,
                                          std::string_view oauth_capability_key) {
  // Start and token lookup share OauthCapabilityRequest, so they differ only in the row sent.
  return call(client, e::kStartOauth, r::OauthCapabilityRequest{text(worker_id), text(oauth_capability_key)});
}
Result<r::GetOauthTokenResponse> get_oauth_token(const ApiClient& client, std::string_view worker_id,
                                                 std::string_view oauth_capability_key) {
  return call(client, e::kGetOauthToken, r::OauthCapabilityRequest{text(worker_id), text(oauth_capability_key)});
}
Result<r::GetOauthRedirectUriResponse> get_oauth_redirect_uri(const ApiClient& client) {
  // Needs no worker, so it sends an empty request record.
  return call(client, e::kGetOauthRedirectUri, r::EmptyRequest{});
}

// ---- Environment variables and databases

Result<r::ListSecretsResponse> list_secrets(const ApiClient& client, std::string_view worker_id) {
  return call(client, e::kListSecrets, r::WorkerIdRequest{text(worker_id)});
}
Status upsert_secrets(const ApiClient& client, std::string_view worker_id,
                      const std::vector<std::pair<std::string, std::string>>& secrets) {
  // pairs() copies the list in order before sending. An empty list is sent as an empty one, with
  // no check here.
  return call(client, e::kUpsertSecrets, r::UpsertSecretsRequest{text(worker_id), pairs(secrets)});
}
Status delete_secret(const ApiClient& client, std::string_view worker_id, std::string_view key) {
  return call(client, e::kDeleteSecret, r::DeleteSecretRequest{text(worker_id), text(key)});
}
Result<r::PullEnvResponse> pull_env(const ApiClient& client, std::string_view worker_id) {
  return call(client, e::kPullEnv, r::WorkerIdRequest{text(worker_id)});
}
Result<r::ListDatabasesResponse> list_databases(const ApiClient& client, std::string_view worker_id) {
  return call(client, e::kListDatabases, r::WorkerIdRequest{text(worker_id)});
}
Result<r::AttachDatabaseResponse> attach_database(const ApiClient& client, std::string_view worker_id,
                                                  std::string_view database_key, std::string_view collection_id) {
  // All three texts are required here, unlike in detach_database.
  return call(client, e::kAttachDatabase,
              r::AttachDatabaseRequest{text(worker_id), text(database_key), text(collection_id)});
}
Result<r::DetachDatabaseResponse> detach_database(const ApiClient& client, std::string_view worker_id,
                                                  OptionalText database_key, OptionalText collection_id) {
  // Either key may be absent; both absent is passed on with no check here.
  return call(client, e::kDetachDatabase,
              r::DetachDatabaseRequest{text(worker_id), text(database_key), text(collection_id)});
}

// ---- Tools

Result<r::ListFunctionsResponse> list_functions(const ApiClient& client) {
  return call(client, e::kListFunctions, r::EmptyRequest{});
}
Result<r::DescribeFunctionResponse> describe_function(const ApiClient& client, std::string_view function_name) {
  // Only the function name is sent.
  return call(client, e::kDescribeFunction, r::DescribeFunctionRequest{text(function_name)});
}
Result<r::CallFunctionResponse> call_function(const ApiClient& client, std::string_view function_name,
                                              const std::map<std::string, nlohmann::json>& function_args) {
  // function_args is a std::map, so its entries are ordered by name whatever order the caller
  // built them in.
  return call(client, e::kCallFunction, r::CallFunctionRequest{text(function_name), function_args});
}

// ---- Workflow runs

Result<r::GetWorkflowRunResponse> get_workflow_run(const ApiClient& client, std::string_view worker_id,
                                                   std::string_view run_id, OptionalText attempt_run_id) {
  // Get, logs and cancel of a workflow run all use WorkflowRunRequest, and an absent
  // attempt_run_id is sent as nullopt.
  return call(client, e::kGetWorkflowRun, r::WorkflowRunRequest{text(worker_id), text(run_id), text(attempt_run_id)});
}
Result<r::GetWorkflowRunLogsResponse> get_workflow_run_logs(const ApiClient& client, std::string_view worker_id,
                                                            std::string_view run_id, OptionalText attempt_run_id) {
  return call(client, e::kGetWorkflowRunLogs,
              r::WorkflowRunRequest{text(worker_id), text(run_id), text(attempt_run_id)});
}
Result<r::ListWorkflowRunsResponse> list_workflow_runs(const ApiClient& client, std::string_view worker_id,
                                                       OptionalText workflow_key, OptionalText status,
                                                       std::uint64_t page_size, OptionalText cursor) {
  // workflow_key and status are optional filters, each sent as nullopt when not given. Field order
  // in the record is worker, key, status, page size, cursor.
  return call(client, e::kListWorkflowRuns,
              r::ListWorkflowRunsRequest{text(worker_id), text(workflow_key), text(status), page_size, text(cursor)});
}
Result<r::ListWorkflowRunAttemptsResponse> list_workflow_run_attempts(const ApiClient& client,
                                                                      std::string_view worker_id,
                                                                      std::string_view run_id,
                                                                      std::uint64_t page_size, OptionalText cursor) {
  // The run ID is required here, while the cursor may be absent.
  return call(client, e::kListWorkflowRunAttempts,
              r::ListWorkflowRunAttemptsRequest{text(worker_id), text(run_id), page_size, text(cursor)});
}
Result<r::CancelWorkflowRunResponse> cancel_workflow_run(const ApiClient& client, std::string_view worker_id,
                                                         std::string_view run_id, OptionalText attempt_run_id) {
  // Cancel uses the same request shape as get_workflow_run.
  return call(client, e::kCancelWorkflowRun,
              r::WorkflowRunRequest{text(worker_id), text(run_id), text(attempt_run_id)});
}

// ---- Apps

Result<r::CreateAppResponse> create_app(const ApiClient& client, std::string_view name, OptionalText description) {
  // description may be absent; name is always sent.
  return call(client, e::kCreateApp, r::CreateAppRequest{text(name), text(description)});
}
Result<r::CreateAppBuildResponse> create_app_build(const ApiClient& client, std::string_view app_id) {
  return call(client, e::kCreateAppBuild, r::CreateAppBuildRequest{text(app_id)});
}
Result<OpenResponse> complete_app_build(const ApiClient& client, std::string_view app_id, std::uint64_t version) {
  // version is sent as given, and this call returns the open response rather than a record.
  return call(client, e::kCompleteAppBuild, r::CompleteAppBuildRequest{text(app_id), version});
}
Status install_app_resources(const ApiClient& client, std::string_view worker_id) {
  // Gives only a Status; the body carries nothing but the worker ID.
  return call(client, e::kInstallAppResources, r::WorkerIdRequest{text(worker_id)});
}

}  // namespace brv::api
