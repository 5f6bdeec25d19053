/*
 * Finds the token the doctor will test and judges it. resolve_doctor_token prefers
 * BRIVEL_API_TOKEN; otherwise it reads the resolved workspace's saved token from the credential
 * store and records that workspace in saved_for. token_source_text uses saved_for to name the
 * source. token_structure_check compares the token's decoded space ID with the resolved workspace.
 */
#include "commands/doctor/token_checks.h"

#include "commands/doctor/workspace_label.h"
#include "commands/shared/token_structure.h"
#include "output/server_text.h"

namespace brv::commands::doctor {

Result<std::optional<DoctorToken>> resolve_doctor_token(const config::Env& env, platform::CredentialStore& tokens,
                                                        const std::optional<std::string>& workspace_id) {
  // The environment variable wins even when a workspace is resolved, and saved_for then stays
  // empty.
  if (auto token = config::env_var_non_empty(env, "BRIVEL_API_TOKEN")) {
    return std::optional<DoctorToken>(DoctorToken{std::move(*token), std::nullopt});
  }
  // Without a resolved workspace there is no key to look up, so the store is never touched.
  if (!workspace_id) return std::optional<DoctorToken>();
  // BRV_TRY returns a store error to the caller as it came.
  BRV_TRY(std::optional<std::string> saved, tokens.load_token(*workspace_id));
  if (!saved) return std::optional<DoctorToken>();
  return std::optional<DoctorToken>(DoctorToken{std::move(*saved), *workspace_id});
}

std::string token_source_text(const DoctorToken& token, const std::optional<config::WorkspacesCache>& cache,
                              config::Environment environment) {
  if (!token.saved_for) return "BRIVEL_API_TOKEN";
  return "saved credentials for " + doctor_workspace_label(cache, environment, *token.saved_for);
}

DoctorCheck token_source_check(const DoctorToken& token, const std::optional<config::WorkspacesCache>& cache,
                               config::Environment environment) {
  return passed_check(kTokenSourceCheck, token_source_text(token, cache, environment));
}

void add_missing_token_checks(std::vector<DoctorCheck>& results, const std::optional<CliError>& problem) {
  // These are the results the found-token path would add, apart from Token structure, which is
  // left out here.
  for (std::string_view name : {kTokenSourceCheck, kWorkersAccessCheck, kPublicApiAccessCheck}) {
    results.push_back(problem ? error_check(name, *problem)
                              : warning_check(name, "no token found", std::string(kLoginHint)));
  }
}

std::optional<DoctorCheck> token_structure_check(config::Environment environment, std::string_view token,
                                                 std::string_view workspace_id,
                                                 const std::optional<config::WorkspacesCache>& cache) {
  // Tokens in local and prod are not examined.
  if (environment != config::Environment::Dev && environment != config::Environment::Stg) return std::nullopt;
  const shared::TokenStructure parts = shared::token_structure(token);
  // A token ID of "N/A" from token_structure is treated as a malformed token.
  if (parts.token_id == "N/A") {
    return warning_check(kTokenStructureCheck, "token has malformed structure", std::string(kReloginHint));
  }
  // A space ID of "N/A" means the payload could not be decoded, and that is not treated as a
  // mismatch.
  if (parts.space_id == "N/A" || parts.space_id == workspace_id) return std::nullopt;
  // The detail shows only the token's ID, never the token text.
  return warning_check(kTokenStructureCheck,
                       "token: " + output::sanitize_server_text(parts.token_id) + " (embedded space ID " +
                           parts.space_id + " does not match workspace " +
                           doctor_workspace_label(cache, environment, workspace_id) + ")",
                       std::string(kReloginHint));
}

}  // namespace brv::commands::doctor
