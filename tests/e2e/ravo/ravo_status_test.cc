// `brv ravo status` through the built program against a fake internal API.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/brv_runner.h"
#include "support/fake_brivel.h"

namespace brv::testing {
namespace {

// Each test gets its own fake server and sandbox. The constructor routes a ready answer, and tests
// then call answer() again to have the same route give a different body or status.
class RavoStatusE2eTest : public ::testing::Test {
protected:
  RavoStatusE2eTest() { answer(R"({"status":"ready"})"); }

  // Every call routes the one POST endpoint. The tests rely on a later call for the same method
  // and path taking the place of the earlier answer.
  void answer(const std::string& body, int status = 200) {
    server_.route("POST", "/api/v3/ravoCli", FakeResponse::json(status, body));
  }

  // with_token=false leaves out the token so that a test can check the program refuses before
  // sending. The experiment variable must stay the first entry: WithoutTheExperimentRavoIsUnknown
  // removes it by position.
  BrvRunOptions options(bool with_token = true) const {
    BrvRunOptions o;
    o.env = {{"BRIVEL_CLI_EXPERIMENTS", "ravo"},
             {"BRIVEL_BASE_URL", server_.base_url()},
             {"BRIVEL_WORKSPACE_ID", "3f2a6c1e-8b4d-4e0f-9a7b-1c2d3e4f5a6b"}};
    if (with_token) o.env.push_back({"BRIVEL_API_TOKEN", "tok_ravo"});
    return o;
  }

  // Any extra flags follow "ravo status" in argv, for example {"--json"} gives "ravo status
  // --json".
  ProcessResult status(std::vector<std::string> args = {}, bool with_token = true) {
    std::vector<std::string> argv{"ravo", "status"};
    argv.insert(argv.end(), args.begin(), args.end());
    return sandbox_.run(argv, options(with_token));
  }

  BrvSandbox sandbox_;
  FakeBrivel server_;
};

// A piped run prints only the status word and sends exactly one request: a POST of the getStatus
// operation, carrying the token from options() as a bearer token and a JSON content type.
TEST_F(RavoStatusE2eTest, PipedPrintsTheBareStatusAfterOneRequest) {
  ProcessResult run = status();
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "ready\n");
  EXPECT_EQ(run.err, "");

  auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/api/v3/ravoCli");
  EXPECT_EQ(requests[0].body, R"({"operation":{"type":"getStatus"}})");
  EXPECT_EQ(requests[0].header("authorization"), "Bearer tok_ravo");
  EXPECT_EQ(requests[0].header("content-type"), "application/json");
}

// On a pseudo-terminal the output becomes a labelled table line, and the terminal turns the
// newline into "\r\n". The wait allows 30 seconds for a slow machine.
TEST_F(RavoStatusE2eTest, OnATerminalATableLine) {
  auto pty = sandbox_.start_pty({"ravo", "status"}, options());
  ASSERT_NE(pty, nullptr);
  EXPECT_EQ(pty->wait_exit(std::chrono::seconds(30)), 0) << pty->output();
  EXPECT_EQ(pty->output(), "Status  ready\r\n");
}

// Both forms keep only the status: the extra field in the answer is dropped from the JSON. Passing
// --json and --plain together is a usage error (exit 2) that sends nothing, so the count of 2
// comes from the first two runs alone.
TEST_F(RavoStatusE2eTest, JsonAndPlainForms) {
  answer(R"({"status":"failed","extra":[1,2]})");
  ProcessResult json = status({"--json"});
  EXPECT_EQ(json.exit_code, 0) << json.err;
  EXPECT_EQ(json.out, "{\n  \"status\": \"failed\"\n}\n");

  ProcessResult plain = status({"--plain"});
  EXPECT_EQ(plain.exit_code, 0) << plain.err;
  EXPECT_EQ(plain.out, "failed\n");

  ProcessResult both = status({"--json", "--plain"});
  EXPECT_EQ(both.exit_code, 2);
  EXPECT_EQ(both.out, "");
  EXPECT_EQ(server_.request_count(), 2u);
}

// --check still prints the status in the chosen form first, then exits 1 with the error on stderr
// unless the status is ready; for ready it exits 0.
TEST_F(RavoStatusE2eTest, CheckFailsUnlessReadyAfterPrinting) {
  answer(R"({"status":"provisioning"})");
  ProcessResult run = status({"--check"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "provisioning\n");
  EXPECT_EQ(run.err, "error: Ravo is not ready (status: provisioning).\n");

  answer(R"({"status":"not_provisioned"})");
  ProcessResult json = status({"--check", "--json"});
  EXPECT_EQ(json.exit_code, 1);
  EXPECT_EQ(json.out, "{\n  \"status\": \"not_provisioned\"\n}\n");
  EXPECT_EQ(json.err, "error: Ravo is not ready (status: not_provisioned).\n");

  answer(R"({"status":"ready"})");
  ProcessResult ready = status({"--check"});
  EXPECT_EQ(ready.exit_code, 0) << ready.err;
  EXPECT_EQ(ready.out, "ready\n");
}

// A status word the program does not know fails as a parse error with exit 5, as a server error
// does. A 401 answer exits 4, and none of the three prints anything on stdout.
TEST_F(RavoStatusE2eTest, FailuresOfTheCall) {
  answer(R"({"status":"paused"})");
  ProcessResult unknown = status();
  EXPECT_EQ(unknown.exit_code, 5);
  EXPECT_EQ(unknown.out, "");
  EXPECT_EQ(unknown.err, "error: Failed to parse Failed to get Ravo status\n");

  answer(R"({"message":"boom","name":"InternalError"})", 500);
  ProcessResult server_error = status();
  EXPECT_EQ(server_error.exit_code, 5);
  EXPECT_EQ(server_error.out, "");
  EXPECT_EQ(server_error.err.rfind("error: Failed to get Ravo status", 0), 0u) << server_error.err;

  answer("{}", 401);
  ProcessResult unauthorized = status();
  EXPECT_EQ(unauthorized.exit_code, 4);
  EXPECT_EQ(unauthorized.out, "");
}

// With no token, the run fails before any request reaches the fake server, and it explains why on
// stderr.
TEST_F(RavoStatusE2eTest, WithoutATokenNothingIsSent) {
  ProcessResult run = status({}, false);
  EXPECT_NE(run.exit_code, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err, "");
  EXPECT_EQ(server_.request_count(), 0u);
}

// erase(begin()) drops the experiment variable because options() puts it first in the list.
// Without it the ravo command is unknown: exit 2 and no request.
TEST_F(RavoStatusE2eTest, WithoutTheExperimentRavoIsUnknown) {
  BrvRunOptions o = options();
  o.env.erase(o.env.begin());
  ProcessResult run = sandbox_.run({"ravo", "status"}, o);
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(server_.request_count(), 0u);
}

}  // namespace
}  // namespace brv::testing
