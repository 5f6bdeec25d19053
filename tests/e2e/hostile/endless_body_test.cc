// An answer read whole that never ends: the program stops at its limit with
// an error naming it, under an address-space limit it would otherwise run
// into, instead of holding the body until memory runs out.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "e2e/workers/workers_e2e.h"
#include "support/sanitizer.h"

namespace brv::testing::endless_body_test {
namespace {

struct EndlessCase {
  const char* method;
  const char* path;
  std::vector<std::string> args;
};

class EndlessBodyTest : public WorkersE2eTest {
protected:
  EndlessBodyTest() {
    options_.env.push_back({"BRIVEL_CLI_EXPERIMENTS", "apps"});
    options_.env.push_back({"BRIVEL_API_BASE_URL", server_.base_url()});
    options_.env.push_back({"BRIVEL_API_VERSION", "2026-03-11"});
  }

  // `brv args` with its address space limited to 1 GiB (not under the
  // sanitizer, whose shadow memory alone is larger), or under the limits
  // that `limits` sets.
  ProcessResult run_limited(const std::vector<std::string>& args,
                            std::optional<std::vector<std::string>> limits = std::nullopt) const {
    std::vector<std::string> argv;
    if (limits) {
      argv = *limits;
    } else if (!kUnderAddressSanitizer) {
      argv = {"prlimit", "--as=1073741824", "--"};
    }
    argv.push_back(brv_binary());
    argv.insert(argv.end(), args.begin(), args.end());
    ProcessOptions process;
    process.env = sandbox_.environment(options_);
    process.cwd = sandbox_.work();
    process.timeout = std::chrono::milliseconds(120000);
    return run_process(argv, process);
  }
};

// A JSON string that goes on for ever, in chunks of 1 MiB.
FakeResponse endless_json() {
  FakeResponse endless;
  endless.content_type = "application/json";
  endless.chunks = {R"({"logs":")", std::string(1024 * 1024, 'x')};
  endless.last_chunk_repeats = std::size_t{1} << 40;
  return endless;
}

TEST_F(EndlessBodyTest, WholeReadsStopAtTheirLimit) {
  const std::vector<EndlessCase> cases = {
      {"POST", "/api/v3/workersGetWorkflowRunLogs", {"apps", "workflows", "runs", "logs", "11111111-1111-4111-8111-111111111111", "--worker-id", kWorkerId}},
      {"POST", "/api/v3/workersListCapabilities", {"apps", "workflows", "list", "--worker-id", kWorkerId}},
      {"GET", "/v1/pages/P/markdown", {"pages", "get", "P"}},
      {"GET", "/v1/file_uploads", {"files", "list"}},
      {"GET", "/v1/users/me", {"whoami"}},
  };
  for (const EndlessCase& c : cases) {
    server_.route(c.method, c.path, endless_json());
    server_.route("GET", "/v1/pages/P", FakeResponse::json(200, R"({"object":"page","id":"P","properties":{}})"));
    const ProcessResult out = run_limited(c.args);
    EXPECT_FALSE(out.timed_out) << c.path;
    EXPECT_NE(out.exit_code, 0) << c.path;
    EXPECT_NE(out.err.find("the response body is larger than the limit of 128 MiB"), std::string::npos)
        << c.path << ": " << out.err;
  }
}

// The log of a run is checked and spooled as it arrives, not read whole,
// and still stops at the same limit, whether the answer goes on for ever
// in chunks or announces a length far past the limit and never ends. The
// run's files may not grow past 192 MiB (a spool that kept going would be
// stopped by the system instead): the error names the limit, nothing is
// printed and nothing is left in TMPDIR.
TEST_F(EndlessBodyTest, RunLogsStopAtTheLimitUnderAFileSizeCap) {
  const std::filesystem::path tmp = sandbox_.work() / "tmp";
  std::filesystem::create_directories(tmp);
  options_.env.push_back({"TMPDIR", tmp.string()});
  FakeResponse announced = endless_json();
  announced.content_length = 99999999999;
  for (const FakeResponse& answer : {endless_json(), announced}) {
    SCOPED_TRACE(answer.content_length ? "announced length" : "chunked");
    server_.route("POST", "/api/v3/workersGetRunLogs", answer);
    const ProcessResult out = run_limited(
        {"workers", "runs", "logs", "11111111-1111-4111-8111-111111111111", "--worker-id", kWorkerId},
        std::vector<std::string>{"prlimit", "--fsize=201326592", "--"});
    EXPECT_FALSE(out.timed_out);
    EXPECT_EQ(out.exit_code, 5);
    EXPECT_EQ(out.out, "");
    EXPECT_EQ(out.err,
              "error: Failed to parse get run logs response\n"
              "  caused by: the response body is larger than the limit of 128 MiB\n");
    EXPECT_TRUE(std::filesystem::is_empty(tmp));
  }
}

}  // namespace
}  // namespace brv::testing::endless_body_test
