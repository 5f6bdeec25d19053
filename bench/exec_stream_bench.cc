// `brv workers exec --stream` reading a long stream of log lines from the
// loopback server, against `curl -N` fetching the same answer, in one run.
// Prints the median times, their ratio beside the goal (at most 2x curl)
// and brv's peak memory, which must stay flat (the same for a short and a
// long stream).
//
//   exec_stream_bench [MEGABYTES] [RUNS]     (default 200 MB, 5 runs)

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench_kit.h"
#include "support/temp_dir.h"

namespace {

constexpr double kGoalRatio = 2.0;
constexpr const char* kWorkerId = "0f8fad5b-d9cb-469f-a165-70867728950e";

// About `megabytes` of log lines (a tenth of them on stderr, some with
// multi-byte text), then the result line.
void write_stream(const std::string& path, std::size_t megabytes) {
  std::ofstream out(path, std::ios::binary);
  std::string line;
  std::size_t written = 0;
  for (std::size_t i = 0; written < megabytes * 1024 * 1024; ++i) {
    line = R"({"_tag":"log","event":{"stream":")";
    line += i % 10 == 0 ? "stderr" : "stdout";
    line += R"(","data":")";
    line += "request " + std::to_string(i) + " handled in " + std::to_string(i % 997) + " ms";
    line += i % 7 == 0 ? " caf\xc3\xa9 \xe2\x82\xac \\\"quoted\\\"" : " status=ok path=/api/items?page=3";
    line += "\"}}\n";
    out << line;
    written += line.size();
  }
  out << R"({"_tag":"result","result":{"ok":true}})" << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t megabytes = argc > 1 ? static_cast<std::size_t>(std::atol(argv[1])) : 200;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  brv::bench::unset_proxies();
  brv::testing::TempDir dir;
  const std::string long_stream = (dir / "long.ndjson").string();
  const std::string short_stream = (dir / "short.ndjson").string();
  write_stream(long_stream, megabytes);
  write_stream(short_stream, std::max<std::size_t>(1, megabytes / 20));

  std::string body_file = long_stream;
  brv::bench::BenchServer server([&](const brv::bench::BenchRequest&) {
    brv::bench::BenchReply reply;
    reply.content_type = "application/x-ndjson";
    reply.file = body_file;
    return reply;
  });
  const std::string url = server.base_url() + "/api/v3/workersRunCapability";

  brv::bench::RunSpec ours;
  ours.argv = {brv::bench::brv_path(), "workers", "exec", "k", "--worker-id", kWorkerId, "--stream", "-d", "{}"};
  ours.env = brv::bench::brv_env(dir.path().string(), server.base_url());
  brv::bench::RunSpec theirs;
  theirs.argv = {"curl", "-sS", "-N", "-f", "-X", "POST", "-H", "Content-Type: application/json", "-H",
                 "Authorization: Bearer tok-bench", "--data", "{}", "-o", "/dev/null", url};

  auto both = brv::bench::side_by_side(runs, ours, theirs);
  body_file = short_stream;
  auto small = brv::bench::median_of(1, ours);
  if (!both || !small) return 1;
  const auto& [b, c] = *both;
  const double ratio = b.seconds / c.seconds;
  std::printf("workers exec --stream, %zu MB of log lines (median of %d)\n", megabytes, runs);
  std::printf("  brv %.3f s (%.0f MB/s), curl -N %.3f s\n", b.seconds, megabytes / b.seconds, c.seconds);
  std::printf("  ratio brv/curl %.2f (goal <= %.1f: %s)\n", ratio, kGoalRatio, ratio <= kGoalRatio ? "met" : "missed");
  std::printf("  brv peak RSS %.1f MiB; %zu MB stream: %.1f MiB (flat: %s)\n", brv::bench::mib(b.peak_kib),
              std::max<std::size_t>(1, megabytes / 20), brv::bench::mib(small->peak_kib),
              b.peak_kib <= small->peak_kib + 2048 ? "yes" : "no");
  return 0;
}
