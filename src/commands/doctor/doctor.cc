/*
 * Runs every doctor check in a fixed order and prints the collected results. The set-up checks
 * fill SetupFindings as they go, and the later checks label workspaces from the cached data and
 * compare against the project file, so this call order matters. The resolved workspace ID decides
 * which saved token is looked up. The token found then feeds the structure check and both access
 * checks; when there is none, placeholder results stand in for them.
 */
#include "commands/doctor/doctor.h"

#include <chrono>
#include <vector>

#include "commands/doctor/access_checks.h"
#include "commands/doctor/pending_login_check.h"
#include "commands/doctor/report.h"
#include "commands/doctor/setup_checks.h"
#include "commands/doctor/token_checks.h"
#include "commands/shared/latest_version.h"
#include "commands/shared/release_host.h"
#include "config/dirs.h"

namespace brv::commands::doctor {

namespace {

std::uint64_t doctor_now_seconds(const platform::Clock& clock) {
  // A clock reading before the epoch is clamped to 0 rather than wrapped by the unsigned
  // conversion; for example, -5 seconds gives 0.
  const auto since_epoch = std::chrono::duration_cast<std::chrono::seconds>(clock.now().time_since_epoch()).count();
  return since_epoch > 0 ? static_cast<std::uint64_t>(since_epoch) : 0;
}

// A check that may not apply returns an optional, and an absent one adds no line to the report.
template <typename T>
void add_if_present(std::vector<DoctorCheck>& results, std::optional<T> check) {
  if (check) results.push_back(std::move(*check));
}

}  // namespace

Status run(Context& ctx, const Args& /*args*/) {
  const config::RunContext& run = ctx.run_context();
  const config::Environment environment = run.environment;
  const config::Env& env = ctx.env();
  std::vector<DoctorCheck> results;
  SetupFindings findings;

  // A failed latest-version fetch is passed in as a Result, so the check reports it instead of
  // stopping the run.
  results.push_back(cli_version_check(shared::fetch_latest_version(ctx, shared::release_base_url(env)),
                                      shared::kCurrentVersion));
  {
    auto dir = config::config_dir(env);
    auto global = config::read_config_json(env);
    auto workspaces = config::read_workspaces_json(env);
    // config_check must come before every check that reads findings, because it resets and refills
    // findings.config and findings.workspaces.
    results.push_back(config_check(dir, std::move(global), std::move(workspaces), findings));
  }
  // This runs after config_check, so its workspace label can use the cache already stored in
  // findings.
  add_if_present(results, workers_json_check(run.project_file.record(), environment, findings));
  const std::string web_base_url = config::web_base_url(env, environment);
  // The hyperlink is made only for a line that shows it: print_url registers
  // every hyperlink it makes for standard error until it is written.
  if (environment != config::Environment::Prod) {
    add_if_present(results, environment_check(environment, ctx.url_text(web_base_url, /*to_stderr=*/true), findings));
  }
  results.push_back(default_workspace_check(environment, findings));

  std::optional<std::string> workspace_id;
  {
    auto resolved = config::resolve_workspace_id(env, environment, run.project_file);
    results.push_back(resolved_workspace_check(resolved, environment, findings));
    if (resolved) workspace_id = resolved->id;
  }

  auto token = resolve_doctor_token(env, ctx.credentials(), workspace_id);
  // This branch covers two cases. A store error arrives as the Result's error and is passed on; no
  // token arrives as an empty optional and gives "no token found".
  if (!token || !*token) {
    add_missing_token_checks(results, token ? std::nullopt : std::optional<CliError>(token.error()));
  } else {
    const DoctorToken& found = **token;
    results.push_back(token_source_check(found, findings.workspaces, environment));
    // The structure check needs a workspace to compare against, so a BRIVEL_API_TOKEN with no
    // resolved workspace skips it.
    if (workspace_id) {
      add_if_present(results, token_structure_check(environment, found.token, *workspace_id, findings.workspaces));
    }
    results.push_back(workers_access_check(ctx, web_base_url, found.token));
    results.push_back(public_api_access_check(ctx, environment, found.token));
  }

  // A pending-login read error and an absent pending login both add no line.
  add_if_present(results, pending_login_check(config::read_pending_login(env), doctor_now_seconds(ctx.clock())));

  output::StyledStream err = ctx.stderr_stream();
  render_doctor_report(err, results);
  return {};
}

}  // namespace brv::commands::doctor
