#pragma once

#include <string>
#include <vector>

#include "config/env.h"
#include "config/workspaces_cache.h"
#include "platform/credential_store.h"

// The saved tokens of the workspaces the workspace cache knows, shown only by
// what a token tells about itself (its ID and its space ID), never whole.
namespace brv::commands::debug {

struct DebugTokenRow {
  std::string environment;  // the cache's key, as stored
  std::string token_id;     // "N/A" without a token or a readable one
  std::string space_id;     // "N/A" likewise
  std::string workspace_name;

  bool operator==(const DebugTokenRow&) const = default;
};

// One row per workspace of every environment of `cache`, its token looked up
// in `tokens` (a failed look-up counts as none), sorted by environment, then
// workspace name, then space ID, then token ID (byte order).
std::vector<DebugTokenRow> debug_token_rows(const config::WorkspacesCache& cache, platform::CredentialStore& tokens);

// "## Authentication — Tokens": the note, then the Markdown table of the rows
// ("Could not read workspace cache." when workspaces.json cannot be read or
// parsed; a missing file is an empty cache, so the header stands alone).
std::string debug_tokens_section(const config::Env& env, platform::CredentialStore& tokens);

}  // namespace brv::commands::debug
