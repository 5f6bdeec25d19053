/*
 * Lists, for the debug report, one table row per cached workspace, paired with the ID parts of its
 * saved token. debug_token_rows walks every environment of the cache, looks up each workspace ID
 * in the credential store and decodes the token with shared::token_structure. debug_tokens_section
 * reads workspaces.json, then renders the sorted rows, passing cells through sanitize_server_text.
 */
#include "commands/debug/tokens_section.h"

#include <algorithm>
#include <tuple>

#include "commands/shared/token_structure.h"
#include "output/server_text.h"

namespace brv::commands::debug {

std::vector<DebugTokenRow> debug_token_rows(const config::WorkspacesCache& cache, platform::CredentialStore& tokens) {
  std::vector<DebugTokenRow> rows;
  for (const auto& [environment, workspaces] : cache.environments) {
    for (const auto& [id, workspace] : workspaces) {
      // Both token columns start as N/A, so a workspace with no token still gets a row.
      DebugTokenRow row{environment, "N/A", "N/A", workspace.name};
      auto saved = tokens.load_token(id);
      // The outer check skips a store error; the inner one skips a workspace with nothing saved.
      if (saved && *saved) {
        // Only the decoded ID parts are kept in the row; the token text itself never leaves this
        // block.
        shared::TokenStructure parts = shared::token_structure(**saved);
        row.token_id = std::move(parts.token_id);
        row.space_id = std::move(parts.space_id);
      }
      rows.push_back(std::move(row));
    }
  }
  // The key covers all four fields, so rows that share an environment and a name still come out in
  // a fixed order, whatever the cache's iteration order.
  std::stable_sort(rows.begin(), rows.end(), [](const DebugTokenRow& a, const DebugTokenRow& b) {
    return std::tie(a.environment, a.workspace_name, a.space_id, a.token_id) <
           std::tie(b.environment, b.workspace_name, b.space_id, b.token_id);
  });
  return rows;
}

std::string debug_tokens_section(const config::Env& env, platform::CredentialStore& tokens) {
  std::string text =
      "## Authentication — Tokens\n\n"
      "Note: Only tokens referenced by the workspace cache are shown. Additional tokens may exist in the system "
      "keychain that are not listed here.\n\n";
  auto cache = config::read_workspaces_json(env);
  // The note stays above the failure message, so the section still says what it would have listed.
  if (!cache) return text + "Could not read workspace cache.\n\n";
  text +=
      "| Environment | Token ID | Space ID | Workspace Name |\n"
      "|-------------|----------|----------|----------------|\n";
  // The cells are written as they are, made safe for a terminal only: names
  // come from the server.
  for (const DebugTokenRow& row : debug_token_rows(*cache, tokens)) {
    text += "| " + output::sanitize_server_text(row.environment) + " | " + output::sanitize_server_text(row.token_id) +
            " | " + row.space_id + " | " + output::sanitize_server_text(row.workspace_name) + " |\n";
  }
  // The trailing blank line separates this section from the next one.
  return text + "\n";
}

}  // namespace brv::commands::debug
