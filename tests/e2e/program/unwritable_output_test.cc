// Output that cannot be written, through the built program: a standard
// descriptor closed by the shell that starts it, or a full device. What
// could not be written has failed, whichever printer meets it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/brv_runner.h"
#include "support/fake_brivel.h"

namespace brv::testing {
namespace {

// Runs `brv args…` through /bin/sh with `redirections` applied to it (">&-",
// "2>/dev/full" …); what it writes to the descriptors left open is captured.
ProcessResult run_brv_redirected(const BrvSandbox& sandbox, const std::vector<std::string>& args,
                                 const std::string& redirections, const BrvRunOptions& options = {}) {
  std::vector<std::string> argv{"/bin/sh", "-c", "exec \"$0\" \"$@\" " + redirections, brv_binary()};
  argv.insert(argv.end(), args.begin(), args.end());
  ProcessOptions process;
  process.env = sandbox.environment(options);
  process.cwd = sandbox.work();
  return run_process(argv, process);
}

constexpr const char* kAllClosed = "<&- >&- 2>&-";

// "a b c" for the trace of a row.
std::string joined_args(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& arg : args) text += (text.empty() ? "" : " ") + arg;
  return text;
}

// A closed standard output is held open so that nothing else takes its
// number, yet writing the result to it fails with the error each command
// names for a write that fails. A closed standard input reads as empty.
TEST(UnwritableOutputTest, ClosedDescriptorsEndTheCommandAsItsOutputAllows) {
  struct Row {
    std::vector<std::string> args;
    const char* redirections;
    int exit_code;
    const char* out;
    const char* err;
    std::size_t requests;  // sent to the fake service
  };
  constexpr const char* kWorker = "0f8fad5b-d9cb-469f-a165-70867728950e";
  const std::vector<std::string> stream_exec = {"workers", "exec", "k", "--worker-id", kWorker, "--stream", "-d", "{}"};
  const auto verification = [&](const char* state, const char* format) {
    return std::vector<std::string>{"workers", "webhooks", "verification", state, "hook", "--worker-id", kWorker, format};
  };
  const std::vector<Row> rows = {
      {{"completions", "bash"}, ">&-", 1, "", "error: failed to write shell completions\n", 0},
      {{"completions", "bash"}, kAllClosed, 1, "", "", 0},
      {{"auth", "token"}, ">&-", 1, "", "error: Failed to write output\n", 0},
      {{"auth", "token"}, kAllClosed, 1, "", "", 0},
      // The request goes out before its answer is written, as always.
      {{"api", "v1/users/me"}, ">&-", 1, "", "error: Failed to write the public API response to stdout\n", 1},
      {{"api", "v1/users/me"}, kAllClosed, 1, "", "", 1},
      {{"auth", "token"}, "<&-", 0, "abc\n", "", 0},
      // No body from the empty input: a GET, answered and printed.
      {{"api", "v1/users/me"}, "<&-", 0, "{\"id\":\"u1\"}\n", "", 1},
      // The switch is made, then its result cannot be shown.
      {verification("enable", "--plain"), ">/dev/full", 1, "", "error: Failed to write output\n", 1},
      {verification("disable", "--plain"), ">&-", 1, "", "error: Failed to write output\n", 1},
      {verification("enable", "--json"), ">&-", 1, "", "error: Failed to write JSON output\n", 1},
      {verification("disable", "--json"), ">/dev/full", 1, "", "error: Failed to write JSON output\n", 1},
      // The worker's log line before the result still reaches standard error.
      {stream_exec, ">/dev/full", 1, "", "[worker] hi\nerror: Failed to write output\n", 1},
      {stream_exec, ">&-", 1, "", "[worker] hi\nerror: Failed to write output\n", 1},
  };
  FakeBrivel server;
  server.route("GET", "/v1/users/me", FakeResponse::json(200, R"({"id":"u1"})"));
  server.route("POST", "/api/v3/workersUpdateWebhookSyncVerificationEnabled",
               FakeResponse::json(200, R"({"capability":{"_tag":"webhook","key":"hook"}})"));
  server.route("POST", "/api/v3/workersRunCapability",
               FakeResponse::lines({R"({"_tag":"log","event":{"stream":"stdout","data":"hi"}})",
                                    R"({"_tag":"result","result":{"ok":true}})"}));
  BrvRunOptions options;
  options.env = {{"BRIVEL_API_BASE_URL", server.base_url()},
                 {"BRIVEL_API_VERSION", "2026-03-11"},
                 {"BRIVEL_API_TOKEN", "abc"},
                 {"BRIVEL_BASE_URL", server.base_url()},
                 {"BRIVEL_WORKSPACE_ID", "ws-1"}};
  const BrvSandbox sandbox;
  for (const Row& row : rows) {
    SCOPED_TRACE(joined_args(row.args) + " " + row.redirections);
    const std::size_t sent_before = server.request_count();
    ProcessResult result = run_brv_redirected(sandbox, row.args, row.redirections, options);
    EXPECT_EQ(result.exit_code, row.exit_code) << result.err;
    EXPECT_EQ(result.out, row.out);
    EXPECT_EQ(result.err, row.err);
    EXPECT_EQ(server.request_count() - sent_before, row.requests);
  }
}

// Help and version that cannot be written have not been shown: exit code 1
// with the error every printer of a result gives.
TEST(UnwritableOutputTest, HelpAndVersionFailWhenTheirOutputCannotBeWritten) {
  const BrvSandbox sandbox;
  const std::vector<std::vector<std::string>> requests = {
      {"--version"}, {"-V"}, {"--help"}, {"-h"}, {"workers", "--help"}, {"help", "workers"}};
  for (const std::vector<std::string>& args : requests) {
    ProcessResult shown = run_brv_redirected(sandbox, args, "");
    EXPECT_EQ(shown.exit_code, 0) << args.front();
    EXPECT_NE(shown.out, "") << args.front();
    for (const char* redirections : {">/dev/full", ">&-"}) {
      SCOPED_TRACE(args.front() + (args.size() > 1 ? " " + args[1] : "") + " " + redirections);
      ProcessResult result = run_brv_redirected(sandbox, args, redirections);
      EXPECT_EQ(result.exit_code, 1);
      EXPECT_EQ(result.err, "error: Failed to write output\n");
    }
  }
}

// A usage error keeps its exit code 2 when standard error takes nothing.
TEST(UnwritableOutputTest, UsageErrorsKeepTheirCodeWhenStandardErrorCannotBeWritten) {
  const BrvSandbox sandbox;
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{"--bogus"}, {"workers"}}) {
    for (const char* redirections : {"2>/dev/full", "2>&-", kAllClosed}) {
      SCOPED_TRACE(args.front() + " " + redirections);
      ProcessResult result = run_brv_redirected(sandbox, args, redirections);
      EXPECT_EQ(result.exit_code, 2);
      EXPECT_EQ(result.out, "");
    }
  }
}

}  // namespace
}  // namespace brv::testing
