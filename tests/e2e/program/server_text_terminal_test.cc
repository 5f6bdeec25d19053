// Server text on a pseudo-terminal in its two shapes: a coloured build log
// line shows its text without the colour litter, a multi-line error body
// keeps its lines, and a table cell holding a tab or a line feed stays one
// row. None of the server's escape or C1 bytes reaches the terminal.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "e2e/workers/deploy/workers_deploy_e2e.h"

namespace brv::testing {
namespace {

// Whether any of the server's own escape or C1 bytes (given as they follow
// the text they come after) reached the terminal. The program's own styles
// are not the server's.
bool holds_any(const std::string& output, std::initializer_list<const char*> server_bytes) {
  for (const char* bytes : server_bytes) {
    if (output.find(bytes) != std::string::npos) return true;
  }
  return output.find("\xc2\x9b") != std::string::npos || output.find("\x1b]0;") != std::string::npos;
}

class ServerTextTerminalTest : public WorkersDeployE2eTest {};

TEST_F(ServerTextTerminalTest, AColouredBuildLogLineShowsItsText) {
  server_.route("POST", kBuildPath,
                FakeResponse::lines({build_log("stdout", "\\u001b[32mgreen\\u001b[0m \\u001b]0;title\\u0007done"),
                                     build_result(true, "run-1")}));
  auto pty = sandbox_.start_pty({"workers", "deploy", "--name", "n"}, options_, PtySize{40, 120});
  ASSERT_TRUE(pty);
  EXPECT_EQ(pty->wait_exit(), 0) << pty->output();
  EXPECT_NE(pty->output().find("[build:out]\x1b[0m green done\r\n"), std::string::npos) << pty->output();
  EXPECT_FALSE(holds_any(pty->output(), {"[32mgreen", "green\x1b", "title"})) << pty->output();
}

TEST_F(ServerTextTerminalTest, AMultiLineErrorBodyKeepsItsLines) {
  server_.route("GET", "/v1/users/me",
                FakeResponse::text(502, "<html>\n<b>bad\x1b[31m</b>\r\n\xc2\x9b" "2J</html>"));
  BrvRunOptions options = options_;
  options.env.push_back({"BRIVEL_API_BASE_URL", server_.base_url()});
  options.env.push_back({"BRIVEL_API_VERSION", "2026-03-11"});
  auto pty = sandbox_.start_pty({"whoami"}, options);
  ASSERT_TRUE(pty);
  EXPECT_EQ(pty->wait_exit(), 5) << pty->output();
  EXPECT_NE(pty->output().find("Failed to fetch /v1/users/me: 502 Bad Gateway <html>\r\n<b>bad</b>\r\n</html>"),
            std::string::npos)
      << pty->output();
  EXPECT_FALSE(holds_any(pty->output(), {"bad\x1b", "[31m</b>", "\x1b[2J", "2J</html>"})) << pty->output();
}

TEST_F(ServerTextTerminalTest, ATableCellWithATabOrALineFeedStaysOneRow) {
  server_.route("POST", "/api/v3/workersListWorkers",
                FakeResponse::json(200, "{\"workers\":[" + worker_json(kWorkerId, R"(a\tb\nc\u001b[31m)") + "]}"));
  auto pty = sandbox_.start_pty({"workers", "list"}, options_, PtySize{40, 160});
  ASSERT_TRUE(pty);
  EXPECT_EQ(pty->wait_exit(), 0) << pty->output();
  const std::string& out = pty->output();
  const std::size_t row = out.find(kWorkerId);
  ASSERT_NE(row, std::string::npos) << out;
  const std::size_t end = out.find("\r\n", row);
  EXPECT_NE(out.substr(row, end - row).find("a b c"), std::string::npos) << out;
  EXPECT_FALSE(holds_any(out, {"c\x1b", "[31m "})) << out;
}

}  // namespace
}  // namespace brv::testing
