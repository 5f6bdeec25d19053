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
    std::size_t requests;  // sent to the fake public API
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
  };
  FakeBrivel server;
  server.route("GET", "/v1/users/me", FakeResponse::json(200, R"({"id":"u1"})"));
  BrvRunOptions options;
  options.env = {{"BRIVEL_API_BASE_URL", server.base_url()},
                 {"BRIVEL_API_VERSION", "2026-03-11"},
                 {"BRIVEL_API_TOKEN", "abc"}};
  const BrvSandbox sandbox;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.args.front() + " " + row.args[1] + " " + row.redirections);
    const std::size_t sent_before = server.requests_to("/v1/users/me").size();
    ProcessResult result = run_brv_redirected(sandbox, row.args, row.redirections, options);
    EXPECT_EQ(result.exit_code, row.exit_code) << result.err;
    EXPECT_EQ(result.out, row.out);
    EXPECT_EQ(result.err, row.err);
    EXPECT_EQ(server.requests_to("/v1/users/me").size() - sent_before, row.requests);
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
