/*
 * Supplies shell-completion candidates for Ravo table IDs and related collections. Both entry
 * points take the completion environment and resolve the workers context of the words being
 * completed to a workspace ID. When no workspace resolves, they return an empty list. Otherwise
 * they read the cached tables or collections of that workspace and keep the ones that match the
 * current text by prefix; tables carry their title as the candidate's help.
 */
#include "commands/shared/ravo_completion.h"

#include "commands/shared/completion_context.h"
#include "completions/caches.h"
#include "completions/prefix_rule.h"
#include "completions/request_context.h"
#include "records/ravo/table_list.h"

namespace brv::commands::shared {

namespace {

// The workspace the workers context resolves to; none on any failure.
std::optional<std::pair<WorkersCompletionContext, std::string>> ravo_completion_workspace(const config::Env& env) {
  // The words of the command line being completed decide the environment and project file used to
  // resolve the workspace.
  WorkersCompletionContext context = workers_completion_context(completions::completion_context_words(), env);
  auto workspace = config::resolve_workspace_id(env, context.environment, context.project_file);
  if (!workspace) return std::nullopt;
  return std::make_pair(std::move(context), std::move(workspace->id));
}

}  // namespace

std::vector<cli::Candidate> complete_ravo_table_ids(std::string_view current) {
  const config::Env& env = completions::completion_env();
  auto resolved = ravo_completion_workspace(env);
  if (!resolved) return {};
  std::vector<cli::Candidate> out;
  // ID and title are moved into the candidate because each table is taken from the returned list
  // by reference and not used again.
  for (records::TableSummary& table : completions::read_ravo_tables(env, resolved->second)) {
    if (completions::has_completion_prefix(table.id, current)) {
      out.push_back(cli::Candidate{std::move(table.id), std::move(table.title)});
    }
  }
  return out;
}

std::vector<cli::Candidate> complete_ravo_related_collections(std::string_view current) {
  const config::Env& env = completions::completion_env();
  auto resolved = ravo_completion_workspace(env);
  if (!resolved) return {};
  // Related collections are read for the environment as well as the workspace, whereas tables are
  // read by workspace ID alone.
  return completions::prefixed_candidates(
      completions::read_ravo_related_collections(env, resolved->first.environment, resolved->second), current);
}

}  // namespace brv::commands::shared
