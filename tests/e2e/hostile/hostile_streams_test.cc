// Hostile server output, through the built program: terminal sequences in
// worker logs and results shown on a terminal, and a streamed line that
// never ends.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "e2e/workers/workers_e2e.h"
#include "support/sanitizer.h"
#include "support/terminal_controls.h"

namespace brv::testing {
namespace {

constexpr const char* kRunCapabilityPath = "/api/v3/workersRunCapability";
constexpr const char* kRunLogsPath = "/api/v3/workersGetRunLogs";
constexpr const char* kLoggedRunId = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";

// Window title, clipboard write, clear screen and the one-byte C1 CSI, as
// JSON string text.
constexpr const char* kHostileJsonText =
    R"(a\u001b]0;pwned title\u0007b\u001b]52;c;ZXZpbA==\u0007c\u001b[2Jd\u009b2Je)";
// The same as raw bytes.
const std::string kHostileBytes = "a\x1b]0;pwned title\x07" "b\x1b]52;c;ZXZpbA==\x07" "c\x1b[2Jd\xC2\x9B" "2Je";

class HostileStreamsTest : public WorkersE2eTest {
protected:
  // Styles off, so any escape byte on the terminal came from the server.
  BrvRunOptions uncoloured() const {
    BrvRunOptions options = options_;
    options.env.push_back({"NO_COLOR", "1"});
    return options;
  }
};

TEST_F(HostileStreamsTest, ExecStreamOnATerminalShowsNoTerminalControls) {
  server_.route("POST", kRunCapabilityPath,
                FakeResponse::lines({R"({"_tag":"log","event":{"stream":"stdout","data":")" +
                                         std::string(kHostileJsonText) + R"(\nnext\tline"}})",
                                     R"({"_tag":"log","event":{"stream":"stderr","data":")" +
                                         std::string(kHostileJsonText) + R"("}})",
                                     R"({"_tag":"result","result":{"r":")" + std::string(kHostileJsonText) +
                                         R"("}})"}));
  auto pty = sandbox_.start_pty({"workers", "exec", "k", "--worker-id", kWorkerId, "--stream", "-d", "{}"},
                                uncoloured());
  ASSERT_TRUE(pty);
  EXPECT_EQ(pty->wait_exit(), 0) << pty->output();
  const std::string& screen = pty->output();
  EXPECT_FALSE(holds_terminal_controls(screen)) << screen;
  EXPECT_NE(screen.find("[worker] a"), std::string::npos) << screen;
  EXPECT_NE(screen.find("next\tline"), std::string::npos) << screen;  // line feeds and tabs stay
  EXPECT_NE(screen.find("[worker:err] a"), std::string::npos) << screen;
  EXPECT_NE(screen.find("\\u001b]0;pwned title\\u0007"), std::string::npos) << screen;  // the result, escaped
  EXPECT_NE(screen.find("\\u009b2Je"), std::string::npos) << screen;

  // Piped, the worker's output is data and is not cleaned (standard error
  // without colours only drops the styling sequences, as for any line).
  auto piped = run({"workers", "exec", "k", "--worker-id", kWorkerId, "--stream", "-d", "{}"}, uncoloured());
  ASSERT_EQ(piped.exit_code, 0) << piped.err;
  EXPECT_NE(piped.err.find("d\xC2\x9B" "2Je\nnext\tline\n"), std::string::npos) << piped.err;
  EXPECT_NE(piped.out.find("d\xC2\x9B" "2Je"), std::string::npos) << piped.out;
}

TEST_F(HostileStreamsTest, RunLogsAreCleanOnATerminalAndByteForBytePiped) {
  server_.route("POST", kRunLogsPath,
                FakeResponse::json(200, R"({"logs":"first\n)" + std::string(kHostileJsonText) + R"(\n\tlast"})"));
  auto pty = sandbox_.start_pty({"workers", "runs", "logs", kLoggedRunId, "--worker-id", kWorkerId}, uncoloured());
  ASSERT_TRUE(pty);
  EXPECT_EQ(pty->wait_exit(), 0) << pty->output();
  EXPECT_FALSE(holds_terminal_controls(pty->output())) << pty->output();
  EXPECT_NE(pty->output().find("first\r\n"), std::string::npos) << pty->output();
  EXPECT_NE(pty->output().find("\tlast"), std::string::npos) << pty->output();

  auto piped = run({"workers", "runs", "logs", kLoggedRunId, "--worker-id", kWorkerId});
  ASSERT_EQ(piped.exit_code, 0) << piped.err;
  EXPECT_EQ(piped.out, "first\n" + kHostileBytes + "\n\tlast");
}

// A streamed line that never ends stops at the cap with a clear error, and
// the program never holds much more than the cap.
TEST_F(HostileStreamsTest, AnEndlessStreamLineEndsWithAClearErrorInBoundedMemory) {
  FakeResponse endless;
  endless.content_type = "application/x-ndjson";
  endless.chunks.push_back(R"({"_tag":"log","event":{"stream":"stdout","data":"before"}})" "\n");
  // 100 MiB without a line feed (1 GiB in the sanitizer build, whose bound
  // is larger), held once here so that the program's own memory is what is
  // measured. A reader without the line cap would hold the whole line, far
  // more than the bound below.
  endless.chunks.push_back(std::string(1024 * 1024, 'x'));
  endless.last_chunk_repeats = kUnderAddressSanitizer ? 1023 : 99;
  server_.route("POST", kRunCapabilityPath, endless);
  auto out = run({"workers", "exec", "k", "--worker-id", kWorkerId, "--stream", "-d", "{}"});
  EXPECT_FALSE(out.timed_out);
  EXPECT_EQ(out.exit_code, 5) << out.err;
  EXPECT_NE(out.err.find("[worker] before\n"), std::string::npos) << out.err;
  EXPECT_NE(out.err.find("error: Failed to read exec stream: a line of the stream is longer than 16 MiB"),
            std::string::npos)
      << out.err;
  // AddressSanitizer keeps up to 256 MiB of freed blocks in quarantine (every
  // piece read is one) and adds its shadow and its own allocator's reserves
  // (some 540 MB seen in all).
  constexpr long kRssLimit = (kUnderAddressSanitizer ? 768L : 64L) * 1024 * 1024;
  EXPECT_LT(out.max_rss_bytes, kRssLimit);
  EXPECT_GT(out.max_rss_bytes, 0);
}

}  // namespace
}  // namespace brv::testing
