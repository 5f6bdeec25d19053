// `brv workers runs logs` of a long log against curl fetching the same
// answer, in one run, for three kinds of log: plain lines (an escaped line
// feed at the end of each) and escape-dense ones (an escaped quote pair, a
// `\u00e9` and a line feed in every line), both served by a loopback
// server of this program with brv's output checked byte for byte against
// the decoded log; and a log as servers write it: a Python loopback server
// (/usr/bin/python3, TCP_NODELAY) answering with json.dumps of lines that
// carry quotes, an e with an accent, a check mark and a line feed (escaped
// as `\"`, `\u00e9`, `\u2713` and `\n`, as JSON encoders do by default),
// both sides writing to /dev/null (brv's output is checked in a run of its
// own). For each: the median wall and CPU times, their ratios beside the
// goal (at most 2x curl) and brv's peak memory above its base (its peak for
// an empty log) beside the log's size (at most 1.2x).
//
//   run_logs_bench [MEGABYTES] [RUNS]     (default 20 MB, 5 runs)

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "bench_kit.h"
#include "support/temp_dir.h"

namespace {

constexpr double kGoalRatio = 2.0;
constexpr double kGoalMemory = 1.2;
constexpr const char* kWorkerId = "0f8fad5b-d9cb-469f-a165-70867728950e";
constexpr const char* kRunId = "7c9e6679-7425-40de-944b-e07fc1f90ae7";

// One line of a log: its text in the JSON answer and decoded.
struct LogLine {
  std::string raw;
  std::string decoded;
};

LogLine plain_line(std::size_t i) {
  std::string text = "2026-01-01T00:00:" + std::to_string(i % 60) + "Z step " + std::to_string(i) +
                     " fetched 100 items from /api/items page " + std::to_string(i % 7);
  return {text + "\\n", text + "\n"};
}

LogLine dense_line(std::size_t i) {
  const std::string head = "2026-01-01T00:00:" + std::to_string(i % 60) + "Z step " + std::to_string(i) + " ";
  return {head + "\\\"caf\\u00e9\\\" fetched 100 items\\n", head + "\"caf\xC3\xA9\" fetched 100 items\n"};
}

// Writes the answer {"logs":"...","runId":"x"} with about `megabytes` of
// log and the decoded log beside it.
void write_answer(const std::string& answer_path, const std::string& log_path, std::size_t megabytes,
                  LogLine (*line_of)(std::size_t)) {
  std::ofstream answer(answer_path, std::ios::binary);
  std::ofstream log(log_path, std::ios::binary);
  answer << R"({"logs":")";
  std::size_t decoded = 0;
  for (std::size_t i = 0; decoded < megabytes * 1024 * 1024; ++i) {
    const LogLine line = line_of(i);
    answer << line.raw;
    log << line.decoded;
    decoded += line.decoded.size();
  }
  answer << R"(","runId":"x"})";
}

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const char* verdict(bool met) { return met ? "met" : "missed"; }

// The Python loopback server: builds a log of about MEGABYTES (decoded),
// writes it decoded to EXPECTED, prints its port and answers every POST
// with {"logs": ..., "runId": "x"} as json.dumps writes it.
constexpr const char* kPythonServer = R"(
import json, sys
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
megabytes, expected = int(sys.argv[1]), sys.argv[2]
lines, size, i = [], 0, 0
while size < megabytes * 1024 * 1024:
    line = f'2026-01-01T00:00:{i % 60:02d}.{i % 1000:03d}Z INFO step {i}: fetched "caf\u00e9" items \u2713 {i % 97} left\n'
    lines.append(line)
    size += len(line.encode())
    i += 1
log = ''.join(lines)
body = json.dumps({'logs': log, 'runId': 'x'}).encode()
with open(expected, 'wb') as f:
    f.write(log.encode())

class Handler(BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'
    disable_nagle_algorithm = True
    def do_POST(self):
        self.rfile.read(int(self.headers.get('Content-Length', 0)))
        self.send_response(200)
        self.send_header('Content-Type', 'application/json')
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *args):
        pass

server = ThreadingHTTPServer(('127.0.0.1', 0), Handler)
print(server.server_address[1], len(body), flush=True)
server.serve_forever()
)";

// The Python server, running until this object goes.
class PythonServer {
public:
  PythonServer(std::size_t megabytes, const std::string& expected_path) {
    int out[2];
    if (::pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string size = std::to_string(megabytes);
    std::vector<char*> argv = {const_cast<char*>("/usr/bin/python3"), const_cast<char*>("-c"),
                               const_cast<char*>(kPythonServer), const_cast<char*>(size.c_str()),
                               const_cast<char*>(expected_path.c_str()), nullptr};
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string line;
    char c = 0;
    while (pid_ > 0 && ::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    if (std::sscanf(line.c_str(), "%d %zu", &port_, &answer_bytes_) != 2) port_ = 0;
  }
  ~PythonServer() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  PythonServer(const PythonServer&) = delete;
  PythonServer& operator=(const PythonServer&) = delete;

  bool running() const { return port_ > 0; }
  std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::size_t answer_bytes() const { return answer_bytes_; }

private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::size_t answer_bytes_ = 0;
};

// Prints one kind's figures; whether they meet the goals.
bool report(const char* name, double log_bytes, double answer_bytes, int runs, const brv::bench::Measured& b,
            const brv::bench::Measured& c, const brv::bench::Measured& base) {
  const double wall = b.seconds / c.seconds;
  const double cpu = b.cpu_seconds / c.cpu_seconds;
  const double memory = static_cast<double>(b.peak_kib - base.peak_kib) * 1024.0 / log_bytes;
  std::printf("workers runs logs, %s, %.1f MiB log, %.1f MiB answer (median of %d)\n", name, log_bytes / 1048576.0,
              answer_bytes / 1048576.0, runs);
  std::printf("  wall: brv %.3f s, curl %.3f s, ratio %.2f (goal <= %.1f: %s)\n", b.seconds, c.seconds, wall,
              kGoalRatio, verdict(wall <= kGoalRatio));
  std::printf("  CPU:  brv %.3f s, curl %.3f s, ratio %.2f (goal <= %.1f: %s)\n", b.cpu_seconds, c.cpu_seconds, cpu,
              kGoalRatio, verdict(cpu <= kGoalRatio));
  std::printf("  brv peak RSS %.1f MiB, %.1f MiB above its base = %.2fx the log (goal <= %.1f: %s); curl %.1f MiB\n",
              brv::bench::mib(b.peak_kib), brv::bench::mib(b.peak_kib - base.peak_kib), memory, kGoalMemory,
              verdict(memory <= kGoalMemory), brv::bench::mib(c.peak_kib));
  return wall <= kGoalRatio && cpu <= kGoalRatio && memory <= kGoalMemory;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t megabytes = argc > 1 ? static_cast<std::size_t>(std::atol(argv[1])) : 20;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  brv::bench::unset_proxies();
  brv::testing::TempDir dir;
  const std::string answer = (dir / "answer.json").string();

  brv::bench::BenchServer server([&](const brv::bench::BenchRequest&) {
    brv::bench::BenchReply reply;
    reply.file = answer;
    return reply;
  });
  const std::string url = server.base_url() + "/api/v3/workersGetRunLogs";

  brv::bench::RunSpec ours;
  ours.argv = {brv::bench::brv_path(), "workers", "runs", "logs", kRunId, "--worker-id", kWorkerId};
  ours.env = brv::bench::brv_env(dir.path().string(), server.base_url());
  ours.stdout_path = (dir / "log.out").string();
  brv::bench::RunSpec theirs;
  theirs.argv = {"curl", "-sS", "-f", "-X", "POST", "-H", "Content-Type: application/json", "-H",
                 "Authorization: Bearer tok-bench", "--data", "{}", "-o", (dir / "curl.out").string(), url};

  const struct {
    const char* name;
    LogLine (*line_of)(std::size_t);
  } kinds[] = {{"plain lines", plain_line}, {"escape-dense lines", dense_line}};
  write_answer(answer, (dir / "expected.log").string(), 0, plain_line);
  const auto base = brv::bench::median_of(3, ours);
  if (!base) return 1;
  std::printf("brv on an empty log (its fixed cost): wall %.3f s, CPU %.3f s, peak RSS %.1f MiB\n", base->seconds,
              base->cpu_seconds, brv::bench::mib(base->peak_kib));
  bool all_met = true;
  for (const auto& kind : kinds) {
    const std::string expected_path = (dir / "expected.log").string();
    write_answer(answer, expected_path, megabytes, kind.line_of);
    const std::string expected = file_text(expected_path);

    auto both = brv::bench::side_by_side(runs, ours, theirs);
    if (!both) return 1;
    if (file_text(ours.stdout_path) != expected) {
      std::fprintf(stderr, "%s: brv's output differs from the log\n", kind.name);
      return 1;
    }
    all_met = report(kind.name, static_cast<double>(expected.size()),
                     static_cast<double>(std::filesystem::file_size(answer)), runs, both->first, both->second, *base) &&
              all_met;
  }

  // A log as servers write it, both sides writing to /dev/null.
  const std::string python_expected = (dir / "python-expected.log").string();
  PythonServer python(megabytes, python_expected);
  if (!python.running()) {
    std::fprintf(stderr, "bench: the Python server did not start\n");
    return 1;
  }
  brv::bench::RunSpec checked = ours;
  checked.env = brv::bench::brv_env(dir.path().string(), python.base_url());
  if (brv::bench::measure(checked).exit_code != 0 || file_text(checked.stdout_path) != file_text(python_expected)) {
    std::fprintf(stderr, "as servers write it: brv's output differs from the log\n");
    return 1;
  }
  brv::bench::RunSpec ours_null = checked;
  ours_null.stdout_path = "/dev/null";
  brv::bench::RunSpec theirs_null = theirs;
  theirs_null.argv = {"curl", "-sS", "-f", "-X", "POST", "-H", "Content-Type: application/json", "-H",
                      "Authorization: Bearer tok-bench", "--data", "{}", "-o", "/dev/null",
                      python.base_url() + "/api/v3/workersGetRunLogs"};
  auto both = brv::bench::side_by_side(runs, ours_null, theirs_null);
  if (!both) return 1;
  all_met = report("as servers write it (Python server, output to /dev/null)",
                   static_cast<double>(std::filesystem::file_size(python_expected)),
                   static_cast<double>(python.answer_bytes()), runs, both->first, both->second, *base) &&
            all_met;
  std::printf("%s\n", all_met ? "all goals met" : "some goals missed");
  return 0;
}
