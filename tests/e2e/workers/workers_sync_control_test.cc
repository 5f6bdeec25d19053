// The sync control subcommands as a real program: pause, resume, trigger
// with its preview (through a fake pager) and the local run's context check.
#include <gtest/gtest.h>

#include "e2e/workers/workers_e2e.h"
#include "support/fake_programs.h"
#include "unit/commands/workers/sync/sync_fixtures.h"

namespace brv::testing::workers_sync_control_test {
namespace {

constexpr const char* kStatusPath = "/api/v3/workersGetSyncStatus";
constexpr const char* kDisabledPath = "/api/v3/workersUpdateCapabilityDisabled";
constexpr const char* kForceRunPath = "/api/v3/workersSyncForceRun";
constexpr const char* kRunPath = "/api/v3/workersRunCapability";

// The constructor routes the disabled and status paths for every test, so pause, resume and
// trigger run without further setup. Each test routes only what it changes.
class WorkersSyncControlE2eTest : public WorkersE2eTest {
protected:
  WorkersSyncControlE2eTest() {
    server_.route("POST", kDisabledPath, FakeResponse::json(200, R"({"capability":{"_tag":"sync","key":"k","disabled":true}})"));
    server_.route("POST", kStatusPath,
                  FakeResponse::json(200, sync_fixtures::status_body(sync_fixtures::sync_task_json())));
  }
  // Wraps the arguments as workers sync <args> --worker-id kWorkerId; for example {"pause","k"}
  // becomes {"workers","sync","pause","k","--worker-id",kWorkerId}. Taking args by value lets both
  // inserts work on the copy that is returned.
  static std::vector<std::string> sync(std::vector<std::string> args) {
    args.insert(args.begin(), {"workers", "sync"});
    args.insert(args.end(), {"--worker-id", kWorkerId});
    return args;
  }
};

TEST_F(WorkersSyncControlE2eTest, PauseAndResume) {
  auto json = run(sync({"pause", "k", "--json"}));
  ASSERT_EQ(json.exit_code, 0) << json.err;
  EXPECT_EQ(json.out, "{\n  \"key\": \"k\",\n  \"paused\": true\n}\n");
  // Pause sends disabled:true with capabilityType sync for the key. at(0) throws if nothing was
  // sent, which fails the test instead of reading past the end.
  EXPECT_EQ(server_.requests_to(kDisabledPath).at(0).body,
            std::string(R"({"workerId":")") + kWorkerId +
                R"(","capabilityKey":"k","capabilityType":"sync","disabled":true})");

  // Plain pause prints only the key and writes nothing to standard error.
  auto plain = run(sync({"pause", "k"}));
  EXPECT_EQ(plain.out, "k\n");
  EXPECT_EQ(plain.err, "");

  auto resumed = sandbox_.start_pty(sync({"resume", "k"}), options_);
  ASSERT_TRUE(resumed);
  EXPECT_EQ(resumed->wait_exit(), 0);
  // On a terminal, resume confirms by name and shows the database link.
  EXPECT_NE(resumed->output().find("Resumed sync 'k'"), std::string::npos) << resumed->output();
  EXPECT_NE(resumed->output().find("database: "), std::string::npos);
  EXPECT_NE(resumed->output().find("/ds/col-1"), std::string::npos);
}

TEST_F(WorkersSyncControlE2eTest, PreviewPagesTheObjectsAndHintsTheNextContext) {
  // The answer has done:false and a nextContext, so the preview must report "done: no" and suggest
  // that context for the next page.
  server_.route("POST", kRunPath,
                FakeResponse::json(200, R"({"result":{"done":false,"nextContext":{"c":2},"objects":[)"
                                        R"({"key":"o1","properties":{"x":1}},{"key":"o2","properties":[]}]}})"));
  FakePrograms programs;
  // fakepager lives in a directory prepended to PATH and is chosen through PAGER, so what the
  // command pipes to the pager is recorded as stdin_text.
  programs.add("fakepager");
  BrvRunOptions options = options_;
  options.path_prepend = {programs.bin_dir()};
  options.env.push_back({"PAGER", "fakepager"});
  auto pty = sandbox_.start_pty(sync({"trigger", "k", "--preview", "--context", R"({"b":1})"}), options);
  ASSERT_TRUE(pty);
  EXPECT_EQ(pty->wait_exit(), 0) << pty->output();
  EXPECT_NE(pty->output().find("Preview for 'k': 2 object(s) fetched, done: no"), std::string::npos)
      << pty->output();
  EXPECT_NE(pty->output().find(" pass --context '{\"c\":2}' to fetch the next page"), std::string::npos);
  const auto calls = programs.calls("fakepager");
  ASSERT_EQ(calls.size(), 1u);
  // Each object is pretty-printed on its own, with a blank line between objects; an empty
  // properties array stays an array.
  EXPECT_EQ(calls[0].stdin_text, "{\n  \"key\": \"o1\",\n  \"properties\": {\n    \"x\": 1\n  }\n}\n\n"
                                 "{\n  \"key\": \"o2\",\n  \"properties\": []\n}\n");
  EXPECT_EQ(server_.requests_to(kRunPath).at(0).body,
            std::string(R"({"workerId":")") + kWorkerId + R"(","capabilityKey":"k","context":{"b":1},"stream":false})");

  auto dry = run(sync({"dry-run", "k"}));
  ASSERT_EQ(dry.exit_code, 0) << dry.err;
  // dry-run prints the result as compact JSON with collectionId added as null. With no --context
  // it sends context:null (second request, at(1)).
  EXPECT_EQ(dry.out, R"({"done":false,"nextContext":{"c":2},"objects":[{"key":"o1","properties":{"x":1}},)"
                     R"({"key":"o2","properties":[]}],"collectionId":null})" "\n");
  EXPECT_EQ(server_.requests_to(kRunPath).at(1).body,
            std::string(R"({"workerId":")") + kWorkerId + R"(","capabilityKey":"k","context":null,"stream":false})");
}

TEST_F(WorkersSyncControlE2eTest, ForceRunAndItsFailure) {
  server_.route("POST", kForceRunPath, FakeResponse::json(200, R"({"success":true})"));
  auto json = run(sync({"trigger", "k", "--json"}));
  ASSERT_EQ(json.exit_code, 0) << json.err;
  // databaseLink is the server's base URL plus /ds/col-1. The keys appear in alphabetical order.
  EXPECT_EQ(json.out, "{\n  \"databaseLink\": \"" + server_.base_url() +
                          "/ds/col-1\",\n  \"key\": \"k\",\n  \"triggered\": true\n}\n");
  auto hidden = run(sync({"force-run", "k"}));
  EXPECT_EQ(hidden.out, "k\n");
  // force-run acts like trigger: its plain output is the key, and its request is the second one on
  // this path, so at(1) is checked.
  EXPECT_EQ(server_.requests_to(kForceRunPath).at(1).body,
            std::string(R"({"workerId":")") + kWorkerId + R"(","capabilityKey":"k"})");

  // success:false alone, even with HTTP 200, makes the command fail with exit 5 and nothing on
  // standard output.
  server_.route("POST", kForceRunPath, FakeResponse::json(200, R"({"success":false})"));
  auto failed = run(sync({"trigger", "k"}));
  EXPECT_EQ(failed.exit_code, 5);
  EXPECT_EQ(failed.out, "");
  EXPECT_NE(failed.err.find("Failed to trigger sync: the platform reported no success."), std::string::npos)
      << failed.err;
}

TEST_F(WorkersSyncControlE2eTest, LocalRunRefusesABadContextOutsideAProject) {
  // A context that is not JSON fails with exit code 1 even without an API token, and no request is
  // sent.
  auto out = run({"workers", "sync", "trigger", "k", "--preview", "--local", "--context", "x"},
                 without("BRIVEL_API_TOKEN"));
  EXPECT_EQ(out.exit_code, 1);
  EXPECT_EQ(out.err.rfind("error: Invalid JSON in --context", 0), 0u) << out.err;
  EXPECT_EQ(out.out, "");
  EXPECT_EQ(server_.request_count(), 0u);
}

TEST_F(WorkersSyncControlE2eTest, LocalRunRunsTheProjectsTsxWithTheContext) {
  // Builds a fake project: src/index.ts plus a tsx script that saves its second argument to a file
  // under the sandbox root and prints one JSON line.
  const std::filesystem::path bin = sandbox_.work() / "node_modules" / ".bin";
  std::filesystem::create_directories(bin);
  write_file(sandbox_.work() / "src" / "index.ts", "export default {}\n");
  write_file(bin / "tsx", "#!/bin/sh\nprintf '%s' \"$2\" > '" + (sandbox_.root() / "script").string() +
                              "'\necho '{\"ran\": true}'\n");
  // owner_all makes the script executable; without it the local run could not start tsx.
  std::filesystem::permissions(bin / "tsx", std::filesystem::perms::owner_all);

  // The spaces around the context do not reach the script, which gets {"a":1} inside a .run call
  // for the key. The script's standard output is passed through unchanged, and the service is
  // never contacted.
  auto out = run({"workers", "sync", "trigger", "k", "--preview", "--local", "--no-dotenv", "--json", "--context",
                  R"( {"a":1} )"},
                 without("BRIVEL_API_TOKEN"));
  ASSERT_EQ(out.exit_code, 0) << out.err;
  EXPECT_EQ(out.out, "{\"ran\": true}\n");
  EXPECT_NE(read_file(sandbox_.root() / "script").find(R"(.run("k", {"a":1}, )"), std::string::npos)
      << read_file(sandbox_.root() / "script");
  EXPECT_EQ(server_.request_count(), 0u);
}

}  // namespace
}  // namespace brv::testing::workers_sync_control_test
