// `brv workers runs logs` of a long log against curl fetching the same
// answer, in one run: the median times, their ratio beside the goal (at most
// 2x curl) and brv's peak memory beside the log's size (at most 1.2x).
//
//   run_logs_bench [MEGABYTES] [RUNS]     (default 50 MB, 5 runs)

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench_kit.h"
#include "support/temp_dir.h"

namespace {

constexpr double kGoalRatio = 2.0;
constexpr double kGoalMemory = 1.2;
constexpr const char* kWorkerId = "0f8fad5b-d9cb-469f-a165-70867728950e";
constexpr const char* kRunId = "7c9e6679-7425-40de-944b-e07fc1f90ae7";

// The answer {"logs":"..."} with about `megabytes` of log lines in it
// (escaped line feeds and quotes, some multi-byte text); returns the
// length of the decoded log.
std::size_t write_answer(const std::string& path, std::size_t megabytes) {
  std::ofstream out(path, std::ios::binary);
  out << R"({"logs":")";
  std::size_t decoded = 0;
  std::string line;
  for (std::size_t i = 0; decoded < megabytes * 1024 * 1024; ++i) {
    line = "2026-01-01T00:00:" + std::to_string(i % 60) + "Z step " + std::to_string(i) +
           (i % 5 == 0 ? " \\\"caf\xC3\xA9\\\" \\t done" : " fetched 100 items from /api/items") + "\\n";
    out << line;
    decoded += line.size() - (i % 5 == 0 ? 4 : 1);  // the escapes' backslashes
  }
  out << R"(","runId":"x"})";
  return decoded;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t megabytes = argc > 1 ? static_cast<std::size_t>(std::atol(argv[1])) : 50;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  brv::bench::unset_proxies();
  brv::testing::TempDir dir;
  const std::string answer = (dir / "answer.json").string();
  const std::size_t log_bytes = write_answer(answer, megabytes);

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

  auto both = brv::bench::side_by_side(runs, ours, theirs);
  if (!both) return 1;
  const auto& [b, c] = *both;
  std::ifstream written(ours.stdout_path, std::ios::binary | std::ios::ate);
  if (static_cast<std::size_t>(written.tellg()) != log_bytes) {
    std::fprintf(stderr, "brv wrote %lld bytes, the log has %zu\n", static_cast<long long>(written.tellg()), log_bytes);
    return 1;
  }
  const double ratio = b.seconds / c.seconds;
  const double memory = static_cast<double>(b.peak_kib) * 1024.0 / static_cast<double>(log_bytes);
  std::printf("workers runs logs, %.1f MiB log (median of %d)\n", log_bytes / 1048576.0, runs);
  std::printf("  brv %.3f s, curl %.3f s\n", b.seconds, c.seconds);
  std::printf("  ratio brv/curl %.2f (goal <= %.1f: %s)\n", ratio, kGoalRatio, ratio <= kGoalRatio ? "met" : "missed");
  std::printf("  brv peak RSS %.1f MiB = %.2fx the log (goal <= %.1f: %s); curl, which holds no body, %.1f MiB\n",
              brv::bench::mib(b.peak_kib), memory, kGoalMemory, memory <= kGoalMemory ? "met" : "missed",
              brv::bench::mib(c.peak_kib));
  return 0;
}
