// Uploads one large file (1 GiB by default) to a loopback sink with
// `brv files create` (multi-part: create, 5 MiB+ parts, complete) and with
// `curl --data-binary @file` in the same run, and compares wall time and
// brv's peak resident size (as `/usr/bin/time -v` reports it).
//
//   upload_bench [MEBIBYTES]     (default 1024; each side runs twice, best kept)
//
// `curl --data-binary @file` reads the file into memory and refuses files of
// 1 GiB or more, so the file is one byte short of the size asked for.

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <spawn.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/brv_runner.h"
#include "support/temp_dir.h"

// Both children are started with this environment, so the proxy removals and the setenv calls in
// main reach brv and curl.
extern char** environ;

namespace {

// An HTTP/1.1 server on 127.0.0.1 that reads every request body (by
// Content-Length or chunked) and keeps only its length. File-upload paths
// get the answers `brv files create` expects; anything else gets "{}".
class SinkServer {
public:
  // The address is zero-initialised, so the port is 0 and the kernel picks a free loopback port;
  // getsockname reads it back. The accept thread starts only after port_ is set, so base_url is
  // ready once the constructor returns.
  SinkServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listener_, 16);
    socklen_t len = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { accept_loop(); });
  }
  // Shutting down the listener makes the blocked accept4 fail, which ends accept_loop so join can
  // return. Connection threads are detached and are not waited for.
  ~SinkServer() {
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    thread_.join();
  }

  std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  unsigned long long body_bytes() const { return body_bytes_; }

private:
  // Each connection is served on its own detached thread, so concurrent uploads from brv do not
  // wait on one another. The loop ends on the first accept4 failure.
  void accept_loop() {
    for (;;) {
      int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) return;
      int on = 1;
      ::setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      std::thread([this, connection] {
        serve(connection);
        ::close(connection);
      }).detach();
    }
  }

  // Buffered reading of one connection.
  struct Reader {
    // Unread bytes are buffer[begin, end); the buffer is 1 MiB and never grows.
    int fd;
    std::vector<char> buffer = std::vector<char>(1 << 20);
    std::size_t begin = 0, end = 0;
    // When everything is consumed, the indices are reset to 0 so the whole buffer is reused. A
    // false result means end of stream or a read error.
    bool fill() {
      if (begin == end) begin = end = 0;
      if (end == buffer.size()) return true;
      ssize_t n = ::read(fd, buffer.data() + end, buffer.size() - end);
      if (n <= 0) return false;
      end += static_cast<std::size_t>(n);
      return true;
    }
    // A trailing CR is dropped, so CRLF and bare LF lines come out the same. It returns false if
    // the stream ends before a LF.
    bool line(std::string& out) {
      out.clear();
      for (;;) {
        for (; begin < end; ++begin) {
          char c = buffer[begin];
          if (c == '\n') {
            ++begin;
            if (!out.empty() && out.back() == '\r') out.pop_back();
            return true;
          }
          out.push_back(c);
        }
        if (!fill()) return false;
      }
    }
    // Discards count bytes without copying them, adding each slice to total as it goes. A 5 MiB
    // part therefore needs at least five 1 MiB fills, and body_bytes_ grows while the upload is
    // still running.
    bool skip(unsigned long long count, std::atomic<unsigned long long>& total) {
      while (count > 0) {
        if (begin == end && !fill()) return false;
        const auto take = std::min<unsigned long long>(count, end - begin);
        begin += take;
        count -= take;
        total += take;
      }
      return true;
    }
  };

  // Requests on one connection are handled in turn (keep-alive). End of stream or an empty request
  // line ends the connection.
  void serve(int connection) {
    Reader in{connection};
    std::string line;
    for (;;) {
      if (!in.line(line) || line.empty()) return;
      // The target is the text between the first and last spaces; "POST /v1/file_uploads HTTP/1.1"
      // gives "/v1/file_uploads".
      const std::string target = line.substr(line.find(' ') + 1, line.rfind(' ') - line.find(' ') - 1);
      unsigned long long length = 0;
      bool chunked = false;
      while (in.line(line) && !line.empty()) {
        // Header names are lowercased so the prefix checks ignore case. The 15 skips
        // "content-length:", and strtoull skips the space after it.
        for (char& c : line) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (line.rfind("content-length:", 0) == 0) length = std::strtoull(line.c_str() + 15, nullptr, 10);
        if (line.rfind("transfer-encoding:", 0) == 0 && line.find("chunked") != std::string::npos) chunked = true;
      }
      // Each chunk is a hex size line, its data, then the CRLF after the data, which is read as an
      // empty line. The zero-size chunk stops the loop after that one extra line.
      if (chunked) {
        for (;;) {
          if (!in.line(line)) return;
          const unsigned long long size = std::strtoull(line.c_str(), nullptr, 16);
          if (!in.skip(size, body_bytes_) || !in.line(line)) return;
          if (size == 0) break;
        }
      } else if (!in.skip(length, body_bytes_)) {
        return;
      }
      std::string body = "{}";
      // The exact create path gets a pending upload. Any target containing "/complete" gets an
      // uploaded one, and part uploads fall through to "{}".
      if (target == "/v1/file_uploads") body = R"({"id":"fu_bench","status":"pending"})";
      if (target.find("/complete") != std::string::npos) body = R"({"id":"fu_bench","status":"uploaded"})";
      const std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                std::to_string(body.size()) + "\r\n\r\n" + body;
      if (::write(connection, reply.data(), reply.size()) != static_cast<ssize_t>(reply.size())) return;
    }
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<unsigned long long> body_bytes_{0};
  std::thread thread_;
};

// A seconds value of -1 marks a run that could not be spawned or did not exit with 0.
struct Timed {
  double seconds = -1;
  long peak_kib = 0;  // from /usr/bin/time -v, 0 when not asked
};

// Runs argv with standard input from `input` (when given) and standard
// output discarded; with `measure_rss` under /usr/bin/time -v.
Timed timed_run(std::vector<std::string> args, const std::string& input, bool measure_rss,
                const std::string& time_log) {
  // The wall time then includes /usr/bin/time's own start-up, and the RSS it reports is that of
  // the command it runs.
  if (measure_rss) args.insert(args.begin(), {"/usr/bin/time", "-v", "-o", time_log});
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // With no input, the child inherits this process's standard input.
  if (!input.empty()) posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  Timed timed;
  auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return timed;
  int status = 0;
  waitpid(pid, &status, 0);
  std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  // A signal or a non-zero exit leaves seconds at -1, which main treats as a failed run.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return timed;
  timed.seconds = elapsed.count();
  if (measure_rss) {
    std::ifstream log(time_log);
    std::string line;
    const std::string label = "Maximum resident set size (kbytes):";
    // If the label appears more than once, the last match wins.
    while (std::getline(log, line)) {
      if (auto at = line.find(label); at != std::string::npos) {
        timed.peak_kib = std::atol(line.c_str() + at + label.size());
      }
    }
  }
  return timed;
}

}  // namespace

int main(int argc, char** argv) {
  const unsigned long long mebibytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1024;
  // 1024 MiB gives (1024 << 20) - 1 = 1073741823 bytes, just under curl's 1 GiB limit.
  const unsigned long long size = (mebibytes << 20) - 1;
  for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
    ::unsetenv(name);
  }

  brv::testing::TempDir dir;
  const std::string file = (dir / "upload.bin").string();
  {
    std::ofstream out(file, std::ios::binary);
    std::string block(1 << 20, '\0');
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>((i * 131) ^ (i >> 7));
    for (unsigned long long i = 0; i < mebibytes; ++i) {
      // Only the final block is written one byte short, so the file's length equals size.
      const std::size_t n = i + 1 < mebibytes ? block.size() : block.size() - 1;
      out.write(block.data(), static_cast<std::streamsize>(n));
    }
  }
  std::filesystem::create_directories(dir / "home");
  std::filesystem::create_directories(dir / "tmp");

  // The server starts first because its URL goes into BRIVEL_API_BASE_URL.
  SinkServer server;
  ::setenv("HOME", (dir / "home").c_str(), 1);
  ::setenv("BRIVEL_HOME", (dir / "home").c_str(), 1);
  ::setenv("BRIVEL_KEYRING", "0", 1);
  ::setenv("TMPDIR", (dir / "tmp").c_str(), 1);
  ::setenv("BRIVEL_API_TOKEN", "tok_bench", 1);
  ::setenv("BRIVEL_API_VERSION", "2026-03-11", 1);
  ::setenv("BRIVEL_API_BASE_URL", server.base_url().c_str(), 1);

  const std::string time_log = (dir / "time.log").string();
  Timed brv_best, curl_best;
  // brv keeps its fastest time but its highest peak over both rounds, so the memory figure is not
  // softened by picking a run. curl keeps the whole record of its fastest round.
  for (int round = 0; round < 2; ++round) {
    Timed b = timed_run({brv::testing::brv_binary(), "files", "create", "--json"}, file, true, time_log);
    Timed c = timed_run({"curl", "-sS", "-f", "-o", "/dev/null", "--data-binary", "@" + file,
                         server.base_url() + "/sink"},
                        "", false, time_log);
    if (b.seconds < 0 || c.seconds < 0) {
      std::fprintf(stderr, "a run failed (brv %.3f, curl %.3f)\n", b.seconds, c.seconds);
      return 1;
    }
    if (brv_best.seconds < 0 || b.seconds < brv_best.seconds) brv_best.seconds = b.seconds;
    brv_best.peak_kib = std::max(brv_best.peak_kib, b.peak_kib);
    if (curl_best.seconds < 0 || c.seconds < curl_best.seconds) curl_best = c;
  }
  // Two rounds, with each uploader sending at least size body bytes, give a floor of 4 * size.
  // brv's create and complete bodies add to this.
  if (server.body_bytes() < 4 * size) {
    std::fprintf(stderr, "the sink saw %llu bytes, expected at least %llu\n", server.body_bytes(), 4 * size);
    return 1;
  }
  // The goals are at most 2x curl's time and at most 64 MiB of peak RSS. Both are only reported,
  // and the exit code is 0 either way.
  const double ratio = brv_best.seconds / curl_best.seconds;
  const double peak_mib = static_cast<double>(brv_best.peak_kib) / 1024.0;
  std::printf("upload of %llu bytes: brv %.2f s, curl %.2f s, ratio %.2f (goal <= 2: %s)\n", size,
              brv_best.seconds, curl_best.seconds, ratio, ratio <= 2.0 ? "met" : "missed");
  std::printf("brv peak RSS %.1f MiB (goal <= 64 MiB: %s)\n", peak_mib, peak_mib <= 64.0 ? "met" : "missed");
  return 0;
}
