// `brv workers runs list` and `brv workers runs logs` against the fake
// service: the request bodies, the output forms, the pagination hint, the
// red lines of failed runs on a terminal, and the logs written as received.
#include <gtest/gtest.h>

#include "e2e/workers/workers_e2e.h"

namespace brv::testing::workers_runs_test {
namespace {

constexpr const char* kListPath = "/api/v3/workersListRunsForWorker";
constexpr const char* kLogsPath = "/api/v3/workersGetRunLogs";
constexpr const char* kRunId = "9b2d5f0e-1c3a-4e5b-8f7d-6a1b2c3d4e5f";

std::string run_json(const std::string& id, const std::string& exit_code, const std::string& extra = "") {
  return R"({"workerId":"w","spaceId":"s","runId":")" + id + R"(","name":"sync","exitCode":)" + exit_code +
         R"(,"startedAt":"2024-01-01T00:00:00Z","endedAt":"2024-01-01T00:01:00Z")" + extra + "}";
}

class WorkersRunsE2eTest : public WorkersE2eTest {
protected:
  void serve_runs(const std::string& runs, const std::string& tail = "") {
    server_.route("POST", kListPath, FakeResponse::json(200, R"({"runs":[)" + runs + "]" + tail + "}"));
  }
};

TEST_F(WorkersRunsE2eTest, ListSendsPageSizeAndCursor) {
  serve_runs(run_json("r-1", "0"), R"(,"nextCursor":"n2")");
  auto out = run({"workers", "runs", "list", kWorkerId, "--page-size", "5", "--cursor", "c"});
  ASSERT_EQ(out.exit_code, 0) << out.err;
  EXPECT_EQ(out.out, "r-1\tsync\t-\t0\t2024-01-01T00:00:00Z\t2024-01-01T00:01:00Z\n");
  EXPECT_EQ(out.err, "\nMore runs available. Use --cursor n2 to continue.\n");

  auto defaults = run({"workers", "runs", "ls", kWorkerId});
  ASSERT_EQ(defaults.exit_code, 0) << defaults.err;
  auto sent = server_.requests_to(kListPath);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].body, std::string(R"({"workerId":")") + kWorkerId + R"(","pageSize":5,"cursor":"c"})");
  EXPECT_EQ(sent[1].body, std::string(R"({"workerId":")") + kWorkerId + R"(","pageSize":100})");
}

TEST_F(WorkersRunsE2eTest, JsonFormKeepsTheRecordShape) {
  serve_runs(run_json("r-1", "null", R"(,"result":{"b":2,"a":1})"));
  auto out = run({"workers", "runs", "list", kWorkerId, "--json"});
  ASSERT_EQ(out.exit_code, 0) << out.err;
  EXPECT_EQ(out.out,
            "{\n  \"runs\": [\n    {\n      \"workerId\": \"w\",\n      \"spaceId\": \"s\",\n      \"runId\": \"r-1\",\n"
            "      \"name\": \"sync\",\n      \"exitCode\": null,\n      \"startedAt\": \"2024-01-01T00:00:00Z\",\n"
            "      \"endedAt\": \"2024-01-01T00:01:00Z\",\n      \"result\": {\n        \"a\": 1,\n        \"b\": 2\n"
            "      }\n    }\n  ]\n}\n");
}

TEST_F(WorkersRunsE2eTest, EmptyListSaysSoInTableFormOnly) {
  serve_runs("", R"(,"nextCursor":"n2")");
  auto plain = run({"workers", "runs", "list", kWorkerId});
  ASSERT_EQ(plain.exit_code, 0) << plain.err;
  EXPECT_EQ(plain.out, "");
  EXPECT_EQ(plain.err, "");

  auto pty = sandbox_.start_pty({"workers", "runs", "list", kWorkerId}, options_);
  ASSERT_NE(pty, nullptr);
  EXPECT_EQ(pty->wait_exit(), 0);
  EXPECT_EQ(pty->output(), "No runs found for this worker.\r\n");
}

TEST_F(WorkersRunsE2eTest, FailedRunsAreRedOnATerminal) {
  serve_runs(run_json("r-1", "0") + "," + run_json("r-2", "-1"));
  auto pty = sandbox_.start_pty({"workers", "runs", "list", kWorkerId}, options_);
  ASSERT_NE(pty, nullptr);
  EXPECT_EQ(pty->wait_exit(), 0);
  EXPECT_EQ(pty->output(),
            "RUN ID  NAME  ACTOR  EXIT CODE  STARTED AT            ENDED AT\r\n"
            "r-1     sync  -      0          2024-01-01T00:00:00Z  2024-01-01T00:01:00Z\r\n"
            "\x1b[31mr-2     sync  -      -1         2024-01-01T00:00:00Z  2024-01-01T00:01:00Z\x1b[0m\r\n");

  auto plain = sandbox_.start_pty({"workers", "runs", "list", kWorkerId, "--plain"}, options_);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->wait_exit(), 0);
  EXPECT_EQ(plain->output().find('\x1b'), std::string::npos) << plain->output();
}

TEST_F(WorkersRunsE2eTest, LogsAreWrittenByteForByte) {
  server_.route("POST", kLogsPath, FakeResponse::json(200, R"({"logs":"line 1\n\u001b[32mgreen\u001b[0m\nno newline"})"));
  auto out = run({"workers", "runs", "logs", kRunId, "--worker-id", kWorkerId});
  ASSERT_EQ(out.exit_code, 0) << out.err;
  EXPECT_EQ(out.out, "line 1\n\x1b[32mgreen\x1b[0m\nno newline");
  EXPECT_EQ(out.err, "");
  auto sent = server_.requests_to(kLogsPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body, std::string(R"({"workerId":")") + kWorkerId + R"(","runId":")" + kRunId + "\"}");

  auto json = run({"workers", "runs", "logs", kRunId, "--worker-id", kWorkerId, "--json"});
  ASSERT_EQ(json.exit_code, 0) << json.err;
  EXPECT_EQ(json.out, "{\n  \"logs\": \"line 1\\n\\u001b[32mgreen\\u001b[0m\\nno newline\"\n}\n");
}

// A log far longer than the pieces it is decoded into is written whole
// and unchanged, escapes and multi-byte text falling across the ends of
// pieces; a body that turns out bad after the log writes nothing of it.
TEST_F(WorkersRunsE2eTest, LongLogsAreWrittenWholeOnlyFromAGoodBody) {
  std::string raw, expected;
  for (int i = 0; raw.size() < 300000; ++i) {
    raw += "step " + std::to_string(i) + (i % 3 == 0 ? R"( \"caf\u00e9\" \ud83d\ude00 na)" "\xC3\xAF" R"(ve\t)" : " ok") + "\\n";
    expected += "step " + std::to_string(i) + (i % 3 == 0 ? " \"caf\xC3\xA9\" \xF0\x9F\x98\x80 na\xC3\xAFve\t" : " ok") + "\n";
  }
  server_.route("POST", kLogsPath, FakeResponse::json(200, R"({"logs":")" + raw + R"(","runId":"r"})"));
  auto out = run({"workers", "runs", "logs", kRunId, "--worker-id", kWorkerId});
  ASSERT_EQ(out.exit_code, 0) << out.err;
  EXPECT_TRUE(out.out == expected) << out.out.size() << " bytes written, " << expected.size() << " expected";

  server_.route("POST", kLogsPath, FakeResponse::json(200, R"({"logs":")" + raw + R"(","runId":[1,}")"));
  auto bad = run({"workers", "runs", "logs", kRunId, "--worker-id", kWorkerId});
  EXPECT_EQ(bad.exit_code, 5);
  EXPECT_EQ(bad.out, "");
  EXPECT_NE(bad.err.find("Failed to parse get run logs response"), std::string::npos) << bad.err;
}

// A log longer than what is held in memory goes through a nameless file in
// TMPDIR: written whole and unchanged (escapes falling across the ends of
// the pieces it is decoded in), nothing left behind; an answer that turns
// out bad at its very end writes nothing and gives the reader's error.
TEST_F(WorkersRunsE2eTest, LogsLongerThanMemoryHoldsAreSpooledAndCheckedWhole) {
  const std::filesystem::path tmp = sandbox_.work() / "tmp";
  std::filesystem::create_directories(tmp);
  BrvRunOptions options = options_;
  options.env.push_back({"TMPDIR", tmp.string()});
  const std::pair<std::string, std::string> segments[] = {
      {"plain text ", "plain text "}, {"\\n", "\n"}, {"\\u00e9", "\xC3\xA9"},
      {"\\ud83d\\ude00", "\xF0\x9F\x98\x80"}, {"caf\xC3\xA9", "caf\xC3\xA9"}, {"\\\"q\\\"", "\"q\""},
      {"\\t", "\t"}};
  std::string raw, expected;
  for (std::size_t i = 0; raw.size() < 3 * 1024 * 1024; ++i) {
    const auto& [escaped, plain] = segments[(i * i + i / 7) % 7];
    raw += escaped;
    expected += plain;
  }
  server_.route("POST", kLogsPath, FakeResponse::json(200, R"({"runId":"r","logs":")" + raw + "\"}"));
  auto out = run({"workers", "runs", "logs", kRunId, "--worker-id", kWorkerId}, options);
  ASSERT_EQ(out.exit_code, 0) << out.err;
  EXPECT_TRUE(out.out == expected) << out.out.size() << " bytes written, " << expected.size() << " expected";
  EXPECT_EQ(out.err, "");
  EXPECT_TRUE(std::filesystem::is_empty(tmp));

  const std::string bad_body = R"({"logs":")" + raw + R"(","runId":"r",})";
  server_.route("POST", kLogsPath, FakeResponse::json(200, bad_body));
  auto bad = run({"workers", "runs", "logs", kRunId, "--worker-id", kWorkerId}, options);
  EXPECT_EQ(bad.exit_code, 5);
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(bad.err, "error: Failed to parse get run logs response\n");

  // The file is made where TMPDIR says (a failure to make it says why); a
  // short log needs none.
  options.env.push_back({"TMPDIR", (tmp / "missing").string()});
  server_.route("POST", kLogsPath, FakeResponse::json(200, R"({"logs":")" + raw + "\"}"));
  auto no_room = run({"workers", "runs", "logs", kRunId, "--worker-id", kWorkerId}, options);
  EXPECT_NE(no_room.exit_code, 0);
  EXPECT_EQ(no_room.out, "");
  EXPECT_EQ(no_room.err,
            "error: Failed to create a temporary file\n  caused by: No such file or directory (os error 2)\n");
  server_.route("POST", kLogsPath, FakeResponse::json(200, R"({"logs":"short"})"));
  auto short_log = run({"workers", "runs", "logs", kRunId, "--worker-id", kWorkerId}, options);
  ASSERT_EQ(short_log.exit_code, 0) << short_log.err;
  EXPECT_EQ(short_log.out, "short");
}

// The log is never held whole: 64 MiB of it take hardly more memory than a
// short one. (A child's peak counts the test process as it was at the
// fork, so the long run is measured against a short one made from the same
// state.)
TEST_F(WorkersRunsE2eTest, LongLogsPassInBoundedMemory) {
  std::string block;
  while (block.size() < 1024 * 1024) block += "2026-01-01T00:00:00Z step done \\\"ok\\\"\\n";
  FakeResponse answer;
  answer.chunks = {R"({"runId":"r","logs":")", block};
  answer.last_chunk_repeats = 63;
  answer.final_chunk = "\"}";
  server_.route("POST", kLogsPath, FakeResponse::json(200, R"({"logs":"short"})"));
  auto short_log = run({"workers", "runs", "logs", kRunId, "--worker-id", kWorkerId});
  ASSERT_EQ(short_log.exit_code, 0) << short_log.err;
  server_.route("POST", kLogsPath, answer);
  auto out = run({"workers", "runs", "logs", kRunId, "--worker-id", kWorkerId});
  ASSERT_EQ(out.exit_code, 0) << out.err;
  const std::string line = "2026-01-01T00:00:00Z step done \"ok\"\n";
  const std::size_t lines_per_block = block.size() / (line.size() + 3);
  EXPECT_EQ(out.out.size(), 64 * lines_per_block * line.size());
  EXPECT_EQ(out.out.substr(0, line.size()), line);
  EXPECT_EQ(out.out.substr(out.out.size() - line.size()), line);
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer keeps freed memory in quarantine and adds its shadow.
  constexpr long kGrowthLimit = 256L * 1024 * 1024;
#else
  constexpr long kGrowthLimit = 16L * 1024 * 1024;
#endif
  ASSERT_GT(short_log.max_rss_bytes, 0);
  EXPECT_LT(out.max_rss_bytes, short_log.max_rss_bytes + kGrowthLimit);
}

TEST_F(WorkersRunsE2eTest, LogsRefuseABadRunIdBeforeAnythingElse) {
  auto out = run({"workers", "runs", "logs", "abc"}, without("BRIVEL_API_TOKEN"));
  EXPECT_NE(out.exit_code, 0);
  EXPECT_NE(out.err.find("Invalid run ID `abc`. Expected a UUID."), std::string::npos) << out.err;
  EXPECT_EQ(server_.request_count(), 0u);
}

TEST_F(WorkersRunsE2eTest, ListErrorsCarryTheContext) {
  server_.route("POST", kListPath, FakeResponse::json(401, R"({"message":"no"})"));
  auto out = run({"workers", "runs", "list", kWorkerId});
  EXPECT_EQ(out.exit_code, 4);
  server_.route("POST", kListPath, FakeResponse::json(200, R"({"runs":[{"runId":"x"}]})"));
  auto bad = run({"workers", "runs", "list", kWorkerId});
  EXPECT_EQ(bad.exit_code, 5);
  EXPECT_EQ(bad.err.rfind("error: Failed to parse list runs response", 0), 0u) << bad.err;
}

}  // namespace
}  // namespace brv::testing::workers_runs_test
