// pause, resume, state get and reset, and trigger, run on a test context
// against the fake service.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "commands/workers/sync_args.h"
#include "commands/workers/sync/state.h"
#include "commands/workers/sync/trigger.h"
#include "error/cli_error.h"
#include "support/fake_brivel.h"
#include "support/test_context.h"
#include "unit/commands/workers/sync/sync_fixtures.h"

namespace brv::commands::workers::sync {
namespace {

using brv::testing::FakeBrivel;
using brv::testing::FakeResponse;
using brv::testing::TestContext;
using namespace brv::testing::sync_fixtures;

// Service endpoints that the commands post to; each test routes and inspects the ones it needs on
// the test server.
constexpr const char* kStatusPath = "/api/v3/workersGetSyncStatus";
constexpr const char* kDisabledPath = "/api/v3/workersUpdateCapabilityDisabled";
constexpr const char* kStateGetPath = "/api/v3/workersSyncStateGet";
constexpr const char* kStateResetPath = "/api/v3/workersSyncStateReset";
constexpr const char* kForceRunPath = "/api/v3/workersSyncForceRun";
constexpr const char* kRunPath = "/api/v3/workersRunCapability";

// Body that state get, state reset and force run send: worker id, then capability key, in that
// member order, so tests can compare exact strings.
std::string key_body(const std::string& key) {
  return std::string(R"({"workerId":")") + kWorker + R"(","capabilityKey":")" + key + "\"}";
}

// Points the command context at the test server through the token, workspace and base-URL
// variables. It preloads the disable switch with a success answer and the status lookup with one
// sync task whose collection is col-1, so link() is the expected database link.
class SyncControlTest : public ::testing::Test {
protected:
  // Default options leave stdout as a non-terminal. In that mode, a pause without --json prints
  // the bare key on stdout.
  SyncControlTest() : SyncControlTest(TestContext::Options{}) {}
  explicit SyncControlTest(TestContext::Options options) : t_(options) {
    t_.env().set("BRIVEL_API_TOKEN", "tok");
    t_.env().set("BRIVEL_WORKSPACE_ID", "ws-1");
    t_.env().set("BRIVEL_BASE_URL", server_.base_url());
    // The switch answer is the same for pause and resume; the tests read the disabled value from
    // the request body, not from this answer.
    server_.route("POST", kDisabledPath, FakeResponse::json(200, R"({"capability":{"_tag":"sync","key":"k","disabled":true}})"));
    server_.route("POST", kStatusPath, FakeResponse::json(200, status_body(sync_task_json())));
  }
  std::string link() const { return server_.base_url() + "/ds/col-1"; }

  // server_ is declared before t_, so it is built first and its base_url is ready when the
  // constructor body sets the environment.
  FakeBrivel server_;
  TestContext t_;
};

// Same setup with stdout flagged as a terminal. In that mode the commands write marked success
// lines to stderr and nothing to stdout.
class SyncControlTableTest : public SyncControlTest {
protected:
  SyncControlTableTest() : SyncControlTest({.stdout_tty = true}) {}
};

TEST_F(SyncControlTest, PauseSendsTheSwitchAndPrintsByMode) {
  // The third and fourth values fill the output mode, json then plain, so this run asks for JSON.
  ASSERT_TRUE(pause::run(t_.ctx(), pause::Args{"k", kWorker, true, false}));
  EXPECT_EQ(t_.out(), "{\n  \"key\": \"k\",\n  \"paused\": true\n}\n");
  const auto sent = server_.requests_to(kDisabledPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body, std::string(R"({"workerId":")") + kWorker +
                              R"(","capabilityKey":"k","capabilityType":"sync","disabled":true})");
  // Pause makes no status request, so it never looks up a database link.
  EXPECT_TRUE(server_.requests_to(kStatusPath).empty());

  ASSERT_TRUE(pause::run(t_.ctx(), pause::Args{"k", kWorker, false, false}));
  // out accumulates across runs: the earlier JSON stays, and the plain non-terminal run appends
  // just the key.
  EXPECT_EQ(t_.out(), "{\n  \"key\": \"k\",\n  \"paused\": true\n}\nk\n");
  EXPECT_EQ(t_.err(), "");
}

TEST_F(SyncControlTableTest, PauseAndResumeSuccessLines) {
  ASSERT_TRUE(pause::run(t_.ctx(), pause::Args{"k", kWorker, false, false}));
  ASSERT_TRUE(resume::run(t_.ctx(), resume::Args{"k", kWorker, false, false}));
  // Only the resume line is followed by a database line, built from the status lookup's collection
  // id.
  EXPECT_EQ(t_.err(), "✔ Paused sync 'k'\n✔ Resumed sync 'k'\ndatabase: " + link() + "\n");
  EXPECT_EQ(t_.out(), "");
  // at(1) is the second post to the switch, the resume, and it carries disabled false.
  EXPECT_EQ(server_.requests_to(kDisabledPath).at(1).body,
            std::string(R"({"workerId":")") + kWorker +
                R"(","capabilityKey":"k","capabilityType":"sync","disabled":false})");
}

TEST_F(SyncControlTest, ResumeJsonPutsTheLinkFirstAndNullWhenTheLookUpFails) {
  ASSERT_TRUE(resume::run(t_.ctx(), resume::Args{"k", kWorker, true, false}));
  // JSON members print in key order, so databaseLink comes before key and paused.
  EXPECT_EQ(t_.out(), "{\n  \"databaseLink\": \"" + link() + "\",\n  \"key\": \"k\",\n  \"paused\": false\n}\n");
  // Rerouting the status lookup to a 500 shows that a failed lookup does not fail resume; the link
  // becomes JSON null instead.
  server_.route("POST", kStatusPath, FakeResponse::json(500, "{}"));
  ASSERT_TRUE(resume::run(t_.ctx(), resume::Args{"k", kWorker, true, false}));
  // rfind finds the start of the second JSON object in the accumulated output.
  EXPECT_EQ(t_.out().substr(t_.out().rfind("{\n")),
            "{\n  \"databaseLink\": null,\n  \"key\": \"k\",\n  \"paused\": false\n}\n");
}

TEST_F(SyncControlTest, SwitchFailureEndsBeforeTheLookUp) {
  server_.route("POST", kDisabledPath, FakeResponse::json(500, R"({"message":"no"})"));
  Status status = resume::run(t_.ctx(), resume::Args{"k", kWorker, true, false});
  ASSERT_FALSE(status);
  // rfind with position 0 tests that the message starts with this prefix; details may follow it.
  EXPECT_EQ(status.error().message().rfind("Unable to update sync capability", 0), 0u) << status.error().message();
  // No status request shows that the link lookup runs only after the switch has succeeded.
  EXPECT_TRUE(server_.requests_to(kStatusPath).empty());
  EXPECT_EQ(t_.out(), "");
}

// Task k has a nested cursor, a failure 120 s before the clock's start (1 699 999 880 000 against
// 1 700 000 000 000) and 3 consecutive failures. Task k2 has a null state and was initialized 1 s
// before the start.
std::string state_body() {
  return R"({"tasks":[{"key":"k","state":{"page":2,"b":[1]},"initializedAt":1699999700000,"stats":)" +
         stats_json(R"(,"lastFailedAt":1699999880000,"lastFailureErrorMessage":"bad")", 3) +
         R"(},{"key":"k2","state":null,"initializedAt":1699999999000,"stats":)" + stats_json() + "}]}";
}

TEST_F(SyncControlTableTest, StateGetText) {
  server_.route("POST", kStateGetPath, FakeResponse::json(200, state_body()));
  ASSERT_TRUE(state::get::run(t_.ctx(), state::get::Args{kWorker, "k", false}));
  EXPECT_EQ(server_.requests_to(kStateGetPath).at(0).body, key_body("k"));
  // Text mode writes to stderr. The gap 1 700 000 000 000 − 1 699 999 700 000 = 300 000 ms prints
  // as "5m ago". The cursor is pretty-printed with sorted keys, one dimmed line each. The failure
  // lines appear only for k, and the missing failing-since time prints as unknown.
  EXPECT_EQ(t_.err(),
            "\x1b[1mDatabase:\x1b[0m \x1b[2m" + link() + "\x1b[0m\n"
            "\x1b[1mTask:\x1b[0m k  \x1b[2minitialized 5m ago\x1b[0m\n"
            "  \x1b[1mState (cursor)\x1b[0m\n"
            "    \x1b[2m{\x1b[0m\n"
            "    \x1b[2m  \"b\": [\x1b[0m\n"
            "    \x1b[2m    1\x1b[0m\n"
            "    \x1b[2m  ],\x1b[0m\n"
            "    \x1b[2m  \"page\": 2\x1b[0m\n"
            "    \x1b[2m}\x1b[0m\n"
            "  \x1b[1mStats\x1b[0m\n"
            "    Last failed:     2m ago\n"
            "    Failures:        3 consecutive (since unknown)\n"
            "    Last error:      \x1b[2mbad\x1b[0m\n"
            "    Cycle:           3 upserts, 1 deletes\n"
            "    Total:           7 upserts, 2 deletes\n"
            "    Pagination:      5 consecutive has-more, 4 consecutive empty\n"
            "\x1b[1mTask:\x1b[0m k2  \x1b[2minitialized 1s ago\x1b[0m\n"
            "  \x1b[1mState (cursor)\x1b[0m\n"
            "    \x1b[2mnull\x1b[0m\n"
            "  \x1b[1mStats\x1b[0m\n"
            "    Cycle:           3 upserts, 1 deletes\n"
            "    Total:           7 upserts, 2 deletes\n"
            "    Pagination:      5 consecutive has-more, 4 consecutive empty\n");
  EXPECT_EQ(t_.out(), "");
}

TEST_F(SyncControlTest, StateGetJsonAndEmptyTasks) {
  server_.route("POST", kStateGetPath, FakeResponse::json(200, state_body()));
  ASSERT_TRUE(state::get::run(t_.ctx(), state::get::Args{kWorker, "k", true}));
  const nlohmann::json value = nlohmann::json::parse(t_.out());
  EXPECT_EQ(value["databaseLink"], link());
  ASSERT_EQ(value["tasks"].size(), 2u);
  // The body gives k eight counters plus two failure members, ten in all, so the output adds six
  // members; failingSince is among them as null.
  EXPECT_EQ(value["tasks"][0]["stats"].size(), 16u);
  EXPECT_TRUE(value["tasks"][0]["stats"]["failingSince"].is_null());
  // databaseLink must open the output object; find on a 60-byte prefix returning 0 checks that
  // position.
  EXPECT_EQ(t_.out().substr(0, 60).find("{\n  \"databaseLink\": "), 0u);
  // initializedAt is printed with a ".0" fraction, and members are sorted by bytes at every level.
  // So state's b precedes page, and stats begins with consecutiveEmptyResponseCount.
  EXPECT_NE(t_.out().find("{\n      \"initializedAt\": 1699999700000.0,\n      \"key\": \"k\",\n      \"state\": {\n"
                          "        \"b\": [\n          1\n        ],\n        \"page\": 2\n      },\n"
                          "      \"stats\": {\n        \"consecutiveEmptyResponseCount\""),
            std::string::npos) << "members in byte order";

  // A status answer with no tasks gives the link lookup nothing to find, so databaseLink is null.
  server_.route("POST", kStateGetPath, FakeResponse::json(200, R"({"tasks":[]})"));
  server_.route("POST", kStatusPath, FakeResponse::json(200, status_body("")));
  // A fresh context gives empty out and err buffers and a non-terminal stdout for the empty-list
  // checks.
  TestContext json_ctx;
  json_ctx.env().set("BRIVEL_API_TOKEN", "tok");
  json_ctx.env().set("BRIVEL_WORKSPACE_ID", "ws-1");
  json_ctx.env().set("BRIVEL_BASE_URL", server_.base_url());
  ASSERT_TRUE(state::get::run(json_ctx.ctx(), state::get::Args{kWorker, "k", true}));
  EXPECT_EQ(json_ctx.out(), "{\n  \"databaseLink\": null,\n  \"tasks\": []\n}\n");
  ASSERT_TRUE(state::get::run(json_ctx.ctx(), state::get::Args{kWorker, "k", false}));
  // Without --json, an empty task list is a notice on stderr, not a failure.
  EXPECT_EQ(json_ctx.err(), "No sync tasks found for capability 'k'.\n");
}

TEST_F(SyncControlTableTest, StateReset) {
  server_.route("POST", kStateResetPath, FakeResponse::json(200, R"({"success":true})"));
  ASSERT_TRUE(state::reset::run(t_.ctx(), state::reset::Args{kWorker, "k"}));
  EXPECT_EQ(t_.err(), "✔ Reset state for capability 'k'\n");
  EXPECT_EQ(server_.requests_to(kStateResetPath).at(0).body, key_body("k"));

  struct Case {
    FakeResponse response;
    std::string message;
  };
  // A false success, a body that is not JSON and an object without success all fail with exit code
  // 5. The last two share the parse message.
  const Case failures[] = {
      {FakeResponse::json(200, R"({"success":false})"),
       "Failed to reset sync state: the platform reported no success."},
      {FakeResponse::text(200, "not json"), "Failed to parse sync state reset response"},
      {FakeResponse::json(200, "{}"), "Failed to parse sync state reset response"},
  };
  for (const Case& c : failures) {
    server_.route("POST", kStateResetPath, c.response);
    Status status = state::reset::run(t_.ctx(), state::reset::Args{kWorker, "k"});
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().message(), c.message);
    EXPECT_EQ(exit_code(status.error()), 5);
  }
  // Failed resets add nothing to stderr, so only the first success line remains.
  EXPECT_EQ(t_.err(), "✔ Reset state for capability 'k'\n");
}

// Trigger args for key k on the test worker; every other field keeps its default.
trigger::Args trigger_args(bool preview = false) {
  trigger::Args a;
  a.key = "k";
  a.worker_id = kWorker;
  a.preview = preview;
  return a;
}

// Local runner that fails the test if called, for runs that must go through the server.
const trigger::LocalRun kNoLocalRun = [](const std::string&, const nlohmann::json&,
                                         const std::optional<std::filesystem::path>&, bool) -> Status {
  ADD_FAILURE() << "local run";
  return {};
};

TEST_F(SyncControlTableTest, ForceRunOutputs) {
  server_.route("POST", kForceRunPath, FakeResponse::json(200, R"({"success":true})"));
  ASSERT_TRUE(trigger::run(t_.ctx(), trigger_args(), kNoLocalRun));
  EXPECT_EQ(server_.requests_to(kForceRunPath).at(0).body, key_body("k"));
  EXPECT_EQ(t_.err(), "✔ Triggered capability 'k'\ndatabase: " + link() + "\n");

  trigger::Args json = trigger_args();
  json.output.json = true;
  json.context = "not json either";  // ignored without a preview
  // A failing status lookup does not fail the trigger; JSON output shows the link as null.
  server_.route("POST", kStatusPath, FakeResponse::json(500, "{}"));
  ASSERT_TRUE(trigger::run(t_.ctx(), json, kNoLocalRun));
  EXPECT_EQ(t_.out(), "{\n  \"databaseLink\": null,\n  \"key\": \"k\",\n  \"triggered\": true\n}\n");
}

TEST_F(SyncControlTest, ForceRunFailures) {
  struct Case {
    FakeResponse response;
    std::string message;
  };
  const Case cases[] = {
      {FakeResponse::json(200, R"({"success":false})"), "Failed to trigger sync: the platform reported no success."},
      {FakeResponse::json(200, R"({})"), "Failed to parse trigger sync response"},
  };
  for (const Case& c : cases) {
    server_.route("POST", kForceRunPath, c.response);
    Status status = trigger::run(t_.ctx(), trigger_args(), kNoLocalRun);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().message(), c.message);
    EXPECT_EQ(exit_code(status.error()), 5);
  }
  // Each failure ends the command before the link lookup, so the status path is never hit and
  // stdout stays empty.
  EXPECT_TRUE(server_.requests_to(kStatusPath).empty());
  EXPECT_EQ(t_.out(), "");
}

// Preview answer whose nextContext keys are unsorted, with one object whose properties are null
// and no collectionId member.
const std::string kPreview =
    R"({"result":{"done":false,"nextContext":{"c":2,"a":[1, 2]},"objects":[{"key":"o1","properties":{"x":1}},)"
    R"({"key":"o2","properties":null}]}})";

TEST_F(SyncControlTest, PreviewBodiesAndPlainAndJson) {
  server_.route("POST", kRunPath, FakeResponse::json(200, kPreview));
  trigger::Args a = trigger_args(true);
  ASSERT_TRUE(trigger::run(t_.ctx(), a, kNoLocalRun));
  // The spaces around the context are accepted, and the context is sent in compact form.
  a.context = R"( {"b":1} )";
  a.output.json = true;
  ASSERT_TRUE(trigger::run(t_.ctx(), a, kNoLocalRun));
  // A literal null context is sent exactly as an omitted one.
  a.context = "null";
  a.output.json = false;
  ASSERT_TRUE(trigger::run(t_.ctx(), a, kNoLocalRun));

  const auto sent = server_.requests_to(kRunPath);
  ASSERT_EQ(sent.size(), 3u);
  const std::string head = std::string(R"({"workerId":")") + kWorker + R"(","capabilityKey":"k","context":)";
  // With no context, the body carries context null, and stream is false.
  EXPECT_EQ(sent[0].body, head + R"(null,"stream":false})");
  EXPECT_EQ(sent[1].body, head + R"({"b":1},"stream":false})");
  EXPECT_EQ(sent[2].body, sent[0].body);

  // Plain output is one compact line: nextContext keys come out sorted, top-level members keep the
  // answer's order, and collectionId null is appended last.
  const std::string compact =
      R"({"done":false,"nextContext":{"a":[1,2],"c":2},"objects":[{"key":"o1","properties":{"x":1}},)"
      R"({"key":"o2","properties":null}],"collectionId":null})";
  const std::string pretty =
      "{\n  \"done\": false,\n  \"nextContext\": {\n    \"a\": [\n      1,\n      2\n    ],\n    \"c\": 2\n  },\n"
      "  \"objects\": [\n    {\n      \"key\": \"o1\",\n      \"properties\": {\n        \"x\": 1\n      }\n    },\n"
      "    {\n      \"key\": \"o2\",\n      \"properties\": null\n    }\n  ],\n  \"collectionId\": null\n}\n";
  // The three runs print compact, then pretty for --json, then compact again, each ending in a
  // newline, with nothing on stderr.
  EXPECT_EQ(t_.out(), compact + "\n" + pretty + compact + "\n");
  EXPECT_EQ(t_.err(), "");
}

TEST_F(SyncControlTest, BadContextFailsBeforeAnyRequest) {
  trigger::Args a = trigger_args(true);
  // Plain text, trailing text after valid JSON, an empty string and a truncated object each fail
  // with exit code 1.
  for (const char* text : {"x", "{\"a\":1} x", "", "{"}) {
    a.context = text;
    Status status = trigger::run(t_.ctx(), a, kNoLocalRun);
    ASSERT_FALSE(status) << text;
    EXPECT_EQ(status.error().message(), "Invalid JSON in --context");
    EXPECT_EQ(exit_code(status.error()), 1);
  }
  // request_count spans every path, so the context check runs before any request at all.
  EXPECT_EQ(server_.request_count(), 0u);
}

TEST_F(SyncControlTest, LocalRunChecksOnlyTheContextAndNeedsNoWorker) {
  TestContext bare;  // no token, no workspace, no project file
  trigger::Args a;
  a.key = "k";
  a.preview = true;
  a.local = true;
  a.context = "x";
  a.no_dotenv = true;
  // Local mode parses the context first and reports it, even though this context has no
  // credentials.
  Status status = trigger::run(bare.ctx(), a, kNoLocalRun);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().message(), "Invalid JSON in --context");

  a.context = R"({"a":1})";
  a.output.json = true;
  nlohmann::json seen;
  bool no_dotenv = false;
  // Records what the command hands the local runner: the key, the parsed context, no dotenv path,
  // and the skip flag taken from no_dotenv.
  const trigger::LocalRun record = [&](const std::string& key, const nlohmann::json& input,
                                       const std::optional<std::filesystem::path>& dotenv, bool skip) -> Status {
    EXPECT_EQ(key, "k");
    EXPECT_EQ(dotenv, std::nullopt);
    seen = input;
    no_dotenv = skip;
    return {};
  };
  ASSERT_TRUE(trigger::run(bare.ctx(), a, record));
  EXPECT_EQ(seen, nlohmann::json::parse(R"({"a":1})"));
  EXPECT_TRUE(no_dotenv);
  EXPECT_EQ(server_.request_count(), 0u);
}

TEST_F(SyncControlTest, HiddenSpellingsMapOntoTrigger) {
  // A dry run maps to a preview trigger that keeps its context. A force run maps to a plain
  // trigger with no context.
  EXPECT_EQ(trigger::from_dry_run(DryRunArgs{"k", kWorker, "{}"}),
            (trigger::Args{"k", kWorker, true, "{}", false, std::nullopt, false, false, false}));
  EXPECT_EQ(trigger::from_force_run(ForceRunArgs{kWorker, "k"}),
            (trigger::Args{"k", kWorker, false, std::nullopt, false, std::nullopt, false, false, false}));

  server_.route("POST", kForceRunPath, FakeResponse::json(200, R"({"success":true})"));
  // run on ForceRunArgs acts as a trigger: it posts a force run and, on a non-terminal without
  // --json, prints the bare key.
  ASSERT_TRUE(run(t_.ctx(), ForceRunArgs{kWorker, "k"}));
  EXPECT_EQ(t_.out(), "k\n");
}

}  // namespace
}  // namespace brv::commands::workers::sync
