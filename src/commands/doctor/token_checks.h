#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/doctor/doctor_check.h"
#include "config/env.h"
#include "config/environment.h"
#include "config/workspaces_cache.h"
#include "error/result.h"
#include "platform/credential_store.h"

// Which token the other commands would send, and what it says about itself.
namespace brv::commands::doctor {

struct DoctorToken {
  std::string token;
  // The workspace whose saved credentials hold it; none for BRIVEL_API_TOKEN.
  std::optional<std::string> saved_for;
};

// BRIVEL_API_TOKEN when set (valid text, not empty); else, with a resolved
// workspace, its saved token from `tokens`; none when there is no token. A
// store error is passed on unchanged.
Result<std::optional<DoctorToken>> resolve_doctor_token(const config::Env& env, platform::CredentialStore& tokens,
                                                        const std::optional<std::string>& workspace_id);

// "BRIVEL_API_TOKEN", or "saved credentials for <workspace label>".
std::string token_source_text(const DoctorToken& token, const std::optional<config::WorkspacesCache>& cache,
                              config::Environment environment);

// "Token source" for a token found.
DoctorCheck token_source_check(const DoctorToken& token, const std::optional<config::WorkspacesCache>& cache,
                               config::Environment environment);

// Without a usable token the three token-dependent results say the same:
// "Token source", "Workers access" and "Public API access" each get the
// error result of `problem`, or "no token found" when there is none.
void add_missing_token_checks(std::vector<DoctorCheck>& results, const std::optional<CliError>& problem);

// "Token structure" in dev and stg: a token of fewer than three parts, or
// one whose embedded space ID is not the resolved workspace, gives a
// warning; everything else (local, prod, an undecodable payload, a match)
// gives no result.
std::optional<DoctorCheck> token_structure_check(config::Environment environment, std::string_view token,
                                                 std::string_view workspace_id,
                                                 const std::optional<config::WorkspacesCache>& cache);

}  // namespace brv::commands::doctor
