// `brv workers runs logs` of a long log against curl fetching the same
// answer, in one run, for two kinds of log: plain lines (an escaped line
// feed at the end of each) and escape-dense ones (an escaped quote pair, a
// `\u00e9` and a line feed in every line). For each: the median wall and
// CPU times, their ratios beside the goal (at most 2x curl) and brv's peak
// memory above its base (its peak for an empty log) beside the log's size
// (at most 1.2x). brv's output is checked byte for byte against the
// decoded log.
//
//   run_logs_bench [MEGABYTES] [RUNS]     (default 20 MB, 5 runs)

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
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
    const auto& [b, c] = *both;
    if (file_text(ours.stdout_path) != expected) {
      std::fprintf(stderr, "%s: brv's output differs from the log\n", kind.name);
      return 1;
    }
    const double wall = b.seconds / c.seconds;
    const double cpu = b.cpu_seconds / c.cpu_seconds;
    const double memory =
        static_cast<double>(b.peak_kib - base->peak_kib) * 1024.0 / static_cast<double>(expected.size());
    std::printf("workers runs logs, %s, %.1f MiB log, %.1f MiB answer (median of %d)\n", kind.name,
                expected.size() / 1048576.0, std::filesystem::file_size(answer) / 1048576.0, runs);
    std::printf("  wall: brv %.3f s, curl %.3f s, ratio %.2f (goal <= %.1f: %s)\n", b.seconds, c.seconds, wall,
                kGoalRatio, verdict(wall <= kGoalRatio));
    std::printf("  CPU:  brv %.3f s, curl %.3f s, ratio %.2f (goal <= %.1f: %s)\n", b.cpu_seconds, c.cpu_seconds,
                cpu, kGoalRatio, verdict(cpu <= kGoalRatio));
    std::printf("  brv peak RSS %.1f MiB, %.1f MiB above its base = %.2fx the log (goal <= %.1f: %s); curl %.1f MiB\n",
                brv::bench::mib(b.peak_kib), brv::bench::mib(b.peak_kib - base->peak_kib), memory, kGoalMemory,
                verdict(memory <= kGoalMemory), brv::bench::mib(c.peak_kib));
    all_met = all_met && wall <= kGoalRatio && cpu <= kGoalRatio && memory <= kGoalMemory;
  }
  std::printf("%s\n", all_met ? "all goals met" : "some goals missed");
  return 0;
}
