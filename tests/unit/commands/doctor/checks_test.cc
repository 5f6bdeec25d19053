// The doctor's checks, each from every outcome of the look-up it reports on.
#include <gtest/gtest.h>

#include "commands/doctor/pending_login_check.h"
#include "commands/doctor/setup_checks.h"
#include "commands/doctor/token_checks.h"
#include "config/env.h"
#include "support/memory_credential_store.h"

namespace brv::commands::doctor {
namespace {

using config::Environment;

// Shared failing look-up results. Their messages appear word for word in the expected details,
// which shows that a check passes an error's own text through.
const CliError kReadFailure = CliError::io("Failed to read config.json", nullptr);
const CliError kKeychainFailure = CliError::keychain("Failed to fetch token from keychain", nullptr);

// Builds a cache with exactly one workspace, filed under one environment key and keyed by its ID,
// so name look-ups in a test find only that entry.
config::WorkspacesCache cache_with(const std::string& environment, const std::string& id, const std::string& name) {
  config::WorkspacesCache cache;
  cache.environments[environment][id] = config::WorkspaceEntry{id, name};
  return cache;
}

// A token whose third part carries `space` (16 bytes) at bytes 4 to 19.
std::string token_for_space() {
  // Bytes 0..3 = 0, 4..19 = 00112233-4455-6677-8899-aabbccddeeff, in base64url without padding.
  return "brv.tid.AAAAAAARIjNEVWZ3iJmqu8zd7v8";
}
// The ID carried inside token_for_space(). Using it as the workspace makes the structure check
// find a match.
constexpr const char* kEmbeddedSpace = "00112233-4455-6677-8899-aabbccddeeff";

// The first argument is the latest release look-up result and the second the running version. A
// newer latest gives a warning with an update hint. An equal or older latest passes. A failed
// look-up warns without a hint.
TEST(DoctorChecksTest, CliVersionAgainstTheLatestRelease) {
  EXPECT_EQ(cli_version_check(std::string("0.24.0"), "0.23.35"),
            warning_check(kCliVersionCheck, "v0.23.35 (v0.24.0 available)", "run `brv update` to upgrade"));
  EXPECT_EQ(cli_version_check(std::string("0.23.35"), "0.23.35"), passed_check(kCliVersionCheck, "v0.23.35 (latest)"));
  // As text "0.9.99" sorts above "0.23.35", but as numbers 9 < 23. Passing here shows that each
  // version part is compared numerically.
  EXPECT_EQ(cli_version_check(std::string("0.9.99"), "0.23.35"), passed_check(kCliVersionCheck, "v0.23.35 (latest)"));
  EXPECT_EQ(cli_version_check(CliError::network("Failed to check for updates", nullptr), "0.23.35"),
            warning_check(kCliVersionCheck, "v0.23.35 (could not check for updates)"));
}

// config_check takes the directory result and the read results for config.json and
// workspaces.json. It stores what was read in `findings` and returns a single check. The same
// findings object is reused across calls, so each call must overwrite both fields rather than keep
// earlier values.
TEST(DoctorChecksTest, ConfigGivesOneResultAndKeepsWhatWasRead) {
  const std::filesystem::path dir = "/home/ada/.config/brivel";
  config::GlobalConfig global;
  global.default_workspace_ids["prod"] = "w1";
  const config::WorkspacesCache cache = cache_with("prod", "w1", "Acme");
  const CliError parse_ws = CliError::json("Failed to parse workspaces.json", nullptr);
  const CliError no_dir = error::user_error_with_hint("Could not determine config directory", "Set BRIVEL_HOME.");

  SetupFindings findings;
  EXPECT_EQ(config_check(dir, global, cache, findings), passed_check(kConfigCheck, dir.string()));
  EXPECT_TRUE(findings.config && findings.workspaces);

  // The earlier call had set findings.config, and this one clears it, while the cache that did
  // read is kept.
  EXPECT_EQ(config_check(dir, kReadFailure, cache, findings),
            warning_check(kConfigCheck, "config.json: Failed to read config.json"));
  EXPECT_FALSE(findings.config);
  EXPECT_TRUE(findings.workspaces);

  // Both broken: one result, about config.json.
  EXPECT_EQ(config_check(dir, kReadFailure, parse_ws, findings),
            warning_check(kConfigCheck, "config.json: Failed to read config.json"));
  EXPECT_FALSE(findings.config || findings.workspaces);

  EXPECT_EQ(config_check(dir, global, parse_ws, findings),
            warning_check(kConfigCheck, "workspaces.json: Failed to parse workspaces.json"));
  EXPECT_TRUE(findings.config);
  EXPECT_FALSE(findings.workspaces);

  // A directory failure gives the error's own message and hint with no file prefix. Neither
  // finding is kept, although both reads succeeded.
  EXPECT_EQ(config_check(no_dir, global, cache, findings),
            warning_check(kConfigCheck, "Could not determine config directory", "Set BRIVEL_HOME."));
  EXPECT_FALSE(findings.config || findings.workspaces);
}

TEST(DoctorChecksTest, ProjectFileEnvironmentAndWorkspaces) {
  SetupFindings findings;
  // The cache has entries only under stg while the project file says dev.
  findings.workspaces = cache_with("stg", "w1", "Acme");
  config::WorkersLocalConfig project;
  project.environment = Environment::Dev;
  project.workspace_id = "w1";

  EXPECT_EQ(workers_json_check(std::optional<config::WorkersLocalConfig>(), Environment::Stg, findings), std::nullopt);
  EXPECT_EQ(workers_json_check(CliError::json("Failed to parse workers.json", nullptr), Environment::Stg, findings),
            warning_check(kWorkersJsonCheck, "Failed to parse workers.json"));
  EXPECT_FALSE(findings.project);
  // A dev project file while running in stg: the file's check passes, the
  // environment warns.
  EXPECT_EQ(workers_json_check(std::optional(project), Environment::Stg, findings),
            passed_check(kWorkersJsonCheck, "environment: dev, workspace: Acme (w1)"));
  EXPECT_EQ(environment_check(Environment::Stg, "https://stg.example", findings),
            warning_check(kEnvironmentCheck, "stg → https://stg.example (workers.json specifies dev)"));
  EXPECT_EQ(environment_check(Environment::Dev, "U", findings), passed_check(kEnvironmentCheck, "dev → U"));
  // Prod gives no environment result, even with a dev project file that disagrees.
  EXPECT_EQ(environment_check(Environment::Prod, "U", findings), std::nullopt);
  findings.project.reset();
  // With no project file, a non-prod run still passes and shows only the URL.
  EXPECT_EQ(environment_check(Environment::Local, "U", findings), passed_check(kEnvironmentCheck, "local → U"));

  // No config has been read into the findings yet, so there is no default to report, and the check
  // warns with a login hint.
  EXPECT_EQ(default_workspace_check(Environment::Stg, findings),
            warning_check(kDefaultWorkspaceCheck, "no default workspace for stg environment",
                          "run `brv login` to authenticate"));
  findings.config = config::GlobalConfig{};
  findings.config->default_workspace_ids["stg"] = "w1";
  EXPECT_EQ(default_workspace_check(Environment::Stg, findings), passed_check(kDefaultWorkspaceCheck, "Acme (w1)"));
  // Without a cache, or an empty name, the bare ID.
  findings.workspaces->environments["stg"]["w1"].name = "";
  EXPECT_EQ(default_workspace_check(Environment::Stg, findings), passed_check(kDefaultWorkspaceCheck, "w1"));
  findings.workspaces.reset();
  EXPECT_EQ(default_workspace_check(Environment::Stg, findings), passed_check(kDefaultWorkspaceCheck, "w1"));

  // The name holds an escape and a bell character, yet every expected detail shows "Acme", so
  // control characters are removed before display.
  findings.workspaces = cache_with("stg", "w1", "Ac\x1b\x07me");
  const struct {
    config::WorkspaceSource source;
    std::string detail;
  } sources[] = {
      {config::WorkspaceSource::EnvironmentVariable, "Acme (w1) from BRIVEL_WORKSPACE_ID"},
      {config::WorkspaceSource::ProjectFile, "Acme (w1) from workers.json"},
      {config::WorkspaceSource::ConfigDefault, "Acme (w1) from config default"},
  };
  for (const auto& c : sources) {
    // The detail names the resolved workspace and then where it came from.
    EXPECT_EQ(resolved_workspace_check(config::ResolvedWorkspace{"w1", c.source}, Environment::Stg, findings),
              passed_check(kResolvedWorkspaceCheck, c.detail));
  }
  // A resolution error becomes a warning that carries that error's message and hint unchanged.
  EXPECT_EQ(resolved_workspace_check(error::auth_error("No workspace selected.", "Run `brv login` first."),
                                     Environment::Stg, findings),
            warning_check(kResolvedWorkspaceCheck, "No workspace selected.", "Run `brv login` first."));
}

TEST(DoctorChecksTest, TheTokenOfTheRun) {
  config::MapEnv env;
  testing::MemoryCredentialStore store;
  store.tokens["w1"] = "saved";
  // Asserts that the look-up itself succeeded, then returns only the optional token. That
  // separates "no token" from a failed look-up.
  auto found = [&](const std::optional<std::string>& workspace) {
    auto token = resolve_doctor_token(env, store, workspace);
    EXPECT_TRUE(token.ok());
    return token.ok() ? *token : std::nullopt;
  };
  EXPECT_FALSE(found(std::nullopt));
  // A workspace with nothing stored gives no token, not an error.
  EXPECT_FALSE(found("w2"));
  auto saved = found("w1");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->token, "saved");
  EXPECT_EQ(token_source_text(*saved, cache_with("prod", "w1", "Acme"), Environment::Prod),
            "saved credentials for Acme (w1)");
  // An empty variable counts as unset.
  env.set("BRIVEL_API_TOKEN", "");
  // The empty variable is skipped and the stored token for w1 is found instead.
  EXPECT_EQ(found("w1")->token, "saved");
  env.set("BRIVEL_API_TOKEN", "from-env");
  // With the variable set, a token is found even though no workspace is given.
  auto from_env = found(std::nullopt);
  ASSERT_TRUE(from_env);
  EXPECT_EQ(from_env->token, "from-env");
  // A token from the variable is described by the variable's name, so no cache is needed.
  EXPECT_EQ(token_source_text(*from_env, std::nullopt, Environment::Prod), "BRIVEL_API_TOKEN");
}

// add_missing_token_checks appends exactly three warnings, one per token-dependent check, all with
// the same detail and hint. With no error it reports "no token found". With an error, that
// failure's message and hint replace the default on all three.
TEST(DoctorChecksTest, WithoutATokenTheThreeTokenResultsSayTheSame) {
  std::vector<DoctorCheck> none;
  add_missing_token_checks(none, std::nullopt);
  ASSERT_EQ(none.size(), 3u);
  std::vector<DoctorCheck> failed;
  add_missing_token_checks(failed, kKeychainFailure);
  ASSERT_EQ(failed.size(), 3u);
  const std::string_view names[] = {kTokenSourceCheck, kWorkersAccessCheck, kPublicApiAccessCheck};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(none[i], warning_check(names[i], "no token found", "run `brv login` to authenticate"));
    EXPECT_EQ(failed[i], warning_check(names[i], "Failed to fetch token from keychain",
                                       "Set BRIVEL_KEYRING=0 to use file-based auth instead of the OS keychain."));
  }
}

// A token with fewer than three dot-separated parts is malformed. A third part that decodes to the
// expected length gives an ID that is compared with the workspace. Undecodable, padded or
// wrong-length third parts give no result, and prod and local never give one, even for a malformed
// token.
TEST(DoctorChecksTest, TokenStructureOnlyInDevAndStg) {
  const std::optional<config::WorkspacesCache> cache = cache_with("dev", "w1", "Acme");
  const DoctorCheck malformed =
      warning_check(kTokenStructureCheck, "token has malformed structure", "run `brv login` to re-authenticate");
  const DoctorCheck mismatch = warning_check(
      kTokenStructureCheck,
      std::string("token: tid (embedded space ID ") + kEmbeddedSpace + " does not match workspace Acme (w1))",
      "run `brv login` to re-authenticate");
  const struct {
    Environment environment;
    std::string token;
    std::string workspace;
    std::optional<DoctorCheck> expected;
  } cases[] = {
      {Environment::Dev, "brv.tid", "w1", malformed},
      {Environment::Stg, "no-dots", "w1", malformed},
      {Environment::Dev, token_for_space(), "w1", mismatch},
      {Environment::Dev, token_for_space(), kEmbeddedSpace, std::nullopt},
      {Environment::Dev, token_for_space() + ".sig", kEmbeddedSpace, std::nullopt},
      {Environment::Dev, "brv.tid.not*base64", "w1", std::nullopt},
      {Environment::Dev, "brv.tid.AAAAAAARIjNEVWZ3iJmqu8zd7g", "w1", std::nullopt},  // 19 bytes
      {Environment::Dev, token_for_space() + "=", "w1", std::nullopt},                // padded
      {Environment::Prod, "brv.tid", "w1", std::nullopt},
      {Environment::Local, token_for_space(), "w1", std::nullopt},
  };
  for (const auto& c : cases) {
    // Streaming the token makes a failure show which case broke.
    EXPECT_EQ(token_structure_check(c.environment, c.token, c.workspace, cache), c.expected) << c.token;
  }
}

// A pending login up to 600 seconds old is in progress, and one older than that is stale. An issue
// time in the future counts as in progress. A missing or unreadable file gives no result at all.
TEST(DoctorChecksTest, PendingLoginByAge) {
  const std::uint64_t now = 1'700'000'000;
  auto issued = [](std::uint64_t at) {
    // The session string is a placeholder; only the issue time matters to the check.
    return Result<std::optional<config::PendingLogin>>(std::optional(config::PendingLogin{"s", at}));
  };
  const DoctorCheck in_progress = warning_check(kPendingLoginCheck, "login session in progress");
  const DoctorCheck stale = warning_check(kPendingLoginCheck, "stale login session found");
  // Exactly 600 seconds still counts as in progress, so the limit is inclusive.
  EXPECT_EQ(pending_login_check(issued(now - 600), now), in_progress);
  EXPECT_EQ(pending_login_check(issued(now - 601), now), stale);
  // The login is issued 5000 seconds after `now`. Unsigned subtraction would wrap to a huge age,
  // and the expected result shows the check does not treat this as stale.
  EXPECT_EQ(pending_login_check(issued(now + 5000), now), in_progress);
  EXPECT_EQ(pending_login_check(issued(0), 0), in_progress);
  EXPECT_EQ(pending_login_check(std::optional<config::PendingLogin>(), now), std::nullopt);
  // A parse error gives no result, unlike the other checks here, which warn on a failed read.
  EXPECT_EQ(pending_login_check(CliError::json("Failed to parse pending-login.json", nullptr), now), std::nullopt);
}

}  // namespace
}  // namespace brv::commands::doctor
