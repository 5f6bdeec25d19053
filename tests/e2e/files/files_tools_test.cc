// `brv files list|get` and `brv tools call` through the built program: on a
// pseudo-terminal for the tables and links, piped for the exit codes.
#include <gtest/gtest.h>

#include <string>

#include "support/brv_runner.h"
#include "support/fake_brivel.h"
#include "support/golden.h"

namespace brv::testing {
namespace {

// A pseudo-terminal writes each newline as CR LF. Dropping every '\r' lets the output be compared
// with goldens and literals written with plain '\n'.
std::string files_pty_text(std::string text) {
  std::string out;
  for (char c : text) {
    if (c != '\r') out.push_back(c);
  }
  return out;
}

class FilesToolsE2eTest : public ::testing::Test {
protected:
  // This adds BRIVEL_BASE_URL and the experiments variable set to agent-tools to the usual token,
  // version and API base URL. `extra` entries come last.
  BrvRunOptions options(EnvOverrides extra = {}) const {
    BrvRunOptions run;
    run.env = {{"BRIVEL_API_TOKEN", "tok_e2e"},
               {"BRIVEL_API_VERSION", "2026-03-11"},
               {"BRIVEL_API_BASE_URL", server_.base_url()},
               {"BRIVEL_BASE_URL", server_.base_url()},
               {"BRIVEL_CLI_EXPERIMENTS", "agent-tools"}};
    run.env.insert(run.env.end(), extra.begin(), extra.end());
    return run;
  }

  BrvSandbox sandbox_;
  FakeBrivel server_;
};

TEST_F(FilesToolsE2eTest, FilesListOnATerminalIsATableWhoseColumnsFollowTheWidestCell) {
  // The second row is longer in every text column and has a non-ASCII filename, so the golden
  // records how the columns widen to fit it.
  server_.route("GET", "/v1/file_uploads",
                FakeResponse::json(200, R"({"results":[
      {"id":"fu_1","filename":"a.txt","status":"uploaded","content_type":"text/plain","content_length":12,
       "created_time":"2026-01-02T03:04:05.000Z"},
      {"id":"fu_0123456789abcdef0","filename":"résumé.pdf","status":"pending","content_type":"application/pdf",
       "content_length":1048576,"created_time":"2026-01-03T00:00:00.000Z"}],"has_more":false})"));
  auto pty = sandbox_.start_pty({"files", "list"}, options());
  ASSERT_EQ(pty->wait_exit(std::chrono::seconds(30)), 0) << pty->output();
  test::expect_matches_golden("golden/files/list_table.golden", files_pty_text(pty->output()),
                              "files list table");

  // Piped output uses the ls alias and prints one tab-separated line per upload, with raw values
  // such as the byte count 1048576.
  ProcessResult piped = sandbox_.run({"files", "ls"}, options());
  EXPECT_EQ(piped.exit_code, 0) << piped.err;
  EXPECT_EQ(piped.out,
            "fu_1\ta.txt\tuploaded\ttext/plain\t12\t2026-01-02T03:04:05.000Z\n"
            "fu_0123456789abcdef0\trésumé.pdf\tpending\tapplication/pdf\t1048576\t2026-01-03T00:00:00.000Z\n");
}

TEST_F(FilesToolsE2eTest, FilesGetOnATerminalLinksTheUploadUrl) {
  server_.route("GET", "/v1/file_uploads/fu_1",
                FakeResponse::json(200, R"({"id":"fu_1","filename":"a.txt","number_of_parts":{"sent":2,"total":5},
                  "upload_url":"https://up.example/u"})"));
  // FORCE_HYPERLINK=1 makes the program emit terminal hyperlinks on the pseudo-terminal.
  auto pty = sandbox_.start_pty({"files", "get", "fu_1"}, options({{"FORCE_HYPERLINK", "1"}}));
  ASSERT_EQ(pty->wait_exit(std::chrono::seconds(30)), 0) << pty->output();
  const std::string out = files_pty_text(pty->output());
  EXPECT_NE(out.find("ID             fu_1\nFilename       a.txt\n"), std::string::npos) << out;
  // The sent and total fields of number_of_parts are shown as sent/total.
  EXPECT_NE(out.find("Parts          2/5\n"), std::string::npos) << out;
  // The URL is opened as an OSC 8 hyperlink, ESC ]8;; then the URL then ESC \. The next check
  // expects the visible text, then the SGR 24;39 reset, then the empty OSC 8 that closes the link.
  EXPECT_NE(out.find("Upload URL     \x1b]8;;https://up.example/u\x1b\\"), std::string::npos) << out;
  EXPECT_NE(out.find("https://up.example/u\x1b[24;39m\x1b]8;;\x1b\\\n"), std::string::npos) << out;
}

TEST_F(FilesToolsE2eTest, ToolsCallHelpAndInputErrorsEndWithTheirExitCodes) {
  ProcessResult help = sandbox_.run({"tools", "call", "--help"}, options());
  EXPECT_EQ(help.exit_code, 0) << help.err;
  EXPECT_NE(help.out.find("brv tools call <NAME> [--data <DATA>]"), std::string::npos) << help.out;
  EXPECT_EQ(help.err, "");

  // With no name, the usage goes to standard error with exit code 2 and nothing on standard
  // output.
  ProcessResult bare = sandbox_.run({"tools", "call"}, options());
  EXPECT_EQ(bare.exit_code, 2);
  EXPECT_EQ(bare.out, "");
  EXPECT_NE(bare.err.find("brv tools call <NAME> [--data <DATA>]"), std::string::npos) << bare.err;

  // --data that parses but is not an object exits with 5. Text that is not JSON at all exits with
  // 1.
  ProcessResult not_object = sandbox_.run({"tools", "call", "echo", "--data", "[1]"}, options());
  EXPECT_EQ(not_object.exit_code, 5);
  EXPECT_NE(not_object.err.find("error: Tool input must be a JSON object.\n  hint: Pass `{}` for no args"),
            std::string::npos)
      << not_object.err;

  ProcessResult bad_json = sandbox_.run({"tools", "call", "echo", "--data", "x"}, options());
  EXPECT_EQ(bad_json.exit_code, 1);
  EXPECT_EQ(bad_json.err.rfind("error: Invalid JSON in --data", 0), 0u) << bad_json.err;
  // None of the four runs sent a request to the server.
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(FilesToolsE2eTest, ToolsCallDescribesANamedTool) {
  // With a name, --help asks the server to describe the tool. mutating false is shown as ACCESS
  // read.
  server_.route("POST", "/api/v3/workersDescribeFunction",
                FakeResponse::json(200, R"({"function":{"functionName":"echo","description":"Echoes text.",
                  "documentation":"More.","mutating":false,"signature":""}})"));
  ProcessResult described = sandbox_.run({"tools", "call", "echo", "--help"}, options());
  EXPECT_EQ(described.exit_code, 0) << described.err;
  EXPECT_EQ(described.out,
            "FUNCTION    echo\nACCESS      read\n\nDESCRIPTION\nEchoes text.\n\nDOCUMENTATION\nMore.\n");
}

}  // namespace
}  // namespace brv::testing
