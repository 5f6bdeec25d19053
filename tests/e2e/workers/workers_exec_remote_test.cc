// `brv workers exec` on the platform against the fake service: the request
// body, the input, the pretty result, and the streamed run whose lines are
// shown as they arrive.
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <chrono>

#include "e2e/workers/workers_e2e.h"
#include "platform/spawn.h"
#include "support/child_wait.h"
#include "support/raw_http_server.h"

namespace brv::testing {
namespace {

using Clock = std::chrono::steady_clock;

// The run endpoint on the fake service. Every test in this file routes or inspects requests
// through it.
constexpr const char* kRunPath = "/api/v3/workersRunCapability";
// The text printed on stderr after any error lines when a streamed run reports an error, as
// ErrorThenResultPrintsBothAndFails expects.
constexpr const char* kRunFailed =
    "error: Run failed.\n"
    "  hint: Run `brv workers runs list` to see recent runs, or `brv workers runs logs <run-id>` to view logs.\n";

// Builds one NDJSON log event. `data` is pasted in without escaping, so callers pass only text
// with no quote or backslash.
std::string log_line(const std::string& stream, const std::string& data) {
  return R"({"_tag":"log","event":{"stream":")" + stream + R"(","data":")" + data + R"("}})";
}

// exec() builds the argv for capability key k with an explicit --worker-id, then appends the
// test's own arguments.
class WorkersExecE2eTest : public WorkersE2eTest {
protected:
  std::vector<std::string> exec(std::vector<std::string> extra) const {
    std::vector<std::string> argv = {"workers", "exec", "k", "--worker-id", kWorkerId};
    argv.insert(argv.end(), extra.begin(), extra.end());
    return argv;
  }
};

// With no -d, the input comes from stdin. The trailing newline after the JSON is accepted.
TEST_F(WorkersExecE2eTest, StdinInputAndThePrettyResult) {
  // Only the `result` field is printed. `extra` is ignored.
  server_.route("POST", kRunPath, FakeResponse::json(200, R"({"result":{"z":[1,2.5],"a":null},"extra":1})"));
  BrvRunOptions options = options_;
  options.stdin_text = "{\"a\":1}\n";
  auto out = run(exec({}), options);
  ASSERT_EQ(out.exit_code, 0) << out.err;
  // Pretty-printed with two-space indents and keys in sorted order: {"z",...,"a"} prints "a"
  // first. 2.5 keeps its decimal form.
  EXPECT_EQ(out.out, "{\n  \"a\": null,\n  \"z\": [\n    1,\n    2.5\n  ]\n}\n");
  EXPECT_EQ(out.err, "");
  auto sent = server_.requests_to(kRunPath);
  ASSERT_EQ(sent.size(), 1u);
  // The parsed stdin object is sent as `args`, and a run without --stream sends "stream":false.
  EXPECT_EQ(sent[0].body, std::string(R"({"workerId":")") + kWorkerId +
                              R"(","capabilityKey":"k","args":{"a":1},"stream":false})");
  // The bearer token comes from the fixture's environment.
  EXPECT_EQ(sent[0].header("authorization"), "Bearer tok-1");
}

TEST_F(WorkersExecE2eTest, WorkerIdFromTheProjectFileAndNullResult) {
  // No --worker-id is given below, so the ID stored in the project file is used.
  write_project(project_json("prod", kOtherWorkerId));
  server_.route("POST", kRunPath, FakeResponse::json(200, R"({"result":null})"));
  auto out = run({"workers", "exec", "k", "-d", "[]"});
  ASSERT_EQ(out.exit_code, 0) << out.err;
  // A null result prints as the word null on its own line.
  EXPECT_EQ(out.out, "null\n");
  auto sent = server_.requests_to(kRunPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body, std::string(R"({"workerId":")") + kOtherWorkerId +
                              R"(","capabilityKey":"k","args":[],"stream":false})");
}

TEST_F(WorkersExecE2eTest, InvalidDataSendsNothing) {
  // "1 2" is two JSON values, not one, so it is rejected before any request is sent.
  auto out = run(exec({"--data", "1 2"}));
  EXPECT_EQ(out.exit_code, 1);
  EXPECT_EQ(out.err, "error: Invalid JSON in --data\n");
  EXPECT_EQ(out.out, "");
  EXPECT_EQ(server_.request_count(), 0u);
}

TEST_F(WorkersExecE2eTest, SignedOutFailsWithTheAuthenticationError) {
  // Without a token the run ends with exit 4 and never reaches the service.
  auto out = run(exec({"-d", "{}"}), without("BRIVEL_API_TOKEN"));
  EXPECT_EQ(out.exit_code, 4) << out.err;
  EXPECT_EQ(server_.request_count(), 0u);
}

TEST_F(WorkersExecE2eTest, ServerErrorCarriesTheContext) {
  server_.route("POST", kRunPath, FakeResponse::json(500, R"({"message":"nope"})"));
  auto out = run(exec({"-d", "{}"}));
  EXPECT_EQ(out.exit_code, 5);
  // Only the start of the message is fixed. What follows it may carry the service's reply.
  EXPECT_EQ(out.err.rfind("error: Failed to execute capability", 0), 0u) << out.err;
}

TEST_F(WorkersExecE2eTest, StreamSendsStreamTrueAndPrintsInStreamOrder) {
  // The empty line, the non-JSON line and the unknown _tag are all skipped without any message.
  // Log events go to stderr as [worker] for the stdout stream and [worker:err] for the stderr
  // stream, and the result goes to stdout pretty-printed.
  server_.route("POST", kRunPath,
                FakeResponse::lines({log_line("stdout", "hello"), "", "garbage", R"({"_tag":"other"})",
                                     log_line("stderr", "warn"), R"({"_tag":"result","result":{"ok":true}})"}));
  auto out = run(exec({"--stream", "-d", "{\"x\":1}"}));
  ASSERT_EQ(out.exit_code, 0) << out.err;
  EXPECT_EQ(out.err, "[worker] hello\n[worker:err] warn\n");
  EXPECT_EQ(out.out, "{\n  \"ok\": true\n}\n");
  auto sent = server_.requests_to(kRunPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body, std::string(R"({"workerId":")") + kWorkerId +
                              R"(","capabilityKey":"k","args":{"x":1},"stream":true})");
}

// The body arrives in chunks split inside multibyte characters and between a \r and its \n, with a
// whitespace-only line and a final line that has no newline. The output must show each line whole
// and only once.
TEST_F(WorkersExecE2eTest, SplitCharactersCrlfAndAnUnendedLastLine) {
  FakeResponse body;
  body.content_type = "application/x-ndjson";
  const std::string first = log_line("stdout", "caf\xc3\xa9 \xe2\x82\xac");
  const std::size_t split = first.find("\xa9");  // inside the two bytes of U+00E9
  const std::size_t split2 = first.find("\x82");  // inside the three bytes of U+20AC
  // The third chunk ends with \r and the fourth starts with \n, so CRLF must be joined across
  // chunks. The whitespace-only line "  " between CRLFs is skipped.
  body.chunks = {first.substr(0, split), first.substr(split, split2 - split), first.substr(split2) + "\r",
                 "\n" + log_line("stdout", "two") + "\r\n  \r\n",
                 R"({"_tag":"result","result":1})"};
  // The 50 ms pause between chunks makes it likely that each chunk is read on its own.
  body.chunk_delay = std::chrono::milliseconds(50);
  server_.route("POST", kRunPath, body);
  auto out = run(exec({"--stream", "-d", "{}"}));
  ASSERT_EQ(out.exit_code, 0) << out.err;
  EXPECT_EQ(out.err, "[worker] caf\xc3\xa9 \xe2\x82\xac\n[worker] two\n");
  // The result line has no newline after it, yet it is still parsed once the body ends.
  EXPECT_EQ(out.out, "1\n");
}

TEST_F(WorkersExecE2eTest, ErrorThenResultPrintsBothAndFails) {
  // Each error event is printed as its own "error:" line. A result after them is still printed to
  // stdout, but the exit code is 5.
  server_.route("POST", kRunPath,
                FakeResponse::lines({R"({"_tag":"error","error":"first"})", R"({"_tag":"error","error":"second"})",
                                     R"({"_tag":"result","result":"late"})"}));
  auto out = run(exec({"--stream", "-d", "{}"}));
  EXPECT_EQ(out.exit_code, 5);
  EXPECT_EQ(out.out, "\"late\"\n");
  EXPECT_EQ(out.err, std::string("error: first\nerror: second\n") + kRunFailed);
}

TEST_F(WorkersExecE2eTest, StreamWithoutResultOrErrorWasCut) {
  // Two cases: a stream with only log lines, and an empty stream. Neither has a result or an error
  // line, and both count as a cut stream.
  for (const std::vector<std::string>& lines :
       {std::vector<std::string>{log_line("stdout", "only logs")}, std::vector<std::string>{}}) {
    server_.route("POST", kRunPath, FakeResponse::lines(lines));
    auto out = run(exec({"--stream", "-d", "{}"}));
    EXPECT_EQ(out.exit_code, 5);
    EXPECT_EQ(out.out, "");
    const std::string shown = lines.empty() ? "" : "[worker] only logs\n";
    EXPECT_EQ(out.err, shown + "error: Failed to read exec stream\n");
    // The same route answers a verbose run, whose extra output names why reading failed.
    auto verbose = run({"-v", "workers", "exec", "k", "--worker-id", kWorkerId, "--stream", "-d", "{}"});
    EXPECT_NE(verbose.err.find("the stream ended before a result line"), std::string::npos) << verbose.err;
  }
}

TEST_F(WorkersExecE2eTest, ResetMidBodyIsAReadFailureAfterTheLinesBefore) {
  const std::string shown = log_line("stdout", "before") + "\n";
  // The raw server promises 500 more bytes than it sends before the connection ends. The one full
  // line is shown before the read failure, and nothing goes to stdout.
  RawHttpServer raw(RawHttpServer::reply(200, "OK", "application/x-ndjson", shown.size() + 500, shown));
  BrvRunOptions options = options_;
  // Points the program at the raw server instead of the fake service for this run only.
  options.env.push_back({"BRIVEL_BASE_URL", raw.base_url()});
  auto out = run(exec({"--stream", "-d", "{}"}), options);
  EXPECT_EQ(out.exit_code, 5);
  EXPECT_EQ(out.out, "");
  EXPECT_EQ(out.err, "[worker] before\nerror: Failed to read exec stream\n");
}

// The time at which each of `needles` first appeared on the child's standard
// error, and when the child's standard error closed.
struct Arrivals {
  // seen[i] is when needles[i] was first found. Needles are matched strictly in order, so
  // seen.size() is how many in a row were found.
  std::vector<Clock::time_point> seen;
  // Set when stderr reached end of file, or when the loop stopped on a poll error or the deadline.
  Clock::time_point closed;
  std::string err;
  // Stays -1 if the child could not be spawned or did not exit in time.
  int exit_code = -1;
};

// Runs argv with stdin and stdout closed off and stderr piped. It polls in 200 ms steps until
// stderr ends, with a 30 s overall limit, and records the time each needle first appears.
Arrivals watch_stderr(const std::vector<std::string>& argv, const EnvMap& env, const std::filesystem::path& cwd,
                      const std::vector<std::string>& needles) {
  platform::SpawnOptions spawn_options;
  spawn_options.argv = argv;
  spawn_options.cwd = cwd;
  spawn_options.env = to_env_strings(env);
  spawn_options.stdin_mode = platform::Stdio::Null;
  spawn_options.stdout_mode = platform::Stdio::Null;
  spawn_options.stderr_mode = platform::Stdio::Pipe;
  platform::Spawned spawned = platform::spawn(spawn_options);
  Arrivals arrivals;
  // If the spawn failed, all fields keep their defaults, so exit_code is -1 and seen is empty.
  if (!spawned.ok()) return arrivals;
  platform::Child& child = *spawned.child;
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
  for (;;) {
    pollfd fd{child.stderr_fd(), POLLIN, 0};
    if (::poll(&fd, 1, 200) < 0 || Clock::now() > deadline) break;
    // A poll timeout with nothing to read loops back so the deadline gets checked again.
    if (fd.revents == 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(child.stderr_fd(), buffer, sizeof buffer);
    // Zero means the child closed stderr. A negative value is a read error. Either way, watching
    // stops.
    if (n <= 0) break;
    arrivals.err.append(buffer, static_cast<std::size_t>(n));
    // Each search runs over all text so far, so a needle split across two reads still matches.
    // Needles found in the same read all get the same time.
    while (arrivals.seen.size() < needles.size() && arrivals.err.find(needles[arrivals.seen.size()]) != std::string::npos) {
      arrivals.seen.push_back(Clock::now());
    }
  }
  // Taken before waiting for the exit, so it is the moment stderr closed.
  arrivals.closed = Clock::now();
  auto status = wait_with_deadline(child);
  if (status) arrivals.exit_code = status->code;
  return arrivals;
}

// The fake service waits 1000 ms before each next line. This test checks that each log line
// reaches stderr right away, rather than when the whole body has been read.
TEST_F(WorkersExecE2eTest, EachLineIsShownBeforeTheNextChunkIsSent) {
  const auto gap = std::chrono::milliseconds(1000);
  server_.route("POST", kRunPath,
                FakeResponse::lines({log_line("stdout", "one"), log_line("stderr", "two"),
                                     R"({"_tag":"result","result":{}})"},
                                    gap));
  // The binary is started directly rather than through run(), so that stderr can be timestamped
  // while the program is still running.
  std::vector<std::string> argv = {brv_binary()};
  for (const std::string& arg : exec({"--stream", "-d", "{}"})) argv.push_back(arg);
  // The same environment and working directory that run() would use with options_.
  Arrivals arrivals = watch_stderr(argv, sandbox_.environment(options_), sandbox_.work(),
                                   {"[worker] one\n", "[worker:err] two\n"});
  ASSERT_EQ(arrivals.exit_code, 0) << arrivals.err;
  // Both needles must be found, or the time checks below would index past the end of seen.
  ASSERT_EQ(arrivals.seen.size(), 2u) << arrivals.err;
  // Each line came a good part of a gap before the chunk after it.
  const auto margin = std::chrono::milliseconds(400);
  // The second line waits for a gap, so the first must show at least 400 ms before it. If output
  // were held back, both would arrive together.
  EXPECT_GT(arrivals.seen[1] - arrivals.seen[0], margin);
  // The result line comes one gap after the second log line, and stderr closes only after that.
  EXPECT_GT(arrivals.closed - arrivals.seen[1], margin);
}

}  // namespace
}  // namespace brv::testing
