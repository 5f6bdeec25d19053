// `brv brivel-as-code apply` through the built program: intents files and
// projects built by a real (or fake) npm, submitted to the fake platform,
// polled to their end, and the state file written only after success.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/brv_runner.h"
#include "support/fake_brivel.h"
#include "support/fake_programs.h"
#include "support/temp_dir.h"

namespace brv::testing {
namespace {

namespace fs = std::filesystem;

// A single space intent whose resource id `root` the program pre-seeds as the workspace itself.
constexpr char kSpaceIntents[] = R"([{"type":"space","resourceId":"root","name":"Main"}])";
// The final task answer reports one page created, with its pointer under `page1`. The state file
// and the `--json` result are both built from it.
constexpr char kSucceeded[] = R"({"status":"succeeded","result":{"object":"infra_as_code_result",
  "resourceIdToResourcePointers":{"page1":{"id":"p1","spaceId":"ws1","type":"page"}},
  "createdRecordCounts":{"page":1}}})";

std::string read_whole(const fs::path& path) {
  // If the file cannot be opened, nothing is read and the result is an empty string.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class AsCodeApplyTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The task id `t1` returned by the submit is the one the program polls at
    // `/v1/async_tasks/t1`.
    server_.route("POST", "/v1/infra_as_code", FakeResponse::json(200, R"({"id":"t1"})"));
    // The three answers are served one per poll: queued, then running, then succeeded. A wait of
    // zero seconds keeps the run fast.
    server_.route("GET", "/v1/async_tasks/t1",
                  std::vector<FakeResponse>{FakeResponse::json(200, R"({"status":"queued","poll_after_seconds":0})"),
                                            FakeResponse::json(200, R"({"status":"running","poll_after_seconds":0})"),
                                            FakeResponse::json(200, kSucceeded)});
    // Tests pass the relative name `intents.json`, so runs resolve it against the sandbox work
    // directory.
    write_file(sandbox_.work() / "intents.json", kSpaceIntents);
  }

  // A fixed BRIVEL_API_VERSION means no spec is downloaded. The workspace `ws1` becomes the root
  // space id in `existingResources` and a segment of the default state path. `extra` is appended
  // last.
  BrvRunOptions options(EnvOverrides extra = {}) const {
    BrvRunOptions run;
    run.env = {{"BRIVEL_API_TOKEN", "tok_e2e"},
               {"BRIVEL_API_VERSION", "2026-03-11"},
               {"BRIVEL_API_BASE_URL", server_.base_url()},
               {"BRIVEL_WORKSPACE_ID", "ws1"}};
    run.env.insert(run.env.end(), extra.begin(), extra.end());
    return run;
  }

  // The default state lives under the Brivel home, in `brivel-as-code/prod`, then the workspace
  // id, then `default.json`.
  fs::path default_state() const { return sandbox_.brivel_home() / "brivel-as-code" / "prod" / "ws1" / "default.json"; }

  // Returns the parsed body of the index-th submit. If there are too few submits, it records a
  // test failure and returns null instead of reading past the end.
  nlohmann::json submitted(std::size_t index = 0) const {
    auto submits = server_.requests_to("/v1/infra_as_code");
    EXPECT_GT(submits.size(), index);
    return submits.size() > index ? nlohmann::json::parse(submits[index].body) : nlohmann::json();
  }

  BrvSandbox sandbox_;
  FakeBrivel server_;
};

TEST_F(AsCodeApplyTest, AnIntentsFileIsSubmittedPolledAndRecorded) {
  ProcessResult result = sandbox_.run({"brivel-as-code", "apply", "intents.json"}, options());
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("Reading intents from intents.json...\n"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("Submitted task t1. Waiting for completion...\n"), std::string::npos) << result.err;
  const std::string success_end = "Created: 1 page. State 'default' written to " + default_state().string() + "\n";
  EXPECT_NE(result.err.find("Applied to workspace ws1. " + success_end), std::string::npos) << result.err;

  auto submits = server_.requests_to("/v1/infra_as_code");
  ASSERT_EQ(submits.size(), 1u);
  // The body has sorted keys. `existingResources` holds only the pre-seeded `root`, whose id and
  // spaceId are both the workspace id.
  EXPECT_EQ(submits[0].body,
            R"({"existingResources":{"root":{"id":"ws1","spaceId":"ws1","type":"space"}},)"
            R"("intents":[{"name":"Main","resourceId":"root","type":"space"}]})");
  EXPECT_EQ(submits[0].header("brivel-beta"), "brivel-as-code-2026-07-31");
  auto polls = server_.requests_to("/v1/async_tasks/t1");
  // Three polls, one for each scripted answer up to `succeeded`.
  ASSERT_EQ(polls.size(), 3u);
  EXPECT_EQ(polls[0].header("brivel-beta"), "brivel-as-code-2026-07-31");
  EXPECT_EQ(polls[0].method, "GET");

  // The stored pointers are the pre-seeded `root` merged with the task's `page1`.
  nlohmann::json state = nlohmann::json::parse(read_whole(default_state()));
  EXPECT_EQ(state["resourceIdToResourcePointers"],
            nlohmann::json::parse(R"({"page1":{"id":"p1","spaceId":"ws1","type":"page"},
                                      "root":{"id":"ws1","spaceId":"ws1","type":"space"}})"));
  EXPECT_EQ(state["meta"]["workspaceId"], "ws1");
  EXPECT_EQ(state["meta"]["createdRecordCounts"], nlohmann::json::parse(R"({"page":1})"));
  // `lastScript` records the canonical absolute path of the input, not the relative name that was
  // typed.
  EXPECT_EQ(state["meta"]["lastScript"], fs::canonical(sandbox_.work() / "intents.json").string());

  // Again: the stored pointers go along, and --json prints the run result only.
  server_.clear_log();
  ProcessResult again = sandbox_.run({"brivel-as-code", "apply", "intents.json", "--json"}, options());
  ASSERT_EQ(again.exit_code, 0) << again.err;
  // The second submit sends every pointer from the state file, `page1` included, as existing
  // resources.
  EXPECT_EQ(submitted()["existingResources"],
            nlohmann::json::parse(R"({"page1":{"id":"p1","spaceId":"ws1","type":"page"},
                                      "root":{"id":"ws1","spaceId":"ws1","type":"space"}})"));
  // With `--json`, stdout holds only the run result, `stateFile` included. Progress messages still
  // go to stderr, as the next two checks show.
  nlohmann::json run_result = nlohmann::json::parse(again.out);
  EXPECT_EQ(run_result, nlohmann::json::parse(R"({"createdRecordCounts":{"page":1},
      "resourceIdToResourcePointers":{"page1":{"id":"p1","spaceId":"ws1","type":"page"},
                                      "root":{"id":"ws1","spaceId":"ws1","type":"space"}},
      "stateFile":")" + default_state().string() + "\"}"));
  EXPECT_NE(again.err.find("Submitted task t1."), std::string::npos) << again.err;
  EXPECT_NE(again.err.find("State 'default' written to"), std::string::npos) << again.err;
}

TEST_F(AsCodeApplyTest, TaskOutcomesThatEndTheRunLeaveTheStateUntouched) {
  struct Case {
    const char* what;
    std::string answer;
    std::string message;
    std::size_t polls;
  };
  // Each answer is served on every poll. "never finishes" therefore runs until the program's cap,
  // and the test expects exactly 600 requests.
  const Case cases[] = {
      {"never finishes", R"({"status":"running","poll_after_seconds":0})",
       "error: Brivel-as-Code task t1 did not finish after 600 polls\n"
       "  hint: Re-run the command later, or check the task with `brv api v1/async_tasks/t1`.\n",
       600},
      {"failed", R"({"status":"failed","error":{"code":"c","message":"m"}})",
       "error: Brivel-as-Code task t1 failed: c: m\n", 1},
      {"unknown status", R"({"status":"Queued"})", "error: Brivel-as-Code task t1 returned unknown status: Queued\n",
       1},
      {"wait beyond any duration", R"({"status":"running","poll_after_seconds":1e300})",
       "error: Brivel-as-Code task t1 asked for a poll wait too long to wait for: 1e+300 seconds\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server_.route("GET", "/v1/async_tasks/t1", FakeResponse::json(200, c.answer));
    server_.clear_log();
    ProcessResult result = sandbox_.run({"brivel-as-code", "apply", "intents.json"}, options());
    EXPECT_EQ(result.exit_code, 5);
    // Cutting stderr at the first `error:` skips the progress lines printed before it.
    EXPECT_EQ(result.err.substr(result.err.find("error:")), c.message);
    EXPECT_EQ(server_.requests_to("/v1/async_tasks/t1").size(), c.polls);
    // No case writes the state, so each case also starts without one.
    EXPECT_FALSE(fs::exists(default_state()));
  }
}

TEST_F(AsCodeApplyTest, TheTaskIdIsOnePathSegment) {
  // The id holds `/` and `?` to check that it is encoded as one path segment, not a path or a
  // query.
  server_.route("POST", "/v1/infra_as_code", FakeResponse::json(200, R"({"id":"a/b?c"})"));
  // The encoded poll path matches no route, so the fallback answers it with success.
  server_.set_fallback(FakeResponse::json(200, kSucceeded));
  ProcessResult result = sandbox_.run({"brivel-as-code", "apply", "intents.json"}, options());
  ASSERT_EQ(result.exit_code, 0) << result.err;
  auto all = server_.requests();
  // Exactly two requests: the submit and one poll that succeeded at once.
  ASSERT_EQ(all.size(), 2u);
  // `/` becomes `%2F` and `?` becomes `%3F`.
  EXPECT_EQ(all[1].target, "/v1/async_tasks/a%2Fb%3Fc");
}

// This test runs a real npm and Node. An empty `node_modules` passes the installed-dependencies
// check, and `package-lock.json` selects npm.
TEST_F(AsCodeApplyTest, AProjectIsBuiltByNpmAndItsIntentsApplied) {
  const fs::path project = sandbox_.work() / "proj";
  fs::create_directories(project / "node_modules");
  write_file(project / "package.json", R"({"name":"p","version":"1.0.0","scripts":{"build":"node build.js"}})");
  write_file(project / "package-lock.json", R"({"name":"p","lockfileVersion":3,"packages":{}})");
  // The build writes `dist/intents.json` with the intents array wrapped in an object under
  // `intents`.
  write_file(project / "build.js",
             "const fs = require('fs');\n"
             "fs.mkdirSync('dist', {recursive: true});\n"
             "fs.writeFileSync('dist/intents.json', JSON.stringify({intents: " + std::string(kSpaceIntents) +
                 "}));\n");
  // The npm cache is kept in the sandbox and the update notifier is turned off.
  ProcessResult result = sandbox_.run({"brivel-as-code", "apply", "proj"},
                                      options({{"npm_config_cache", (sandbox_.root() / "npm-cache").string()},
                                               {"npm_config_update_notifier", "false"}}));
  ASSERT_EQ(result.exit_code, 0) << result.err;
  // A project is built, not read as a file, so the "Reading intents" line is absent.
  EXPECT_EQ(result.err.find("Reading intents"), std::string::npos) << result.err;
  // The submit carries the unwrapped array, equal to the original intents.
  EXPECT_EQ(submitted()["intents"], nlohmann::json::parse(kSpaceIntents));
  EXPECT_TRUE(fs::exists(default_state()));
}

TEST_F(AsCodeApplyTest, ProjectChecksAndBuildFailuresStopBeforeAnyRequest) {
  FakePrograms programs;
  std::string noisy;
  for (int i = 1; i <= 100; ++i) noisy += "line " + std::to_string(i) + "\n";
  // The fake npm fails with 100 lines on stderr and one line on stdout. It is placed first on PATH
  // below.
  programs.add("npm", FakeBehavior().exits(1).prints("out\n").prints_err(noisy).ignores_stdin());

  const fs::path project = sandbox_.work() / "proj";
  fs::create_directories(project);
  write_file(project / "package.json", R"({"name":"p","scripts":{"build":"x"}})");
  write_file(project / "package-lock.json", "{}");
  BrvRunOptions run = options();
  run.path_prepend = {programs.bin_dir()};

  // Without `node_modules`, the run stops with exit 1 before npm is called.
  ProcessResult no_modules = sandbox_.run({"brivel-as-code", "apply", "proj"}, run);
  EXPECT_EQ(no_modules.exit_code, 1);
  EXPECT_EQ(no_modules.err, "error: Project dependencies are not installed.\n  hint: Run `npm install` in proj first.\n");

  fs::create_directories(project / "node_modules");
  ProcessResult failed = sandbox_.run({"brivel-as-code", "apply", "proj"}, run);
  EXPECT_EQ(failed.exit_code, 1);
  std::string expected = "error: npm run build failed:\n";
  // Only the last 30 stderr lines (71 to 100) follow the header, and npm's stdout is not in this
  // prefix.
  for (int i = 71; i <= 100; ++i) expected += "line " + std::to_string(i) + (i < 100 ? "\n" : "");
  EXPECT_EQ(failed.err.substr(0, expected.size()), expected) << failed.err;
  auto calls = programs.calls("npm");
  // Only the second run reached npm, and it ran `npm run build`.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].argv, (std::vector<std::string>{"run", "build"}));

  fs::remove(project / "package-lock.json");
  // With `package-lock.json` gone and `yarn.lock` present, the lockfile is refused before any
  // build.
  write_file(project / "yarn.lock", "");
  ProcessResult yarn = sandbox_.run({"brivel-as-code", "apply", "proj"}, run);
  EXPECT_EQ(yarn.exit_code, 1);
  EXPECT_NE(yarn.err.find("error: Unsupported package-manager lockfile 'yarn.lock'."), std::string::npos) << yarn.err;
  // None of the three runs contacted the server.
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(AsCodeApplyTest, StateChoicesAndTheirRefusals) {
  ProcessResult both = sandbox_.run({"brivel-as-code", "apply", "intents.json", "--state", "s.json", "--name", "x"},
                                    options());
  // `--state` and `--name` together are a usage error, exit code 2.
  EXPECT_EQ(both.exit_code, 2) << both.err;

  // A state of another workspace stops the run before anything is built or sent.
  write_file(sandbox_.work() / "other.json",
             R"({"resourceIdToResourcePointers":{},"meta":{"workspaceId":"ws2","lastAppliedAtMs":1,
                 "createdRecordCounts":{}}})");
  // The state names workspace `ws2` while the run targets `ws1`, so the run stops before reading
  // intents or making any request.
  ProcessResult other = sandbox_.run({"brivel-as-code", "apply", "intents.json", "--state", "other.json"}, options());
  EXPECT_NE(other.exit_code, 0);
  EXPECT_EQ(other.err.find("Reading intents"), std::string::npos) << other.err;
  EXPECT_TRUE(server_.requests().empty());

  // A state that cannot be written (no file can be made in /proc, not even
  // by root): the run result first, then the error.
  const std::string blocked = "/proc/self/brv-state.json";
  ProcessResult unwritable = sandbox_.run({"brivel-as-code", "apply", "intents.json", "--state", blocked}, options());
  // Exit 1 while stdout still holds the run result, which names the state path that could not be
  // written.
  EXPECT_EQ(unwritable.exit_code, 1) << unwritable.err;
  ASSERT_FALSE(unwritable.out.empty()) << unwritable.err;
  nlohmann::json run_result = nlohmann::json::parse(unwritable.out);
  EXPECT_EQ(run_result["stateFile"], blocked);
  EXPECT_EQ(run_result["createdRecordCounts"], nlohmann::json::parse(R"({"page":1})"));
  EXPECT_NE(unwritable.err.find("error: Failed to write state file " + blocked), std::string::npos)
      << unwritable.err;
  // The success line is not printed when the state write fails.
  EXPECT_EQ(unwritable.err.find("Applied to workspace"), std::string::npos) << unwritable.err;

  // --state with a new file: the path as typed is label and place.
  ProcessResult fresh = sandbox_.run({"brivel-as-code", "apply", "intents.json", "--state", "s.json"}, options());
  ASSERT_EQ(fresh.exit_code, 0) << fresh.err;
  EXPECT_NE(fresh.err.find("State 's.json' written to s.json\n"), std::string::npos) << fresh.err;
  EXPECT_TRUE(fs::exists(sandbox_.work() / "s.json"));
}

}  // namespace
}  // namespace brv::testing
