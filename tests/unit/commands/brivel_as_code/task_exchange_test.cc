/*
 * Checks how interpret_task_status turns one polled body of an async task into a TaskPoll, and how
 * as_code_apply uses those polls to pace itself. A body becomes either TaskPending, which carries
 * an optional wait, or TaskSucceeded, which carries resource pointers and created-record counts.
 * Anything else becomes an API error with exit code 5 and no hint. The last test runs a whole
 * apply against a fake server. It then reads the sleeps recorded on the test clock, so the wait
 * rules can be checked without any real delay.
 */
#include "commands/brivel_as_code/task_exchange.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "commands/brivel_as_code/apply.h"
#include "support/fake_brivel.h"
#include "support/temp_dir.h"
#include "support/test_context.h"

namespace brv::commands::brivel_as_code {
namespace {

// Parses a raw string literal into JSON; every body here is well-formed, since nlohmann's parse
// throws on bad input instead of returning an error.
nlohmann::json task_body(const char* text) { return nlohmann::json::parse(text); }

// A wait is kept only when poll_after_seconds is a JSON number: the string "2" is dropped to
// nullopt. Negative and very large numbers pass through unchanged, so clamping happens later, when
// apply sleeps.
TEST(InterpretTaskStatusTest, PendingStatusesCarryTheWaitWhenItIsANumber) {
  struct Case {
    const char* body;
    std::optional<double> wait;
  };
  const Case cases[] = {
      {R"({"status":"running"})", std::nullopt},
      {R"({"status":"queued","poll_after_seconds":"2"})", std::nullopt},
      {R"({"status":"retrying","poll_after_seconds":-3})", -3.0},
      {R"({"status":"queued","poll_after_seconds":0.25})", 0.25},
      {R"({"status":"running","poll_after_seconds":18446744073709551615})", 18446744073709551615.0},
  };
  for (const Case& c : cases) {
    // Task id "t1" appears in every message; workspace "ws1" only matters for legacy result
    // mappings.
    Result<TaskPoll> poll = interpret_task_status("t1", "ws1", task_body(c.body));
    ASSERT_TRUE(poll) << c.body;
    ASSERT_TRUE(std::holds_alternative<TaskPending>(*poll)) << c.body;
    EXPECT_EQ(std::get<TaskPending>(*poll).poll_after_seconds, c.wait) << c.body;
  }
}

// Status matching is case-sensitive, so "Queued" is unknown. A failed task joins code and message
// as "c: m", or gives the message alone when the code is empty. Otherwise it prints the error's
// JSON, which is null when absent, with object keys reordered (z,a becomes a,z). A succeeded task
// needs an infra_as_code_result object with non-negative integer counts and a usable mapping.
TEST(InterpretTaskStatusTest, EveryOtherAnswerIsItsApiError) {
  struct Case {
    const char* body;
    const char* message;
  };
  // Every broken succeeded result gets the same message, whichever field is wrong.
  const char* malformed = "Brivel-as-Code task t1 succeeded with a malformed result";
  const Case cases[] = {
      {R"([1])", "Brivel-as-Code task t1 returned a response without a status"},
      {R"({"status":3})", "Brivel-as-Code task t1 returned a response without a status"},
      {R"({"status":"Queued"})", "Brivel-as-Code task t1 returned unknown status: Queued"},
      {R"({"status":"failed","error":{"code":"c","message":"m"}})", "Brivel-as-Code task t1 failed: c: m"},
      {R"({"status":"failed","error":{"code":"","message":"m"}})", "Brivel-as-Code task t1 failed: m"},
      {R"({"status":"failed"})", "Brivel-as-Code task t1 failed: null"},
      {R"({"status":"failed","error":"boom"})", "Brivel-as-Code task t1 failed: \"boom\""},
      {R"({"status":"failed","error":{"z":1,"a":2}})", "Brivel-as-Code task t1 failed: {\"a\":2,\"z\":1}"},
      {R"({"status":"succeeded"})", malformed},
      {R"({"status":"succeeded","result":{"object":"other","resourceIdToResourcePointers":{},
          "createdRecordCounts":{}}})", malformed},
      {R"({"status":"succeeded","result":{"object":"infra_as_code_result","resourceIdToResourcePointers":{}}})",
       malformed},
      {R"({"status":"succeeded","result":{"object":"infra_as_code_result","resourceIdToResourcePointers":{},
          "createdRecordCounts":{"page":-1}}})", malformed},
      {R"({"status":"succeeded","result":{"object":"infra_as_code_result","resourceIdToResourcePointers":{},
          "createdRecordCounts":{"page":1.5}}})", malformed},
      {R"({"status":"succeeded","result":{"object":"infra_as_code_result","createdRecordCounts":{}}})", malformed},
      {R"({"status":"succeeded","result":{"object":"infra_as_code_result","resourceIdToResourcePointers":[],
          "createdRecordCounts":{}}})", malformed},
      {R"({"status":"succeeded","result":{"object":"infra_as_code_result","resourceIdToPropertyIdMappings":{"r":1},
          "createdRecordCounts":{}}})", malformed},
  };
  for (const Case& c : cases) {
    Result<TaskPoll> poll = interpret_task_status("t1", "ws1", task_body(c.body));
    ASSERT_FALSE(poll) << c.body;
    EXPECT_EQ(poll.error().message(), c.message) << c.body;
    EXPECT_EQ(error::exit_code(poll.error()), 5) << c.body;
    EXPECT_FALSE(poll.error().hint()) << c.body;
  }
}

// Unknown keys such as resourceIdToPointerMappings are ignored beside the direct pointer map.
TEST(InterpretTaskStatusTest, ASucceededTaskGivesItsPointersAndCounts) {
  Result<TaskPoll> direct = interpret_task_status("t1", "ws1", task_body(R"({"status":"succeeded","result":{
      "object":"infra_as_code_result","resourceIdToResourcePointers":{"a":{"id":"x"}},
      "resourceIdToPointerMappings":7,"createdRecordCounts":{"page":2}}})"));
  ASSERT_TRUE(direct);
  const auto& done = std::get<TaskSucceeded>(*direct);
  EXPECT_EQ(done.resource_pointers, (ResourcePointers{{"a", task_body(R"({"id":"x"})")}}));
  EXPECT_EQ(done.created_record_counts, (std::map<std::string, std::uint64_t>{{"page", 2}}));

  // The legacy map turns each string value into a collection_property pointer. Its spaceId comes
  // from the workspace argument, so "ws9" here shows it is not read from the body.
  Result<TaskPoll> legacy = interpret_task_status("t1", "ws9", task_body(R"({"status":"succeeded","result":{
      "object":"infra_as_code_result","resourceIdToPropertyIdMappings":{"r1":"p1"},"createdRecordCounts":{}}})"));
  ASSERT_TRUE(legacy);
  EXPECT_EQ(std::get<TaskSucceeded>(*legacy).resource_pointers.at("r1"),
            task_body(R"({"id":"p1","spaceId":"ws9","type":"collection_property"})"));
}

// The waits between polls go through the run's clock: a second when the
// server names none, the fraction it names, none at zero or below.
TEST(AsCodeApplyPollingTest, WaitsFollowTheServer) {
  testing::FakeBrivel server;
  // The POST hands back task id t1, which decides the path polled next.
  server.route("POST", "/v1/infra_as_code", testing::FakeResponse::json(200, R"({"id":"t1"})"));
  // Each GET takes the next response in order, so the apply polls exactly five times.
  server.route("GET", "/v1/async_tasks/t1",
               std::vector<testing::FakeResponse>{
                   testing::FakeResponse::json(200, R"({"status":"queued"})"),
                   testing::FakeResponse::json(200, R"({"status":"running","poll_after_seconds":0.25})"),
                   testing::FakeResponse::json(200, R"({"status":"running","poll_after_seconds":-1})"),
                   testing::FakeResponse::json(200, R"({"status":"running","poll_after_seconds":0})"),
                   testing::FakeResponse::json(200, R"({"status":"succeeded","result":{"object":"infra_as_code_result",
                     "resourceIdToResourcePointers":{},"createdRecordCounts":{}}})")});
  testing::TestContext t;
  t.env().set("BRIVEL_API_TOKEN", "tok");
  t.env().set("BRIVEL_API_BASE_URL", server.base_url());
  t.env().set("BRIVEL_WORKSPACE_ID", "ws1");
  testing::TempDir dir;
  testing::write_file(dir / "intents.json", R"([{"type":"space","resourceId":"root"}])");
  ApplyArgs args;
  args.script = dir / "intents.json";
  args.state = dir / "state.json";
  args.brivel_version = "2026-03-11";
  Status applied = as_code_apply(t.ctx(), args);
  ASSERT_TRUE(applied) << applied.error().message();
  // Traced: queued has no wait, giving the 1 s default; 0.25 gives 250 ms; -1 and 0 give no sleep;
  // succeeded stops the loop. That leaves exactly two sleeps.
  EXPECT_EQ(t.clock().sleeps(), (std::vector<platform::Clock::Duration>{std::chrono::seconds(1),
                                                                        std::chrono::milliseconds(250)}));
  // Empty createdRecordCounts still prints a summary line on stderr.
  EXPECT_NE(t.err().find("Created: no new records."), std::string::npos) << t.err();
}

}  // namespace
}  // namespace brv::commands::brivel_as_code
