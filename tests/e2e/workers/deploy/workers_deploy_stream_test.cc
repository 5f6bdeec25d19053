// The build log of `brv workers deploy`: lines shown while the stream
// arrives, however it is cut into chunks, and the ways a build fails.
#include <gtest/gtest.h>

#include <chrono>

#include "e2e/workers/deploy/workers_deploy_e2e.h"

namespace brv::testing {
namespace {

using namespace std::chrono_literals;

// Adds nothing of its own; each test uses the fake service, the worker ID and the run options from
// WorkersDeployE2eTest.
class WorkersDeployStreamTest : public WorkersDeployE2eTest {};

TEST_F(WorkersDeployStreamTest, EachLineIsShownBeforeTheNextChunkIsSent) {
  // The three lines are sent 1500ms apart. "second" can only be missing once "first" is on screen
  // if brv prints each line as it arrives, rather than when the stream ends.
  server_.route("POST", kBuildPath,
                FakeResponse::lines({build_log("stdout", "first"), build_log("stderr", "second"),
                                     build_result(true, "r")},
                                    1500ms));
  BrvRunOptions options = options_;
  // NO_COLOR keeps the "[build:out]" and "[build:err]" prefixes free of escape codes, so they
  // match as plain text.
  options.env.push_back({"NO_COLOR", "1"});
  auto pty = sandbox_.start_pty({"workers", "deploy", "--name", "n"}, options);
  ASSERT_TRUE(pty);
  // The pseudo-terminal turns each line feed into CR LF, so the expected lines end in "\r\n".
  ASSERT_TRUE(pty->wait_for("[build:out] first\r\n", 5000ms)) << pty->output();
  EXPECT_EQ(pty->output().find("second"), std::string::npos) << pty->output();
  ASSERT_TRUE(pty->wait_for("[build:err] second\r\n", 5000ms)) << pty->output();
  // The summary is printed only after the build stream has ended and brv goes on.
  EXPECT_EQ(pty->output().find("Worker created"), std::string::npos) << pty->output();
  EXPECT_EQ(pty->wait_exit(), 0) << pty->output();
  EXPECT_NE(pty->output().find("Worker created"), std::string::npos) << pty->output();
}

TEST_F(WorkersDeployStreamTest, SplitLinesCrLfBlankAndForeignLinesAreHandled) {
  FakeResponse stream;
  stream.content_type = "application/x-ndjson";
  // The doubled backslashes are JSON escapes, so the message holds CR LF, a blank line and "  b
  // ". The expected output shows that blank lines are dropped and the spaces around b are trimmed.
  const std::string log = build_log("stderr", "a\\r\\n\\r\\n  b  \\r\\n");
  // The first chunk splits the log line at byte 10. It is followed by blank CRLF lines, a line of
  // spaces, a non-JSON line and a line with an unknown _tag, none of which may show. The result
  // line is split at byte 5 across the last two chunks.
  stream.chunks = {log.substr(0, 10), log.substr(10) + "\r\n\r\n   \nnot json\n{\"_tag\":\"other\"}\n",
                   build_log("stdout", "c") + "\r\n" + build_result(true, "run-9").substr(0, 5),
                   build_result(true, "run-9").substr(5)};
  server_.route("POST", kBuildPath, stream);
  auto out = run({"workers", "deploy", "--name", "n", "--plain"});
  ASSERT_EQ(out.exit_code, 0) << out.err;
  EXPECT_NE(out.err.find("[build:err] a\n[build:err] b\n[build:out] c\n"), std::string::npos) << out.err;
  EXPECT_EQ(out.err.find("not json"), std::string::npos);
  // The result line ended without a line feed and still counts.
  EXPECT_NE(server_.requests_to(kFetchPath)[0].body.find(R"("deployRunId":"run-9")"), std::string::npos);
}

// There are four ways to fail: an explicit error line, a stream with no result, a result that is
// not ok, and an error after a successful result. Each ends with exit code 5, the runs hint and no
// fetch.
TEST_F(WorkersDeployStreamTest, BuildFailures) {
  struct Case {
    std::string name;
    std::vector<std::string> lines;
    std::string error;
  } cases[] = {
      {"error line", {build_log("stdout", "x"), R"({"_tag":"error","error":"boom"})", build_result(true)},
       "[build:error] boom\nerror: Worker build failed: boom\n"},
      {"only logs", {build_log("stdout", "x")}, "error: Worker build failed.\n"},
      {"not ok", {build_result(false, "r")}, "error: Worker build failed.\n"},
      {"error after success", {build_result(true, "r"), R"({"_tag":"error","error":"late"})"},
       "error: Worker build failed: late\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A project file left by an earlier case would name a worker, and the next run would be an
    // update instead of the create the cases expect.
    std::filesystem::remove(project_file());
    server_.clear_log();
    server_.route("POST", kBuildPath, FakeResponse::lines(c.lines));
    auto out = run({"workers", "deploy", "--name", "n"});
    EXPECT_EQ(out.exit_code, 5);
    EXPECT_NE(out.err.find(c.error +
                           "  hint: Run `brv workers runs list` to see recent runs, or `brv workers runs logs "
                           "<run-id>` to view logs.\n"),
              std::string::npos)
        << out.err;
    // A failed build stops the deploy before the fetch request.
    EXPECT_TRUE(server_.requests_to(kFetchPath).empty());
  }
}

}  // namespace
}  // namespace brv::testing
