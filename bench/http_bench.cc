// Times sequential small POSTs to the loopback test server through brv's
// HTTP client against the curl program doing the same in one run (one
// connection reused, like the client's pool), and prints the ratio.
//
//   http_bench [COUNT]     (default 500; each side runs 3 times, best kept)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "api/http_client.h"
#include "support/fake_brivel.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

constexpr char kBody[] = R"({"workspaceId":"ws_bench","limit":10})";

// Child mode: one client sends `count` POSTs in sequence and returns 1 at the first error or
// non-200 status, so the parent counts the run as failed.
int run_client(const std::string& url, int count) {
  auto client = brv::api::make_http_client(brv::api::HttpSettings{});
  for (int i = 0; i < count; ++i) {
    brv::api::HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.set_body(kBody, "application/json");
    auto response = client.send(std::move(request));
    if (!response || response->status != 200) {
      std::fprintf(stderr, "request %d failed: %s\n", i, response ? "bad status" : response.error().message.c_str());
      return 1;
    }
  }
  return 0;
}

// Runs argv to its end; returns the wall time in seconds, or a negative
// number when it fails.
double timed_run(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  // The child inherits this process's environment and standard streams. A spawn failure, a
  // non-zero exit or a signal gives -1.
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return elapsed.count();
}

}  // namespace

int main(int argc, char** argv) {
  // The parent runs its own binary again with --client, so the client is timed as a fresh process
  // just as curl is.
  if (argc == 4 && std::string(argv[1]) == "--client") return run_client(argv[2], std::atoi(argv[3]));
  const int count = argc > 1 ? std::atoi(argv[1]) : 500;
  // Removing the proxy variables keeps both clients talking to the loopback server directly.
  for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
    ::unsetenv(name);
  }

  brv::testing::FakeBrivel server;
  server.route("POST", "/api/v3/bench", brv::testing::FakeResponse::json(200, R"({"ok":true})"));
  const std::string url = server.url("/api/v3/bench");

  brv::testing::TempDir dir;
  const std::string config = (dir / "curl.cfg").string();
  {
    std::ofstream out(config);
    out << "silent\nshow-error\nfail\nheader = \"Content-Type: application/json\"\n"
        << "data = \"" << R"({\"workspaceId\":\"ws_bench\",\"limit\":10})" << "\"\n";
    // The header and data lines come before every url line and no next separates them, so they
    // apply to each URL, and one curl run sends count POSTs.
    for (int i = 0; i < count; ++i) out << "url = \"" << url << "\"\noutput = \"/dev/null\"\n";
  }

  char self[4096];
  ssize_t len = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (len <= 0) return 1;
  self[len] = '\0';

  double brv_best = 1e9, curl_best = 1e9;
  // Each round times brv and then curl, and the smallest time of each side is kept.
  for (int round = 0; round < 3; ++round) {
    double b = timed_run({self, "--client", url, std::to_string(count)});
    double c = timed_run({"curl", "--config", config});
    if (b < 0 || c < 0) {
      std::fprintf(stderr, "a run failed (brv %.3f, curl %.3f)\n", b, c);
      return 1;
    }
    brv_best = std::min(brv_best, b);
    curl_best = std::min(curl_best, c);
  }
  // Three rounds of count requests from each of the two sides should all reach the server, e.g.
  // count 500 gives 3000.
  if (server.request_count() != static_cast<std::size_t>(6 * count)) {
    std::fprintf(stderr, "the server saw %zu requests, expected %d\n", server.request_count(), 6 * count);
    return 1;
  }
  const double ratio = brv_best / curl_best;
  std::printf("%d sequential POSTs: brv %.3f s, curl %.3f s, ratio %.2f (target <= 1.2: %s)\n", count, brv_best,
              curl_best, ratio, ratio <= 1.2 ? "met" : "missed");
  return 0;
}
