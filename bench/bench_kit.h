#pragma once

// What the benchmarks share: a loopback HTTP/1.1 server that keeps
// connections alive and answers at once (TCP_NODELAY, bodies from memory
// or sent from a file), and timed runs of a program with its peak memory
// as /usr/bin/time -v reports it.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace brv::bench {

// One answer: a body held in memory, or the whole of a file.
struct BenchReply {
  int status = 200;
  std::string content_type = "application/json";
  std::string body;
  // A non-empty path makes serve open the file, take Content-Length from its size and stream it
  // with sendfile, ignoring `body`.
  std::string file;  // when set, sent instead of `body`
};

// What serve hands to the handler: the first two words of the request line and exactly
// Content-Length bytes of body; no headers are kept.
struct BenchRequest {
  std::string method;
  std::string target;
  std::string body;
};

class BenchServer {
public:
  using Handler = std::function<BenchReply(const BenchRequest&)>;

  // The zeroed address has port 0, so the kernel picks a free port and getsockname reads it back
  // into port_. The acceptor starts only after that, and a failed bind or listen ends the whole
  // process with status 1.
  explicit BenchServer(Handler handler) : handler_(std::move(handler)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 1024) != 0) {
      std::perror("bench server");
      std::exit(1);
    }
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { accept_loop(); });
  }
  ~BenchServer() {
    // stopping_ is set before the listener is shut down, so the accept4 failure that the shutdown
    // causes makes accept_loop return instead of retrying.
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    acceptor_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    for (int fd : connections_) ::shutdown(fd, SHUT_RDWR);
    for (std::thread& t : workers_) t.join();
  }
  BenchServer(const BenchServer&) = delete;
  BenchServer& operator=(const BenchServer&) = delete;

  std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::size_t requests() const { return requests_; }

private:
  void accept_loop() {
    for (;;) {
      // A failed accept4 is retried unless the destructor has set stopping_.
      const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) {
        if (stopping_) return;
        continue;
      }
      int on = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      std::lock_guard<std::mutex> lock(mutex_);
      // The descriptor is recorded so the destructor can shut it down; worker threads are joined
      // only in the destructor.
      connections_.push_back(fd);
      workers_.emplace_back([this, fd] { serve(fd); });
    }
  }

  static bool send_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
      // MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising SIGPIPE. A
      // partial send advances the pointer and loops, and 0 or -1 reports failure.
      const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
      if (n <= 0) return false;
      data += n;
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }

  // buffer may already hold the start of the next request, because only the bytes of the current
  // one are erased after it is parsed.
  void serve(int fd) {
    std::string buffer;
    char chunk[65536];
    for (;;) {
      std::size_t head_end;
      // Reads until a blank line ends the head; a close or an error before that ends the
      // connection.
      while ((head_end = buffer.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) return finish(fd);
        buffer.append(chunk, static_cast<std::size_t>(n));
      }
      BenchRequest request;
      const std::string head = buffer.substr(0, head_end);
      // Only the request line is split on whitespace, e.g. "POST /v1/x HTTP/1.1" gives method POST
      // and target /v1/x.
      std::istringstream line(head.substr(0, head.find("\r\n")));
      line >> request.method >> request.target;
      std::size_t length = 0;
      std::string lower = head;
      // Lowercasing a copy lets the header name match in any case while buffer keeps the original
      // bytes.
      std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
      if (const std::size_t at = lower.find("\r\ncontent-length:"); at != std::string::npos) {
        // 17 is the length of "\r\ncontent-length:"; strtoull skips the space after the colon, so
        // "Content-Length: 42" yields 42. Without the header the body length stays 0.
        length = std::strtoull(lower.c_str() + at + 17, nullptr, 10);
      }
      // head_end + 4 is the first body byte, e.g. a 100-byte head with Content-Length 42 needs 146
      // buffered bytes.
      while (buffer.size() < head_end + 4 + length) {
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) return finish(fd);
        buffer.append(chunk, static_cast<std::size_t>(n));
      }
      request.body = buffer.substr(head_end + 4, length);
      // Erasing exactly this request leaves any pipelined bytes that followed it for the next
      // iteration.
      buffer.erase(0, head_end + 4 + length);
      ++requests_;
      const BenchReply reply = handler_(request);
      std::size_t body_size = reply.body.size();
      int file = -1;
      if (!reply.file.empty()) {
        file = ::open(reply.file.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        ::fstat(file, &st);
        body_size = static_cast<std::size_t>(st.st_size);
      }
      const std::string out_head = "HTTP/1.1 " + std::to_string(reply.status) + " OK\r\nContent-Type: " +
                                   reply.content_type + "\r\nContent-Length: " + std::to_string(body_size) +
                                   "\r\n\r\n";
      bool ok = send_all(fd, out_head.data(), out_head.size());
      if (file >= 0) {
        off_t offset = 0;
        // sendfile advances offset itself, so the loop resumes after a partial transfer; a return
        // of 0 or -1 stops it.
        while (ok && static_cast<std::size_t>(offset) < body_size) {
          if (::sendfile(fd, file, &offset, body_size - static_cast<std::size_t>(offset)) <= 0) ok = false;
        }
        ::close(file);
      } else if (ok) {
        ok = send_all(fd, reply.body.data(), reply.body.size());
      }
      if (!ok) return finish(fd);
    }
  }

  // Every exit path of serve ends here. fd is removed under the mutex before it is closed, so the
  // destructor's shutdown loop does not see it.
  void finish(int fd) {
    std::lock_guard<std::mutex> lock(mutex_);
    connections_.erase(std::remove(connections_.begin(), connections_.end(), fd), connections_.end());
    ::close(fd);
  }

  Handler handler_;
  int listener_ = -1;
  int port_ = 0;
  // Atomic because the destructor writes it while the acceptor thread reads it.
  std::atomic<bool> stopping_{false};
  std::atomic<std::size_t> requests_{0};
  std::thread acceptor_;
  // Guards connections_ and workers_, which the acceptor, the workers and the destructor all
  // touch.
  std::mutex mutex_;
  std::vector<int> connections_;
  std::vector<std::thread> workers_;
};

// One run of a program: wall time, CPU time, peak resident memory (KiB, the figure
// /usr/bin/time -v prints as "Maximum resident set size") and exit code.
struct Measured {
  double seconds = 0;
  double cpu_seconds = 0;  // user and system time of the program (and of what it waited for)
  long peak_kib = 0;
  // -1 when the program could not be spawned; 128 plus the signal number when it was killed.
  int exit_code = -1;
};

struct RunSpec {
  std::vector<std::string> argv;
  std::vector<std::pair<std::string, std::string>> env;  // added to ours
  std::string stdin_path = "/dev/null";
  std::string stdout_path = "/dev/null";
  std::string stderr_path = "/dev/null";
};

inline Measured measure(const RunSpec& spec) {
  const bool has_time = ::access("/usr/bin/time", X_OK) == 0;
  // mkstemp replaces XXXXXX in place, so report names a fresh file; it is closed at once because
  // only its name is passed to time -v -o.
  char report[] = "/tmp/brv-bench-time-XXXXXX";
  const int report_fd = ::mkstemp(report);
  ::close(report_fd);
  std::vector<std::string> args;
  // With time present the command becomes /usr/bin/time -v -o <report> followed by the program and
  // its arguments, so wall time includes time's own start-up.
  if (has_time) args = {"/usr/bin/time", "-v", "-o", report};
  args.insert(args.end(), spec.argv.begin(), spec.argv.end());
  std::vector<char*> argv;
  // argv and envp point into args and env_strings, which must stay alive until posix_spawnp
  // returns.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_strings;
  for (char** e = environ; *e != nullptr; ++e) env_strings.emplace_back(*e);
  for (const auto& [name, value] : spec.env) env_strings.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, spec.stdin_path.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, spec.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, spec.stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  Measured run;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  // posix_spawnp searches PATH for a bare name such as curl. On failure it returns an error
  // number, and run keeps exit_code -1 and zero times.
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned == 0) {
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.peak_kib = usage.ru_maxrss;
    auto seconds_of = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    run.cpu_seconds = seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
    if (has_time) {
      std::ifstream in(report);
      std::string text;
      while (std::getline(in, text)) {
        const std::string key = "Maximum resident set size (kbytes): ";
        // The report's figures take precedence because they describe the measured program itself.
        if (const std::size_t at = text.find(key); at != std::string::npos) run.peak_kib = std::atol(text.c_str() + at + key.size());
        const std::string exit_key = "Exit status: ";
        if (const std::size_t at = text.find(exit_key); at != std::string::npos) run.exit_code = std::atoi(text.c_str() + at + exit_key.size());
      }
    }
  }
  ::unlink(report);
  return run;
}

// The median of `times` runs (by wall time); the peak memory is the largest seen.
inline std::optional<Measured> median_of(int times, const RunSpec& spec) {
  std::vector<Measured> runs;
  long peak = 0;
  for (int i = 0; i < times; ++i) {
    Measured run = measure(spec);
    if (run.exit_code != 0) {
      std::fprintf(stderr, "bench: %s exited with %d\n", spec.argv[0].c_str(), run.exit_code);
      return std::nullopt;
    }
    peak = std::max(peak, run.peak_kib);
    runs.push_back(run);
  }
  std::sort(runs.begin(), runs.end(), [](const Measured& a, const Measured& b) { return a.seconds < b.seconds; });
  // times must be at least 1. The index picks the middle run for odd counts and the upper middle
  // for even ones, e.g. with 4 runs sorted by wall time it picks the third.
  Measured middle = runs[runs.size() / 2];
  middle.peak_kib = peak;
  return middle;
}

// Alternates the two sides `times` times (so that machine noise hits both
// alike) and returns their medians (wall and CPU time each the median of its
// own).
inline std::optional<std::pair<Measured, Measured>> side_by_side(int times, const RunSpec& ours, const RunSpec& theirs) {
  std::vector<Measured> a, b;
  long peak_a = 0, peak_b = 0;
  // Each round runs ours and then theirs, so a slow period of the machine tends to fall on both
  // sides.
  for (int i = 0; i < times; ++i) {
    for (int side = 0; side < 2; ++side) {
      const RunSpec& spec = side == 0 ? ours : theirs;
      Measured run = measure(spec);
      if (run.exit_code != 0) {
        std::fprintf(stderr, "bench: %s exited with %d\n", spec.argv[0].c_str(), run.exit_code);
        return std::nullopt;
      }
      (side == 0 ? peak_a : peak_b) = std::max(side == 0 ? peak_a : peak_b, run.peak_kib);
      (side == 0 ? a : b).push_back(run);
    }
  }
  // The wall and CPU medians come from separate sorts, so the result can pair the wall time of one
  // run with the CPU time of another.
  auto middle = [](std::vector<Measured>& runs, long peak) {
    std::sort(runs.begin(), runs.end(), [](const Measured& x, const Measured& y) { return x.cpu_seconds < y.cpu_seconds; });
    const double cpu = runs[runs.size() / 2].cpu_seconds;
    std::sort(runs.begin(), runs.end(), [](const Measured& x, const Measured& y) { return x.seconds < y.seconds; });
    Measured m = runs[runs.size() / 2];
    m.cpu_seconds = cpu;
    m.peak_kib = peak;
    return m;
  };
  return std::make_pair(middle(a, peak_a), middle(b, peak_b));
}

// e.g. 2048 KiB gives 2.0.
inline double mib(long kib) { return static_cast<double>(kib) / 1024.0; }

// The path of this program (to run itself in a child mode).
inline std::string self_path() {
  char self[4096];
  // readlink writes no terminating NUL, so one byte is reserved for it. An unreadable link gives
  // an empty string.
  const ssize_t len = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (len <= 0) return {};
  self[len] = '\0';
  return self;
}

// The brv binary beside the bench folder of the build (BRV overrides).
inline std::string brv_path() {
  // BRV wins whenever it is set.
  if (const char* given = std::getenv("BRV")) return given;
  std::string self = self_path();
  self = self.substr(0, self.rfind('/'));  // build/bench
  // Two trailing components are cut, e.g. /src/build/bench/import_bench becomes /src/build/bench,
  // then /src/build, then /src/build/brv.
  return self.substr(0, self.rfind('/')) + "/brv";
}

// A home for brv runs: signed in through the environment, pointed at `base_url`.
inline std::vector<std::pair<std::string, std::string>> brv_env(const std::string& home, const std::string& base_url) {
  ::mkdir((home + "/brivel").c_str(), 0700);
  // mkdir's result is not checked, so an existing directory is fine. Both base URLs point at the
  // loopback server, and the token and workspace id are fixed values.
  return {{"HOME", home},
          {"BRIVEL_HOME", home + "/brivel"},
          {"BRIVEL_KEYRING", "0"},
          {"BRIVEL_BASE_URL", base_url},
          {"BRIVEL_API_BASE_URL", base_url},
          {"BRIVEL_API_TOKEN", "tok-bench"},
          {"BRIVEL_WORKSPACE_ID", "ws-bench"},
          {"NO_COLOR", "1"}};
}

// curl reads these variables, so clearing them keeps loopback requests from going through a proxy
// configured in the environment.
inline void unset_proxies() {
  for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
    ::unsetenv(name);
  }
}

}  // namespace brv::bench
