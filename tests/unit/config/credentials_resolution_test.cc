// Token and workspace resolution, the sandbox note, the default-workspace
// warnings and the project-file checks, against real files in a temp
// configuration directory and a project file named by the override.
#include "config/session.h"

#include "config/credentials.h"
#include "config_test_util.h"
#include "error/hint.h"

namespace brv::config {
namespace {
namespace fs = std::filesystem;
using Kind = CliError::Kind;

constexpr const char* kWs1 = "11111111-1111-1111-1111-111111111111";
constexpr const char* kWs2 = "22222222-2222-2222-2222-222222222222";
// Lowercase hex, so it passes as a worker ID unchanged.
constexpr const char* kWorker = "33333333-3333-3333-3333-33333333333a";
// The hint is compared verbatim, and in the sandbox test the note is appended to it.
constexpr const char* kNoWorkspaceHint = "Run `brv login` first, or set BRIVEL_WORKSPACE_ID.";
constexpr const char* kNoTokenHint = "Run `brv login` first, or set BRIVEL_API_TOKEN.";

class ResolutionTest : public test::StateDirTest {
protected:
  // Every test in this fixture runs with BRIVEL_KEYRING set to "0".
  ResolutionTest() { env_.set("BRIVEL_KEYRING", "0"); }

  // Declared in the derived class, so it is built after the base class's env_ exists.
  SavedTokenStore tokens_{env_};

  // The project file sits under its own "proj" folder in the state directory.
  ProjectFileOverride project() const { return tmp_ / "proj" / "workers.json"; }
  // The file as a new run would find it (read on its first look).
  ProjectFile project_file() const { return ProjectFile(project()); }
  void put_project(const std::string& text) const { brv::testing::write_file(*project(), text); }
  // A valid project file of `environment` with the given extra members.
  static std::string proj(const std::string& members, const std::string& environment = "prod") {
    // For example, proj(R"("workspaceId": "w")") yields {"version": "1", "environment": "prod",
    // "workspaceId": "w"}; an empty members string drops the separating comma.
    return R"({"version": "1", "environment": ")" + environment + "\"" + (members.empty() ? "" : ", " + members) + "}";
  }
  void set_default(const std::string& environment, const std::string& id) const {
    // Writes a config holding a default workspace for one environment only.
    put("config.json", R"({"version": "1", "defaultWorkspaceIds": {")" + environment + R"(": ")" + id + R"("}})");
  }
};

// The variable wins and is taken without a format check. The project file comes next, read from
// workspaceId or the older spaceId. The config default for the requested environment comes last.
// An empty variable or an empty project ID falls through, but an empty config default is returned
// as it is.
TEST_F(ResolutionTest, WorkspaceSourcesInOrderOfPrecedence) {
  struct Case {
    std::string name;
    std::optional<std::string> env_var;
    std::optional<std::string> project_file;
    std::optional<std::string> config;
    ResolvedWorkspace expected;
  };
  const std::string config = R"({"version": "1", "defaultWorkspaceIds": {"prod": "ws-config", "dev": "ws-dev"}})";
  const std::vector<Case> cases = {
      {"variable first, unchecked", "not-a-uuid", proj(R"("workspaceId": "ws-file")"), config,
       {"not-a-uuid", WorkspaceSource::EnvironmentVariable}},
      {"empty variable counts as unset", "", proj(R"("workspaceId": "ws-file")"), config,
       {"ws-file", WorkspaceSource::ProjectFile}},
      {"older project file name spaceId", std::nullopt, proj(R"("spaceId": "ws-old")"), config,
       {"ws-old", WorkspaceSource::ProjectFile}},
      {"empty project workspaceId is skipped", std::nullopt, proj(R"("workspaceId": "")"), config,
       {"ws-config", WorkspaceSource::ConfigDefault}},
      {"missing project file is skipped", std::nullopt, std::nullopt, config,
       {"ws-config", WorkspaceSource::ConfigDefault}},
      {"config default stored empty is taken", std::nullopt, std::nullopt, R"({"version": "1", "defaultWorkspaceIds": {"prod": ""}})",
       {"", WorkspaceSource::ConfigDefault}},
  };
  // Each case starts from no project file, no config and a fresh environment holding only
  // BRIVEL_HOME, so no case leaks into the next.
  for (const auto& c : cases) {
    fs::remove(*project());
    fs::remove(path("config.json"));
    MapEnv env{{"BRIVEL_HOME", tmp_.path().string()}};
    if (c.env_var) env.set("BRIVEL_WORKSPACE_ID", *c.env_var);
    if (c.project_file) put_project(*c.project_file);
    if (c.config) put("config.json", *c.config);
    auto resolved = resolve_workspace_id(env, Environment::Prod, project_file());
    ASSERT_TRUE(resolved.ok()) << c.name << ": " << resolved.error().message();
    EXPECT_EQ(*resolved, c.expected) << c.name;
  }
}

// The default is stored only under dev, so prod finds none and the result is an authentication
// error with exit code 4.
TEST_F(ResolutionTest, NoWorkspaceAnywhereIsAnAuthenticationError) {
  set_default("dev", kWs1);  // another environment's default does not count
  auto resolved = resolve_workspace_id(env_, Environment::Prod, project_file());
  ASSERT_FALSE(resolved.ok());
  EXPECT_EQ(resolved.error().kind(), Kind::Auth);
  EXPECT_EQ(resolved.error().message(), "No workspace selected.");
  EXPECT_EQ(resolved.error().hint(), std::optional<std::string>(kNoWorkspaceHint));
  EXPECT_EQ(error::exit_code(resolved.error()), 4);
}

// A file that cannot be parsed stops resolution instead of being skipped. The project error names
// the full path, while the config error names only "config.json".
TEST_F(ResolutionTest, FileErrorsPassThrough) {
  put_project("{not json");
  auto from_project = resolve_workspace_id(env_, Environment::Prod, project_file());
  ASSERT_FALSE(from_project.ok());
  EXPECT_EQ(from_project.error().message(), "Failed to parse " + project()->string());

  fs::remove(*project());
  put("config.json", "[1]");
  auto from_config = resolve_workspace_id(env_, Environment::Prod, project_file());
  ASSERT_FALSE(from_config.ok());
  EXPECT_EQ(from_config.error().message(), "Failed to parse config.json");
}

// A token from the variable needs no workspace, but a session does. Once a workspace exists, the
// variable still wins over the saved token.
TEST_F(ResolutionTest, TokenFromTheVariableNeedsNoWorkspaceButTheSessionDoes) {
  env_.set("BRIVEL_API_TOKEN", "env-token");
  auto token = resolve_api_token(env_, tokens_, Environment::Prod, project_file());
  ASSERT_TRUE(token.ok());
  EXPECT_EQ(*token, "env-token");

  auto session = resolve_api_session(env_, tokens_, Environment::Prod, project_file());
  ASSERT_FALSE(session.ok());
  EXPECT_EQ(session.error().message(), "No workspace selected.");

  set_default("prod", kWs1);
  ASSERT_TRUE(store_saved_token(env_, kWs1, "saved-token").ok());
  session = resolve_api_session(env_, tokens_, Environment::Prod, project_file());
  ASSERT_TRUE(session.ok());
  EXPECT_EQ(session->token, "env-token") << "the variable wins over the saved token";
  EXPECT_EQ(session->workspace_id, kWs1);
}

TEST_F(ResolutionTest, SessionFromSavedCredentials) {
  set_default("dev", kWs1);
  ASSERT_TRUE(store_saved_token(env_, kWs1, "saved-token").ok());
  env_.set("BRIVEL_BASE_URL", "http://127.0.0.1:9/x");
  // A default-constructed ProjectFile stands for no project file at all.
  auto session = resolve_api_session(env_, tokens_, Environment::Dev, ProjectFile());
  ASSERT_TRUE(session.ok()) << session.error().message();
  EXPECT_EQ(*session, (ApiSession{"saved-token", "http://127.0.0.1:9/x", kWs1}));

  env_.unset("BRIVEL_BASE_URL");
  session = resolve_api_session(env_, tokens_, Environment::Dev, ProjectFile());
  ASSERT_TRUE(session.ok());
  // With BRIVEL_BASE_URL unset, the base URL falls back to the environment's default.
  EXPECT_EQ(session->base_url, default_web_base_url(Environment::Dev));

  auto token = resolve_api_token(env_, tokens_, Environment::Dev, ProjectFile());
  ASSERT_TRUE(token.ok());
  EXPECT_EQ(*token, "saved-token");
}

// An explicit workspace, even an empty string, skips resolution, and the token is looked up under
// that exact ID.
TEST_F(ResolutionTest, ExplicitWorkspaceIsTakenUnchecked) {
  ASSERT_TRUE(store_saved_token(env_, "", "t-empty").ok());
  auto session = resolve_api_session(env_, tokens_, Environment::Prod, project_file(), std::string());
  ASSERT_TRUE(session.ok()) << session.error().message();
  EXPECT_EQ(session->workspace_id, "");
  EXPECT_EQ(session->token, "t-empty");
}

// A workspace is resolved but has no saved token, which is an authentication error with its own
// hint.
TEST_F(ResolutionTest, WorkspaceWithoutSavedTokenNamesTheFix) {
  set_default("prod", kWs1);
  auto token = resolve_api_token(env_, tokens_, Environment::Prod, project_file());
  ASSERT_FALSE(token.ok());
  EXPECT_EQ(token.error().kind(), Kind::Auth);
  EXPECT_EQ(token.error().message(), "No auth token found for the current workspace.");
  EXPECT_EQ(token.error().hint(), std::optional<std::string>(kNoTokenHint));
}

// The note appears only when CODEX_CI is exactly "1" and CODEX_SANDBOX is exactly "seatbelt".
// "true", a capital S, a missing variable or empty values get the plain hint.
TEST_F(ResolutionTest, SandboxNoteOnlyForTheExactSeatbeltMarkers) {
  struct Case {
    std::optional<std::string> ci;
    std::optional<std::string> sandbox;
    bool noted;
  };
  const std::vector<Case> cases = {
      {"1", "seatbelt", true},  {"true", "seatbelt", false}, {"1", "Seatbelt", false},
      {"1", std::nullopt, false}, {std::nullopt, "seatbelt", false}, {"", "", false},
  };
  for (const auto& c : cases) {
    MapEnv env{{"BRIVEL_HOME", tmp_.path().string()}};
    if (c.ci) env.set("CODEX_CI", *c.ci);
    if (c.sandbox) env.set("CODEX_SANDBOX", *c.sandbox);
    auto resolved = resolve_workspace_id(env, Environment::Prod, project_file());
    ASSERT_FALSE(resolved.ok());
    // The note is added after a newline, as a second hint line.
    const std::string expected =
        c.noted ? std::string(kNoWorkspaceHint) + "\n" + kSandboxNote : std::string(kNoWorkspaceHint);
    EXPECT_EQ(resolved.error().hint(), std::optional<std::string>(expected)) << c.ci.value_or("-");
    // The renderer shows the note as a second hint line.
    EXPECT_EQ(error::split_hint_lines(*resolved.error().hint()).size(), c.noted ? 2u : 1u);
  }
  const std::string note = kSandboxNote;
  // The note itself is a single line, so splitting the hint gives exactly two lines when the note
  // is present.
  EXPECT_EQ(note.find('\n'), std::string::npos);
  EXPECT_NE(note.find("BRIVEL_KEYRING=0 via shell_environment_policy in their Codex config. See: "),
            std::string::npos);
}

// A non-empty cached name gives "Name (id)". An empty name, another environment or an unreadable
// cache gives the bare ID.
TEST_F(ResolutionTest, DescribeWorkspaceUsesTheCachedName) {
  put("workspaces.json", std::string(R"({"version": "1", "environments": {"prod": {")") + kWs1 +
                             R"(": {"id": ")" + kWs1 + R"(", "name": "Acme"}, ")" + kWs2 + R"(": {"id": ")" + kWs2 +
                             R"(", "name": ""}}}})");
  EXPECT_EQ(describe_workspace(env_, Environment::Prod, kWs1), std::string("Acme (") + kWs1 + ")");
  EXPECT_EQ(describe_workspace(env_, Environment::Prod, kWs2), kWs2) << "empty name";
  EXPECT_EQ(describe_workspace(env_, Environment::Dev, kWs1), kWs1) << "other environment";
  put("workspaces.json", "garbage");
  EXPECT_EQ(describe_workspace(env_, Environment::Prod, kWs1), kWs1) << "unreadable cache";
}

TEST_F(ResolutionTest, OverrideWarnings) {
  put("workspaces.json", std::string(R"({"version": "1", "environments": {"prod": {")") + kWs1 + R"(": {"id": ")" + kWs1 +
                             R"(", "name": "Acme"}}}})");
  // The variable names the new default: nothing to say, the file is not read.
  env_.set("BRIVEL_WORKSPACE_ID", kWs1);
  put_project("{broken");
  // When the variable already equals the new default there is nothing to warn about, and the
  // broken project file is never read, so it raises no error.
  EXPECT_EQ(default_workspace_override_warning(env_, Environment::Prod, project_file(), kWs1), std::nullopt);

  env_.set("BRIVEL_WORKSPACE_ID", kWs1);
  // When the variable differs from the new default, the warning names the variable and describes
  // its workspace using the cached name.
  EXPECT_EQ(default_workspace_override_warning(env_, Environment::Prod, project_file(), kWs2),
            std::string("Default workspace set to ") + kWs2 + ", but BRIVEL_WORKSPACE_ID is set to Acme (" + kWs1 +
                "). Commands will use Acme (" + kWs1 + ") until the variable is unset.");

  env_.unset("BRIVEL_WORKSPACE_ID");
  EXPECT_EQ(default_workspace_override_warning(env_, Environment::Prod, project_file(), kWs2), std::nullopt)
      << "an unreadable project file says nothing";
  put_project(proj(std::string(R"("workspaceId": ")") + kWs1 + "\""));
  // A project file selecting the same workspace gives no warning; one selecting another workspace
  // gives the project-file warning naming its path twice.
  EXPECT_EQ(default_workspace_override_warning(env_, Environment::Prod, project_file(), kWs1), std::nullopt);
  EXPECT_EQ(default_workspace_override_warning(env_, Environment::Prod, project_file(), kWs2),
            std::string("Default workspace set to ") + kWs2 + ", but " + project()->string() + " selects Acme (" +
                kWs1 + "). Commands in this project will use Acme (" + kWs1 + ") until " + project()->string() +
                " is updated or removed.");
  put_project(proj(R"("workspaceId": "")"));
  // An empty project workspaceId selects nothing, so there is nothing to warn about.
  EXPECT_EQ(default_workspace_override_warning(env_, Environment::Prod, project_file(), kWs2), std::nullopt);
}

TEST_F(ResolutionTest, ProjectFileEnvironmentCheck) {
  // A missing file passes, and a matching environment passes. A mismatch is a user error whose
  // hint names the file and the command passed in. A file that cannot be parsed fails.
  EXPECT_TRUE(check_workers_json_environment(Environment::Prod, project_file(), "brv workers deploy").ok())
      << "missing file passes";
  put_project(proj("", "dev"));
  EXPECT_TRUE(check_workers_json_environment(Environment::Dev, project_file(), "brv workers deploy").ok());
  auto mismatch = check_workers_json_environment(Environment::Prod, project_file(), "brv apps deploy");
  ASSERT_FALSE(mismatch.ok());
  const std::string p = project()->string();
  EXPECT_EQ(mismatch.error().kind(), Kind::User);
  EXPECT_EQ(mismatch.error().message(), p + " was created for the \"dev\" environment, but you are using \"prod\".");
  EXPECT_EQ(mismatch.error().hint(),
            std::optional<std::string>("Use `--env dev` to target this config's environment. To redeploy in the "
                                       "selected environment, delete the worker and " +
                                       p + ", then run `brv apps deploy`."));
  put_project("{");
  EXPECT_FALSE(check_workers_json_environment(Environment::Dev, project_file(), "brv workers deploy").ok());
}

TEST_F(ResolutionTest, WorkerIdFromArgumentOrProjectFile) {
  put_project(proj(R"("workerId": "not-used")"));
  // An explicit ID must be a UUID and is used without reading the project file, so the stored
  // "not-used" is ignored.
  auto explicit_id = resolve_worker_id(env_, std::string(kWorker), project_file(), kWorkersWorkerIdContext);
  ASSERT_TRUE(explicit_id.ok());
  EXPECT_EQ(*explicit_id, kWorker) << "an explicit ID never reads the file";

  auto name = resolve_worker_id(env_, std::string("my-worker"), project_file(), kWorkersWorkerIdContext);
  ASSERT_FALSE(name.ok());
  EXPECT_EQ(name.error().message(), "Invalid worker ID `my-worker`. Expected a UUID.");

  // A stored value that is not a UUID is a user error whose message and hint come from the context
  // passed in.
  auto stored_bad = resolve_worker_id(env_, std::nullopt, project_file(), kAppsWorkerIdContext);
  ASSERT_FALSE(stored_bad.ok());
  EXPECT_EQ(stored_bad.error().kind(), Kind::User);
  EXPECT_EQ(stored_bad.error().message(), "Invalid worker ID in the selected app config `not-used`. Expected a UUID.");
  EXPECT_EQ(stored_bad.error().hint(), std::optional<std::string>(kAppsWorkerIdContext.invalid_hint));

  const std::string upper = "AAAAAAAA-1111-1111-1111-111111111111";
  // An uppercase UUID is accepted and returned exactly as stored, not lowercased.
  put_project(proj(R"("workerId": ")" + upper + "\""));
  auto stored = resolve_worker_id(env_, std::nullopt, project_file(), kWorkersWorkerIdContext);
  ASSERT_TRUE(stored.ok());
  EXPECT_EQ(*stored, upper) << "returned as stored";
}

TEST_F(ResolutionTest, AppOnlyProjectFilePointsAtTheInstallPage) {
  env_.set("BRIVEL_BASE_URL", "http://127.0.0.1:4000");
  // With an appId but no workerId, the error points at the install page. spaceId is appended only
  // when the file holds a workspaceId, and the base URL comes from the variable or the
  // environment's default.
  put_project(proj(R"("appId": "app-1", "workspaceId": "ws-9")", "dev"));
  auto with_ws = resolve_worker_id(env_, std::nullopt, project_file(), kAppsWorkerIdContext);
  ASSERT_FALSE(with_ws.ok());
  EXPECT_EQ(with_ws.error().kind(), Kind::User);
  EXPECT_EQ(with_ws.error().message(), "This command doesn't support apps deployed by this version of brv yet.");
  EXPECT_EQ(with_ws.error().hint(),
            std::optional<std::string>(
                "Open http://127.0.0.1:4000/apps/app-1/install?spaceId=ws-9 to install the app. Setup asks for its "
                "secrets."));

  env_.unset("BRIVEL_BASE_URL");
  put_project(proj(R"("appId": "app-1")", "dev"));
  auto without_ws = resolve_worker_id(env_, std::nullopt, project_file(), kAppsWorkerIdContext);
  ASSERT_FALSE(without_ws.ok());
  EXPECT_EQ(*without_ws.error().hint(), "Open " + std::string(default_web_base_url(Environment::Dev)) +
                                            "/apps/app-1/install to install the app. Setup asks for its secrets.");
}

TEST_F(ResolutionTest, NoWorkerIdAnywhereIsAnApiError) {
  // With no project file, or a project file without workerId, the result is an API error with exit
  // code 5 and no HTTP status.
  auto missing = resolve_worker_id(env_, std::nullopt, project_file(), kWorkersWorkerIdContext);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().kind(), Kind::Api);
  EXPECT_EQ(error::exit_code(missing.error()), 5);
  EXPECT_FALSE(missing.error().status().has_value());
  EXPECT_EQ(missing.error().message(),
            "No worker ID found. Provide a worker ID or run from a directory with " + project()->string() + ".");
  EXPECT_EQ(missing.error().hint(), std::optional<std::string>(kWorkersWorkerIdContext.missing_hint));

  put_project(proj(R"("workspaceId": "ws")"));
  auto neither = resolve_worker_id(env_, std::nullopt, project_file(), kWorkersWorkerIdContext);
  ASSERT_FALSE(neither.ok());
  EXPECT_EQ(neither.error().kind(), Kind::Api);

  // A path that is not valid UTF-8 is not shown; the message falls back to the plain name
  // "workers.json".
  const fs::path odd = tmp_ / "proj" / "bad\xff.json";
  auto not_unicode = resolve_worker_id(env_, std::nullopt, ProjectFile(odd), kWorkersWorkerIdContext);
  ASSERT_FALSE(not_unicode.ok());
  EXPECT_EQ(not_unicode.error().message(),
            "No worker ID found. Provide a worker ID or run from a directory with workers.json.");
}

TEST(AppInstallUrlTest, ValuesAreInsertedAsTheyAre) {
  // Neither the app ID nor the workspace is escaped, so spaces and "&" land in the URL unchanged.
  EXPECT_EQ(format_app_install_url("https://x.test", "a b", std::nullopt), "https://x.test/apps/a b/install");
  EXPECT_EQ(format_app_install_url("https://x.test", "app", std::string("w&s")),
            "https://x.test/apps/app/install?spaceId=w&s");
}

}  // namespace
}  // namespace brv::config
