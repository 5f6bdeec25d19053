// `brv workers tui` left idle on a pseudo-terminal with 1,000 workers,
// whose health sweep asks the loopback server for each worker's sync
// status every few seconds. Prints the CPU time brv used over the run
// beside the goal (under 0.3 s in 30 s) and the most requests the server
// saw in flight at once: the sweep keeps at most 8, beside which the
// selected worker's own loads (at most 4) may run.
//
//   tui_bench [SECONDS]     (default 30)

#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "bench_kit.h"
#include "support/pty_process.h"
#include "support/temp_dir.h"

namespace {

constexpr double kGoalCpuPer30s = 0.3;
constexpr std::size_t kGoalInFlight = 8 + 4;
constexpr int kWorkers = 1000;

// User and system CPU seconds of process `pid` so far.
double cpu_seconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; fields >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) {
      stime = std::stoull(field);
      break;
    }
  }
  return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
  brv::bench::unset_proxies();
  brv::testing::TempDir dir;

  std::string workers = R"({"workers":[)";
  for (int i = 0; i < kWorkers; ++i) {
    char id[40];
    std::snprintf(id, sizeof id, "0f8fad5b-d9cb-469f-a165-%012d", i);
    if (i > 0) workers += ',';
    workers += R"({"workerId":")" + std::string(id) + R"(","name":"worker-)" + std::to_string(i) +
               R"(","spaceId":"ws-bench","createdAt":"2024-05-01T10:00:00Z","updatedAt":"2024-05-02T11:30:00Z"})";
  }
  workers += "]}";

  std::atomic<int> in_flight{0};
  std::atomic<int> most_in_flight{0};
  std::atomic<std::size_t> sweeps{0};
  brv::bench::BenchServer server([&](const brv::bench::BenchRequest& request) {
    brv::bench::BenchReply reply;
    if (request.target.find("ListWorkers") != std::string::npos) {
      reply.body = workers;
      return reply;
    }
    const int now = ++in_flight;
    for (int seen = most_in_flight.load(); now > seen && !most_in_flight.compare_exchange_weak(seen, now);) {
    }
    if (request.target.find("GetSyncStatus") != std::string::npos) ++sweeps;
    // A service that takes a moment to answer.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    reply.body = request.target.find("GetSyncStatus") != std::string::npos ? R"({"syncTasks":[]})" : "{}";
    --in_flight;
    return reply;
  });

  brv::testing::EnvMap env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::size_t eq = entry.find('=');
    if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const auto& [name, value] : brv::bench::brv_env(dir.path().string(), server.base_url())) env[name] = value;
  env.erase("NO_COLOR");
  env["TERM"] = "xterm-256color";
  auto pty = brv::testing::PtyProcess::start({brv::bench::brv_path(), "workers", "tui"}, env, dir.path(),
                                             brv::testing::PtySize{40, 120});
  if (!pty || !pty->wait_for("worker-0", std::chrono::seconds(20))) {
    std::fprintf(stderr, "the UI did not show the workers\n");
    return 1;
  }
  const double start_cpu = cpu_seconds(pty->pid());
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) pty->read_available(std::chrono::milliseconds(200));
  const double used = cpu_seconds(pty->pid()) - start_cpu;
  pty->send("q");
  pty->wait_exit(std::chrono::seconds(10));

  const double per_30s = used * 30.0 / seconds;
  std::printf("workers tui, %d workers, idle for %d s\n", kWorkers, seconds);
  std::printf("  brv CPU %.2f s (%.2f s per 30 s; goal < %.1f: %s)\n", used, per_30s, kGoalCpuPer30s,
              per_30s < kGoalCpuPer30s ? "met" : "missed");
  std::printf("  sync-status requests %zu, most in flight at once %d (goal <= %zu, the sweep's 8 and a selection's 4: %s)\n", sweeps.load(),
              most_in_flight.load(), kGoalInFlight,
              static_cast<std::size_t>(most_in_flight.load()) <= kGoalInFlight ? "met" : "missed");
  return 0;
}
