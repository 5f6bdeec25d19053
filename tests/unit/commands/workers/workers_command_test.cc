// `brv workers` run in-process: the routing, the environment check's
// exemptions and the stream each form writes to.
#include "commands/workers/workers_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/fake_brivel.h"
#include "support/temp_dir.h"
#include "support/test_context.h"

namespace brv::commands::workers {
namespace {

using testing::FakeBrivel;
using testing::FakeResponse;
using testing::TempDir;
using testing::TestContext;

// The fake server answers POST on this path for every listing test.
constexpr const char* kListPath = "/api/v3/workersListWorkers";

// Each test gets its own fake server and temporary directory, so routes, request counts and the
// project file never leak between tests.
class WorkersCommandTest : public ::testing::Test {
protected:
  // The environment points the base URL at the fake server and supplies a token and workspace ID.
  // This lets commands reach the server without stored credentials. The project file path is set
  // even when no file has been written there.
  std::unique_ptr<TestContext> context(bool stdout_tty, std::optional<config::Environment> environment = {}) {
    TestContext::Options options;
    options.stdout_tty = stdout_tty;
    options.run.project_file = dir_.path() / "workers.json";
    options.run.environment = environment;
    // Heap-allocated so the caller can keep the context and keep changing its environment, as the
    // availability case does.
    auto t = std::make_unique<TestContext>(options);
    t->env().set("BRIVEL_BASE_URL", server_.base_url());
    t->env().set("BRIVEL_API_TOKEN", "tok");
    t->env().set("BRIVEL_WORKSPACE_ID", "ws");
    return t;
  }

  Status run(TestContext& t, const WorkersCommand& command) { return run_workers_command(t.ctx(), command); }

  // The project file made for "dev" while the run targets prod.
  std::unique_ptr<TestContext> mismatched() {
    // The project file records dev while the run targets prod, which every checked command must
    // refuse.
    testing::write_file(dir_.path() / "workers.json", R"({"version":"1","environment":"dev"})");
    return context(false, config::Environment::Prod);
  }

  // A refusal is recognised by failure plus this phrase; commands that fail for other reasons do
  // not count.
  static bool refused_for_environment(const Status& status) {
    return !status && status.error().message().find("was created for the \"dev\" environment") != std::string::npos;
  }

  FakeBrivel server_;
  TempDir dir_;
};

TEST_F(WorkersCommandTest, EmptyListTableGoesToStandardErrorOnly) {
  // An empty worker list drives the table's empty case.
  server_.route("POST", kListPath, FakeResponse::json(200, R"({"workers":[]})"));
  auto t = context(/*stdout_tty=*/true);
  // The table form, on a terminal, puts the empty notice on standard error, so standard output
  // stays empty for pipes.
  ASSERT_TRUE(run(*t, list::Args{}));
  EXPECT_EQ(t->out(), "");
  EXPECT_EQ(t->err(), "No workers found in this workspace.\n");
}

TEST_F(WorkersCommandTest, ListTableOnATerminal) {
  server_.route("POST", kListPath,
                FakeResponse::json(200, R"({"workers":[{"workerId":"w1","name":"n","spaceId":"s",)"
                                        R"("createdAt":"c","updatedAt":"u","updatedByName":"Ada"}]})"));
  auto t = context(/*stdout_tty=*/true);
  // A populated list on a terminal goes to standard output as the aligned table, with nothing on
  // standard error.
  ASSERT_TRUE(run(*t, list::Args{}));
  EXPECT_EQ(t->out(),
            "ID  NAME  CREATED  UPDATED  UPDATED BY\n"
            "w1  n     c        u        Ada\n");
  EXPECT_EQ(t->err(), "");
}

TEST_F(WorkersCommandTest, TheEnvironmentCheckComesFirst) {
  // The TUI's own terminal check comes after the project file's environment.
  auto t = mismatched();
  // Tui is refused before its own terminal check, even though standard output here is not a
  // terminal.
  auto refused = run(*t, Tui{});
  EXPECT_TRUE(refused_for_environment(refused));
  EXPECT_EQ(refused.error().kind(), CliError::Kind::User);
  EXPECT_TRUE(refused_for_environment(run(*t, list::Args{})));
  // The run ID is not a UUID, yet the environment refusal is what comes back, so the check runs
  // first.
  EXPECT_TRUE(refused_for_environment(run(*t, runs::RunsCommand(runs::logs::Args{.run_id = "not a run id"}))));
  EXPECT_TRUE(refused_for_environment(run(*t, shared::EnvCommand(shared::env::list::Args{}))));
  EXPECT_TRUE(refused_for_environment(
      run(*t, sync::SyncCommand(sync::ForceRunArgs{.worker_id = std::nullopt, .key = "k"}))));
  EXPECT_TRUE(refused_for_environment(run(
      *t, webhooks::WebhooksCommand(webhooks::VerificationCommand(webhooks::verification::Disable{{.key = "k"}})))));
  // No request reaches the server for any of the refused commands.
  EXPECT_EQ(server_.request_count(), 0u);
}

TEST_F(WorkersCommandTest, EnvironmentCheckExemptions) {
  auto t = mismatched();
  // `make` checks the environment itself, in its own words (the file in backticks).
  Status made = run(*t, custom_block::CustomBlocksCommand{custom_block::make::Args{}});
  EXPECT_TRUE(refused_for_environment(made));
  // rfind with position 0 can only match at the start, so this is a starts-with check.
  EXPECT_EQ(made.error().message().rfind("`" + (dir_.path() / "workers.json").string() + "` was created", 0), 0u)
      << made.error().message();
  // `new` scaffolds anywhere; here it stops at its own question.
  Status scaffold =
      run(*t, new_::Args{.directory = (dir_.path() / "w").string(), .project = {}, .template_ = "workflow"});
  // The `new` command may fail for its own reason here; it only must not fail for the environment.
  EXPECT_FALSE(refused_for_environment(scaffold));

  // Availability may be asked for another workspace than the project's.
  server_.route("POST", "/api/v3/workersGetAvailability",
                FakeResponse::json(200, R"({"workersAvailability":"enabled","canCreateWorker":true,)"
                                        R"("customBlocksAvailability":"enabled","membershipType":"member"})"));
  // With a workspace ID set, availability runs despite the mismatch and makes the one request.
  EXPECT_TRUE(run(*t, availability::Args{}));
  t->env().set("BRIVEL_WORKSPACE_ID", "");
  // With BRIVEL_WORKSPACE_ID emptied, availability is refused like the rest; the count of 1 shows
  // it sent nothing.
  EXPECT_TRUE(refused_for_environment(run(*t, availability::Args{})));
  EXPECT_EQ(server_.request_count(), 1u);
}

}  // namespace
}  // namespace brv::commands::workers
