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

constexpr const char* kListPath = "/api/v3/workersListWorkers";

class WorkersCommandTest : public ::testing::Test {
protected:
  std::unique_ptr<TestContext> context(bool stdout_tty, std::optional<config::Environment> environment = {}) {
    TestContext::Options options;
    options.stdout_tty = stdout_tty;
    options.run.project_file = dir_.path() / "workers.json";
    options.run.environment = environment;
    auto t = std::make_unique<TestContext>(options);
    t->env().set("BRIVEL_BASE_URL", server_.base_url());
    t->env().set("BRIVEL_API_TOKEN", "tok");
    t->env().set("BRIVEL_WORKSPACE_ID", "ws");
    return t;
  }

  Status run(TestContext& t, const WorkersCommand& command) {
    return run_workers_command(t.ctx(), command, [&] {
      ++not_built_calls_;
      return CliError::message("not built");
    });
  }

  FakeBrivel server_;
  TempDir dir_;
  int not_built_calls_ = 0;
};

TEST_F(WorkersCommandTest, EmptyListTableGoesToStandardErrorOnly) {
  server_.route("POST", kListPath, FakeResponse::json(200, R"({"workers":[]})"));
  auto t = context(/*stdout_tty=*/true);
  ASSERT_TRUE(run(*t, list::Args{}));
  EXPECT_EQ(t->out(), "");
  EXPECT_EQ(t->err(), "No workers found in this workspace.\n");
}

TEST_F(WorkersCommandTest, ListTableOnATerminal) {
  server_.route("POST", kListPath,
                FakeResponse::json(200, R"({"workers":[{"workerId":"w1","name":"n","spaceId":"s",)"
                                        R"("createdAt":"c","updatedAt":"u","updatedByName":"Ada"}]})"));
  auto t = context(/*stdout_tty=*/true);
  ASSERT_TRUE(run(*t, list::Args{}));
  EXPECT_EQ(t->out(),
            "ID  NAME  CREATED  UPDATED  UPDATED BY\n"
            "w1  n     c        u        Ada\n");
  EXPECT_EQ(t->err(), "");
}

TEST_F(WorkersCommandTest, UnbuiltSubcommandsEndInTheFallbackAfterTheCheck) {
  auto t = context(false);
  auto status = run(*t, custom_block::CustomBlocksCommand{custom_block::sample::Args{}});
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().message(), "not built");
  EXPECT_EQ(not_built_calls_, 1);

  // The project file's environment is checked before a subcommand runs.
  testing::write_file(dir_.path() / "workers.json", R"({"version":"1","environment":"dev"})");
  auto checked = context(false, config::Environment::Prod);
  auto refused = run(*checked, Tui{});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), CliError::Kind::User);
  EXPECT_NE(refused.error().message(), "The TUI requires an interactive terminal.");
  EXPECT_EQ(not_built_calls_, 1);
}

TEST_F(WorkersCommandTest, EnvironmentCheckExemptions) {
  testing::write_file(dir_.path() / "workers.json", R"({"version":"1","environment":"dev"})");
  auto t = context(false, config::Environment::Prod);
  EXPECT_TRUE(check_workers_environment(t->ctx(), new_::Args{}));
  EXPECT_TRUE(check_workers_environment(t->ctx(), custom_block::CustomBlocksCommand{}));
  EXPECT_TRUE(check_workers_environment(t->ctx(), availability::Args{}));
  EXPECT_FALSE(check_workers_environment(t->ctx(), list::Args{}));
  t->env().set("BRIVEL_WORKSPACE_ID", "");
  EXPECT_FALSE(check_workers_environment(t->ctx(), availability::Args{}));
  EXPECT_EQ(server_.request_count(), 0u);
}

}  // namespace
}  // namespace brv::commands::workers
