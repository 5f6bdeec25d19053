/*
 * Declares the client-side calls as free functions over a const ApiClient, grouped by area:
 * workers, capabilities, environment and databases, tools, workflow runs and apps. Most return a
 * Result holding the row's decoded response record. delete_worker, upsert_secrets, delete_secret
 * and install_app_resources return only a Status, and the streamed ones return an OpenResponse.
 * Optional text arguments use OptionalText, so callers can pass nullopt for a field they leave
 * out, while the other text arguments are plain views. get_run_logs_text is the one call that
 * takes a directory, for bodies spooled to a file.
 */
#pragma once

// The named operations of the internal API, one per catalogue row
// (api/endpoint_catalogue.h). Each copies its text arguments into the row's
// request body and sends it through the one road of api/endpoints.h; the
// caller's values are only borrowed for the time of the call. Every failure
// is a CliError whose message begins with the row's context text.
//
// The streamed calls (build_worker, run_capability_stream,
// complete_app_build) hand back the open response; the caller reads its
// newline-delimited lines with OpenResponse::read_line or for_each_line.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "api/endpoint_catalogue.h"
#include "api/run_log_text.h"

namespace brv::api {

using OptionalText = std::optional<std::string_view>;

// ---- Workers
Result<records::ListWorkersResponse> list_workers(const ApiClient& client);
// Fetches one worker by its ID, which is sent as given with no check on this side.
Result<records::GetWorkerResponse> get_worker(const ApiClient& client, std::string_view worker_id);
// `upload_type`: "source" (the create command) or "source"/"bundle" (the deploy).
Result<records::CreateWorkerResponse> create_worker(const ApiClient& client, std::string_view name,
                                                    std::string_view upload_type);
// The new name goes in the body along with the worker ID.
Result<records::RenameWorkerResponse> rename_worker(const ApiClient& client, std::string_view worker_id,
                                                    std::string_view name);
// Gives success or failure only; no record comes back.
Status delete_worker(const ApiClient& client, std::string_view worker_id);
// Takes an upload type like create_worker does, but for an existing worker.
Result<records::UpdateWorkerResponse> update_worker(const ApiClient& client, std::string_view worker_id,
                                                    std::string_view upload_type);
// The caller reads the build's output from the open response.
Result<OpenResponse> build_worker(const ApiClient& client, std::string_view worker_id);
// Pass nullopt for deploy_run_id when there is no deploy run; mark_deployment_complete is always
// sent.
Result<records::FetchAndSaveCapabilitiesResponse> fetch_and_save_capabilities(const ApiClient& client,
                                                                              std::string_view worker_id,
                                                                              OptionalText deploy_run_id,
                                                                              bool mark_deployment_complete);
// Both the new worker's name and the template name are required.
Result<records::TemplateWorkerResponse> create_worker_from_template(const ApiClient& client, std::string_view name,
                                                                    std::string_view template_name);
// The answer is the row's source-download record for the given worker.
Result<records::DownloadWorkerSourceResponse> download_worker_source(const ApiClient& client,
                                                                     std::string_view worker_id);
// Takes only the client, with no worker ID.
Result<records::WorkersAvailabilityResponse> get_workers_availability(const ApiClient& client);
// Usage is asked for one worker at a time.
Result<records::GetWorkerUsageResponse> get_worker_usage(const ApiClient& client, std::string_view worker_id);

// ---- Capabilities
Result<records::ListCapabilitiesResponse> list_capabilities(const ApiClient& client, std::string_view worker_id);
// Waits for one decoded answer; args is sent as the JSON given.
Result<records::RunCapabilityResponse> run_capability(const ApiClient& client, std::string_view worker_id,
                                                      std::string_view capability_key, const nlohmann::json& args);
// Takes the same arguments as run_capability, but the answer is an open response and not a record.
Result<OpenResponse> run_capability_stream(const ApiClient& client, std::string_view worker_id,
                                           std::string_view capability_key, const nlohmann::json& args);
// context is sent as the JSON given, and the answer is the row's dry-run wrapper record.
Result<records::SyncDryRunResponseWrapper> dry_run_sync_capability(const ApiClient& client,
                                                                   std::string_view worker_id,
                                                                   std::string_view capability_key,
                                                                   const nlohmann::json& context);
// `capability_type` ("workflow", "sync", "ai_connector") is sent and fills
// the context "Unable to update <type> capability".
Result<records::UpdateCapabilityDisabledResponse> set_capability_disabled(const ApiClient& client,
                                                                          std::string_view worker_id,
                                                                          std::string_view capability_key,
                                                                          std::string_view capability_type,
                                                                          bool disabled);
// enabled sets the webhook sync verification flag of one capability.
Result<records::UpdateWebhookSyncVerificationEnabledResponse> set_webhook_sync_verification(
    const ApiClient& client, std::string_view worker_id, std::string_view capability_key, bool enabled);
// Reports on the worker as a whole, so no capability key is taken.
Result<records::GetSyncStatusResponse> get_sync_status(const ApiClient& client, std::string_view worker_id);
// Asks for one sync capability to run now; the answer is the row's force-run record.
Result<records::SyncForceRunResponse> trigger_sync(const ApiClient& client, std::string_view worker_id,
                                                   std::string_view capability_key);
// Reads the stored state of one sync capability; reset_sync_state below clears it.
Result<records::SyncStateGetResponse> get_sync_state(const ApiClient& client, std::string_view worker_id,
                                                     std::string_view capability_key);
// Takes the same worker and capability key as get_sync_state.
Result<records::SyncStateResetResponse> reset_sync_state(const ApiClient& client, std::string_view worker_id,
                                                         std::string_view capability_key);
// Pass nullopt for cursor to send none; page_size is sent unchecked.
Result<records::ListRunsResponse> list_runs(const ApiClient& client, std::string_view worker_id,
                                            std::uint64_t page_size, OptionalText cursor);
// Decodes the whole answer in memory. For long logs, get_run_logs_text uses the same row through a
// spool.
Result<records::GetRunLogsResponse> get_run_logs(const ApiClient& client, std::string_view worker_id,
                                                 std::string_view run_id);
// The log text of a run, the whole answer checked first. The body is
// received into a spool (long ones into a file in `temp_directory`) as it
// arrives, checked on the way, and the log is decoded from it only as it
// is used.
Result<RunLogText> get_run_logs_text(const ApiClient& client, std::string_view worker_id, std::string_view run_id,
                                     const std::filesystem::path& temp_directory);
// The OAuth capability is named by its key within the worker, as in get_oauth_token.
Result<records::StartOauthResponse> start_oauth(const ApiClient& client, std::string_view worker_id,
                                                std::string_view oauth_capability_key);
// Takes the same arguments as start_oauth; only the row differs.
Result<records::GetOauthTokenResponse> get_oauth_token(const ApiClient& client, std::string_view worker_id,
                                                       std::string_view oauth_capability_key);
// Needs no worker and takes only the client.
Result<records::GetOauthRedirectUriResponse> get_oauth_redirect_uri(const ApiClient& client);

// ---- Environment variables and databases
Result<records::ListSecretsResponse> list_secrets(const ApiClient& client, std::string_view worker_id);
// The pairs (key, value) are sent in the given order.
Status upsert_secrets(const ApiClient& client, std::string_view worker_id,
                      const std::vector<std::pair<std::string, std::string>>& secrets);
// Removes one key; the answer is only a Status.
Status delete_secret(const ApiClient& client, std::string_view worker_id, std::string_view key);
// The answer is the row's pull-env record for one worker.
Result<records::PullEnvResponse> pull_env(const ApiClient& client, std::string_view worker_id);
// Lists the databases of one worker.
Result<records::ListDatabasesResponse> list_databases(const ApiClient& client, std::string_view worker_id);
// database_key and collection_id are both required to attach.
Result<records::AttachDatabaseResponse> attach_database(const ApiClient& client, std::string_view worker_id,
                                                        std::string_view database_key,
                                                        std::string_view collection_id);
// Either database_key or collection_id may be nullopt.
Result<records::DetachDatabaseResponse> detach_database(const ApiClient& client, std::string_view worker_id,
                                                        OptionalText database_key, OptionalText collection_id);

// ---- Tools
Result<records::ListFunctionsResponse> list_functions(const ApiClient& client);
// Takes only the function's name.
Result<records::DescribeFunctionResponse> describe_function(const ApiClient& client,
                                                            std::string_view function_name);
// Arguments are keyed by name, and std::map keeps them sorted by key.
Result<records::CallFunctionResponse> call_function(const ApiClient& client, std::string_view function_name,
                                                    const std::map<std::string, nlohmann::json>& function_args);

// ---- Workflow runs (no attempt run ID: the latest attempt)
Result<records::GetWorkflowRunResponse> get_workflow_run(const ApiClient& client, std::string_view worker_id,
                                                         std::string_view run_id, OptionalText attempt_run_id);
// Takes the same arguments as get_workflow_run, but answers with the run's logs.
Result<records::GetWorkflowRunLogsResponse> get_workflow_run_logs(const ApiClient& client,
                                                                  std::string_view worker_id,
                                                                  std::string_view run_id,
                                                                  OptionalText attempt_run_id);
// workflow_key and status are optional filters, and nullopt sends none.
Result<records::ListWorkflowRunsResponse> list_workflow_runs(const ApiClient& client, std::string_view worker_id,
                                                             OptionalText workflow_key, OptionalText status,
                                                             std::uint64_t page_size, OptionalText cursor);
// Pages through the attempts of one run; cursor may be nullopt.
Result<records::ListWorkflowRunAttemptsResponse> list_workflow_run_attempts(const ApiClient& client,
                                                                            std::string_view worker_id,
                                                                            std::string_view run_id,
                                                                            std::uint64_t page_size,
                                                                            OptionalText cursor);
// Uses the same request shape as get_workflow_run.
Result<records::CancelWorkflowRunResponse> cancel_workflow_run(const ApiClient& client, std::string_view worker_id,
                                                               std::string_view run_id,
                                                               OptionalText attempt_run_id);

// ---- Apps
Result<records::CreateAppResponse> create_app(const ApiClient& client, std::string_view name,
                                              OptionalText description);
// Its answer holds the version that complete_app_build later takes.
Result<records::CreateAppBuildResponse> create_app_build(const ApiClient& client, std::string_view app_id);
// `version` is the one create_app_build answered with.
Result<OpenResponse> complete_app_build(const ApiClient& client, std::string_view app_id, std::uint64_t version);
// Gives a Status only.
Status install_app_resources(const ApiClient& client, std::string_view worker_id);

}  // namespace brv::api
