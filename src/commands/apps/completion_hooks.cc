/*
 * Each apps completion source rebuilds the app context from the words being completed and the
 * completion environment, then keeps the cached values that start with the typed prefix. Workspace
 * IDs come from the cached workspace list for the context's environment. The four workflow sources
 * share one helper. It first resolves the app's worker ID and then reads the cache kept for that
 * worker. A failure at any step yields no candidates instead of an error.
 */
#include "commands/apps/completion_hooks.h"

#include "commands/shared/completion_context.h"
#include "completions/caches.h"
#include "completions/prefix_rule.h"
#include "completions/request_context.h"
#include "config/workspaces_cache.h"

namespace brv::commands::apps {

namespace {

// The cached IDs of `kind` for the app's worker: the worker ID of
// "--worker-id" or of the app project file, in the app context's environment.
std::vector<cli::Candidate> complete_app_cached_ids(completions::CompletionIdKind kind, std::string_view current) {
  const std::vector<std::string> words = completions::completion_context_words();
  const config::Env& env = completions::completion_env();
  const shared::AppCompletionContext context = shared::app_completion_context(words, env);
  // A --worker-id found among the words wins over the project file's ID. If neither resolves, the
  // function returns no candidates, so completion prints nothing instead of failing.
  auto worker_id = config::resolve_worker_id(env, completions::option_value_from_words(words, "--worker-id"),
                                             context.project_file, config::kAppsWorkerIdContext);
  if (!worker_id) return {};
  return completions::prefixed_candidates(
      completions::read_completion_ids(env, kind, context.environment, *worker_id), current);
}

}  // namespace

std::vector<cli::Candidate> complete_workspace_ids(std::string_view current) {
  const config::Env& env = completions::completion_env();
  const shared::AppCompletionContext context =
      shared::app_completion_context(completions::completion_context_words(), env);
  auto workspaces = config::list_cached_workspaces(env, context.environment);
  if (!workspaces) return {};
  std::vector<cli::Candidate> out;
  // Entries are taken by non-const reference so each matching ID and name can be moved into its
  // candidate; the cached list is not used afterwards.
  for (config::WorkspaceEntry& entry : *workspaces) {
    if (completions::has_completion_prefix(entry.id, current)) {
      out.push_back(cli::Candidate{std::move(entry.id), std::move(entry.name)});
    }
  }
  return out;
}

std::vector<cli::Candidate> complete_workflow_keys(std::string_view current) {
  return complete_app_cached_ids(completions::CompletionIdKind::WorkflowKeys, current);
}

std::vector<cli::Candidate> complete_manual_workflow_keys(std::string_view current) {
  return complete_app_cached_ids(completions::CompletionIdKind::ManualWorkflowKeys, current);
}

std::vector<cli::Candidate> complete_workflow_run_ids(std::string_view current) {
  return complete_app_cached_ids(completions::CompletionIdKind::WorkflowRunIds, current);
}

std::vector<cli::Candidate> complete_attempt_run_ids(std::string_view current) {
  return complete_app_cached_ids(completions::CompletionIdKind::WorkflowAttemptRunIds, current);
}

}  // namespace brv::commands::apps
