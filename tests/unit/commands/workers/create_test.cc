// `brv workers create` in-process: the project file it writes is what the
// rest of the run reads from then on.
#include "commands/workers/create.h"

#include <gtest/gtest.h>

#include <string>

#include "commands/shared/workers_prologue.h"
#include "support/fake_brivel.h"
#include "support/temp_dir.h"
#include "support/test_context.h"

namespace brv::commands::workers::create {
namespace {

using testing::FakeBrivel;
using testing::FakeResponse;
using testing::TempDir;
using testing::TestContext;

constexpr const char* kNewWorker = "0f8fad5b-d9cb-469f-a165-70867728950e";

TEST(WorkersCreateRunTest, ALaterStepOfTheRunSeesTheCreatedWorker) {
  FakeBrivel server;
  const std::string created = std::string(R"({"worker":{"workerId":")") + kNewWorker +
                              R"(","name":"n","spaceId":"ws","createdAt":"2024-05-01T10:00:00Z",)"
                              R"("updatedAt":"2024-05-01T10:00:00Z"},"url":"https://u.test/","fields":{}})";
  server.route("POST", "/api/v3/workersCreateWorker", FakeResponse::json(200, created));
  TempDir dir;
  const std::filesystem::path file = dir.path() / "workers.json";
  testing::write_file(file, R"({"version":"1","environment":"prod"})");
  TestContext t({.run = {.project_file = file}});
  t.env().set("BRIVEL_BASE_URL", server.base_url());
  t.env().set("BRIVEL_API_TOKEN", "tok");
  t.env().set("BRIVEL_WORKSPACE_ID", "ws");

  ASSERT_TRUE(run(t.ctx(), Args{.name = "n"}));
  // The run read the file before the request; the worker ID it wrote is
  // what its next step finds.
  Result<std::string> worker_id = shared::resolve_worker_id(t.ctx(), std::nullopt);
  ASSERT_TRUE(worker_id) << worker_id.error().message();
  EXPECT_EQ(*worker_id, kNewWorker);
  EXPECT_NE(testing::read_file(file).find(kNewWorker), std::string::npos);
}

}  // namespace
}  // namespace brv::commands::workers::create
