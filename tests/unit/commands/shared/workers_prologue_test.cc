// The shared steps of the workers subcommands, run in-process with a test
// context: what decides the workspace choice, when the sign-in is not
// attempted, and the name refusal without a terminal.
#include "commands/shared/workers_prologue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "config/workspaces_cache.h"
#include "support/temp_dir.h"
#include "support/test_context.h"

namespace brv::commands::shared {
namespace {

using testing::TempDir;
using testing::TestContext;

// Each test gets a fresh temporary directory, and every context it builds points its project file
// at workers.json inside it and runs against the dev environment.
class PrologueTest : public ::testing::Test {
protected:
  // Standard input and standard error are terminals unless said otherwise.
  std::unique_ptr<TestContext> context(bool interactive = true) {
    TestContext::Options options;
    options.stdin_tty = interactive;
    options.stderr_tty = interactive;
    // The file need not exist yet: tests write it after building the context, and it is read only
    // when the function under test runs.
    options.run.project_file = project_file();
    options.run.environment = config::Environment::Dev;
    return std::make_unique<TestContext>(options);
  }
  std::filesystem::path project_file() const { return dir_.path() / "workers.json"; }

  // Two cached dev workspaces make the choice ambiguous, so each case below shows one thing that
  // settles it without a picker.
  static void cache_two_workspaces(TestContext& t) {
    ASSERT_TRUE(config::cache_workspace(t.env(), config::Environment::Dev, "ws-a", "Alpha"));
    ASSERT_TRUE(config::cache_workspace(t.env(), config::Environment::Dev, "ws-b", "Beta"));
  }

  TempDir dir_;
};

TEST_F(PrologueTest, NoWorkspaceChoiceWhenSomethingAlreadyDecides) {
  {
    auto t = context();
    cache_two_workspaces(*t);
    t->env().set("BRIVEL_WORKSPACE_ID", "ws-env");
    // The outer result fails only on an error; an inner nullopt means no picker ran and no
    // workspace was chosen here.
    auto choice = shared::pick_workspace_if_ambiguous(t->ctx());
    ASSERT_TRUE(choice);
    EXPECT_EQ(*choice, std::nullopt);
  }
  {
    auto t = context();
    cache_two_workspaces(*t);
    testing::write_file(project_file(), R"({"version":"1","environment":"dev","workspaceId":"ws-file"})");
    auto choice = shared::pick_workspace_if_ambiguous(t->ctx());
    ASSERT_TRUE(choice);
    EXPECT_EQ(*choice, std::nullopt);
    // All four blocks share the fixture's directory, so the file is removed to keep it from
    // deciding the later cases.
    std::filesystem::remove(project_file());
  }
  {
    // Without a terminal there is no prompt, even with two workspaces cached.
    auto t = context(/*interactive=*/false);
    cache_two_workspaces(*t);
    auto choice = shared::pick_workspace_if_ambiguous(t->ctx());
    ASSERT_TRUE(choice);
    EXPECT_EQ(*choice, std::nullopt);
  }
  {
    auto t = context();
    ASSERT_TRUE(config::cache_workspace(t->env(), config::Environment::Dev, "ws-a", "Alpha"));
    auto choice = shared::pick_workspace_if_ambiguous(t->ctx());
    ASSERT_TRUE(choice);
    EXPECT_EQ(*choice, std::nullopt);
    // A single cached workspace is not a choice, and nothing is written to standard error.
    EXPECT_EQ(t->err(), "");
  }
}

// A project file that cannot be parsed comes back as an error rather than being treated as naming
// no workspace.
TEST_F(PrologueTest, WorkspaceChoiceReturnsTheProjectFilesError) {
  auto t = context();
  cache_two_workspaces(*t);
  // An empty BRIVEL_WORKSPACE_ID counts as unset.
  t->env().set("BRIVEL_WORKSPACE_ID", "");
  testing::write_file(project_file(), "[");
  auto choice = shared::pick_workspace_if_ambiguous(t->ctx());
  ASSERT_FALSE(choice);
  // rfind from position 0 can only match at the start, so this checks the message's prefix.
  EXPECT_EQ(choice.error().message().rfind("Failed to parse ", 0), 0u) << choice.error().message();
}

// Without a terminal the sign-in is not attempted even with the Warn notice: the Auth error comes
// back and standard error stays empty.
TEST_F(PrologueTest, NoSignInWithoutATerminal) {
  auto t = context(/*interactive=*/false);
  auto session = shared::resolve_session_signing_in(t->ctx(), std::nullopt, shared::SignInNotice::Warn);
  ASSERT_FALSE(session);
  EXPECT_EQ(session.error().kind(), CliError::Kind::Auth);
  EXPECT_EQ(session.error().message(), "No workspace selected.");
  EXPECT_EQ(t->err(), "");
}

// A malformed project file fails with an error of a kind other than Auth, and the login flow does
// not start for it.
TEST_F(PrologueTest, OtherCredentialErrorsAreNotASignInReason) {
  auto t = context();
  testing::write_file(project_file(), "{");
  auto session = shared::resolve_session_signing_in(t->ctx(), std::nullopt, shared::SignInNotice::Warn);
  ASSERT_FALSE(session);
  EXPECT_NE(session.error().kind(), CliError::Kind::Auth);
  EXPECT_EQ(t->err().find("Starting login flow"), std::string::npos) << t->err();
}

// The workspace passed in overrides BRIVEL_WORKSPACE_ID, while the token and base URL still come
// from the environment.
TEST_F(PrologueTest, SessionTakesTheGivenWorkspace) {
  auto t = context();
  t->env().set("BRIVEL_API_TOKEN", "tok");
  t->env().set("BRIVEL_BASE_URL", "http://127.0.0.1:9");
  t->env().set("BRIVEL_WORKSPACE_ID", "ws-env");
  auto session = shared::resolve_session_signing_in(t->ctx(), std::string("ws-picked"), shared::SignInNotice::Silent);
  ASSERT_TRUE(session);
  EXPECT_EQ(session->workspace_id, "ws-picked");
  EXPECT_EQ(session->token, "tok");
  EXPECT_EQ(session->base_url, "http://127.0.0.1:9");
}

// Without a terminal no name can be asked for, so the error points to --name.
TEST_F(PrologueTest, NameNeedsATerminal) {
  auto t = context(/*interactive=*/false);
  auto name = shared::require_worker_name(t->ctx());
  ASSERT_FALSE(name);
  EXPECT_EQ(name.error().kind(), CliError::Kind::User);
  EXPECT_EQ(name.error().message(), "A worker name is required to create a new worker.");
  EXPECT_EQ(name.error().hint(), "Pass `--name <name>` for non-interactive use.");
}

// Standard output does not count: stdin with stdout is not interactive, while stdin with stderr
// is; the second context reuses the options with stdout turned off and stderr on.
TEST_F(PrologueTest, InteractiveIsStandardInputAndStandardError) {
  TestContext::Options options;
  options.stdin_tty = true;
  options.stdout_tty = true;
  TestContext only_in_and_out(options);
  EXPECT_FALSE(shared::is_interactive(only_in_and_out.ctx()));
  options.stdout_tty = false;
  options.stderr_tty = true;
  TestContext in_and_err(options);
  EXPECT_TRUE(shared::is_interactive(in_and_err.ctx()));
}

// A worker ID that is not a UUID is refused, with a message and hint that name workers.json and
// the workers deploy command.
TEST_F(PrologueTest, WorkerIdUsesTheWorkersWording) {
  auto t = context();
  testing::write_file(project_file(), R"({"version":"1","environment":"dev","workerId":"xyz"})");
  auto id = shared::resolve_worker_id(t->ctx(), std::nullopt);
  ASSERT_FALSE(id);
  EXPECT_EQ(id.error().message(), "Invalid worker ID in workers.json `xyz`. Expected a UUID.");
  EXPECT_EQ(id.error().hint(),
            "Run `brv workers deploy` to recreate workers.json, or update/remove the invalid worker ID manually.");
}

}  // namespace
}  // namespace brv::commands::shared
