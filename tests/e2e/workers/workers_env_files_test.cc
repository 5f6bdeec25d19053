// `.env` files as `workers env push` reads them: named pipes and standard
// input the user names, the byte-order mark of Windows editors, and the forms
// written for the common loaders (`export KEY=…`, double-quoted values over
// several lines).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <vector>

#include "e2e/workers/workers_e2e.h"
#include "support/process.h"

namespace brv::testing {
namespace {

constexpr const char* kPullPath = "/api/v3/workersPullEnv";
constexpr const char* kUpsertPath = "/api/v3/workersUpsertSecrets";

class WorkersEnvFilesE2eTest : public WorkersE2eTest {
protected:
  WorkersEnvFilesE2eTest() {
    server_.route("POST", kPullPath, FakeResponse::json(200, R"({"env":[]})"));
    server_.route("POST", kUpsertPath, FakeResponse::json(200, "{}"));
  }

  std::vector<std::string> push(const std::vector<std::string>& extra = {}) const {
    std::vector<std::string> args = {"workers", "env", "push", kWorkerId, "--yes"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }

  // The secrets the last push sent, as the request body's JSON array.
  std::string pushed() const {
    const auto sent = server_.requests_to(kUpsertPath);
    if (sent.empty()) return "nothing pushed";
    const std::string& body = sent.back().body;
    const std::size_t start = body.find("\"secrets\":");
    return start == std::string::npos ? body : body.substr(start + 10, body.size() - start - 11);
  }
};

TEST_F(WorkersEnvFilesE2eTest, ANamedPipeOrStandardInputIsRead) {
  // Process substitution, the usual way to feed secrets without a file on disk.
  ProcessOptions shell;
  shell.env = sandbox_.environment(options_);
  shell.cwd = sandbox_.work();
  auto substituted = run_process({"bash", "-c",
                                  "exec \"$0\" workers env push \"$1\" --yes --file <(printf 'A=1\\n')",
                                  brv_binary(), kWorkerId},
                                 shell);
  ASSERT_EQ(substituted.exit_code, 0) << substituted.err;
  EXPECT_EQ(pushed(), R"([{"key":"A","value":"1"}])");

  BrvRunOptions piped = options_;
  piped.stdin_text = "B=2\n";
  auto from_stdin = run(push({"--file", "/dev/stdin"}), piped);
  ASSERT_EQ(from_stdin.exit_code, 0) << from_stdin.err;
  EXPECT_EQ(pushed(), R"([{"key":"B","value":"2"}])");

  // A directory is still no file.
  auto directory = run(push({"--file", "."}));
  EXPECT_EQ(directory.exit_code, 1);
  EXPECT_EQ(directory.err, "error: Failed to read .\n");
}

TEST_F(WorkersEnvFilesE2eTest, TheDefaultEnvFileMustBeARegularFile) {
  ASSERT_EQ(::mkfifo((sandbox_.work() / ".env").c_str(), 0600), 0);
  BrvRunOptions quick = options_;
  quick.timeout = std::chrono::milliseconds(15000);
  auto out = run(push(), quick);
  EXPECT_FALSE(out.timed_out);
  EXPECT_EQ(out.exit_code, 1);
  EXPECT_EQ(out.err, "error: Failed to read .env\n");
  EXPECT_TRUE(server_.requests_to(kUpsertPath).empty());
}

TEST_F(WorkersEnvFilesE2eTest, FilesWrittenForTheCommonLoadersPushWhatTheyMean) {
  struct Case {
    const char* what;
    std::string file;
    std::string secrets;
  };
  const Case cases[] = {
      {"a byte-order mark", "\xEF\xBB\xBF" "A=1\n", R"([{"key":"A","value":"1"}])"},
      {"export before the key", "export A=1\nexport\tB=\"two\"\n",
       R"([{"key":"A","value":"1"},{"key":"B","value":"two"}])"},
      {"a double-quoted value over three lines",
       "PEM=\"-----BEGIN KEY-----\r\nMIIB\r\n-----END KEY-----\"\r\nC=3\r\n",
       R"([{"key":"C","value":"3"},{"key":"PEM","value":"-----BEGIN KEY-----\nMIIB\n-----END KEY-----"}])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(sandbox_.work() / ".env", c.file);
    auto out = run(push());
    ASSERT_EQ(out.exit_code, 0) << out.err;
    EXPECT_EQ(pushed(), c.secrets);
  }
}

}  // namespace
}  // namespace brv::testing
