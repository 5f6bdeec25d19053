/*
 * Starts and watches child processes for tests. run_process spawns a program with piped standard
 * streams, feeds it input and collects its output under one deadline, then reaps it and reports
 * the exit code, any timeout and its peak memory. BackgroundProcess keeps a child running while
 * the test reads its stdout line by line, and kills it when the object goes. run_in_child and
 * run_unprivileged fork the test process itself to run a callable, the second one after dropping
 * root. The environment helpers turn the process environment into maps, apply overrides and
 * flatten maps back for spawning.
 */
#include "support/process.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/child_wait.h"
#include "support/sanitizer_reports.h"

extern char** environ;

namespace brv::testing {
namespace {

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

int exit_code_of(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A signal death follows the shell's 128 + signal convention, so SIGKILL (9) gives 137. Any
  // other status gives -1.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

int run_in_child(const std::function<int()>& body, std::chrono::milliseconds timeout) {
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  // _exit ends the forked copy without running the parent's atexit handlers or flushing its stdio
  // buffers a second time.
  if (pid == 0) ::_exit(body());
  const Reaped reaped = reap_with_deadline(pid, timeout);
  if (reaped.killed) {
    ADD_FAILURE() << "a forked copy of the test process did not end within " << timeout.count()
                  << " ms and was killed";
  }
  return reaped.status ? exit_code_of(*reaped.status) : -1;
}

int run_unprivileged(const std::function<int()>& body) {
  return run_in_child([&body] {
    constexpr uid_t kNobody = 65534;
    // Only a root process drops to nobody. It clears groups, then sets the gid, then the uid,
    // because after setuid the other two could no longer be changed. If any step fails, body is
    // skipped.
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
      return kPrivilegesKept;
    }
    return body();
  });
}

CStringArray::CStringArray(std::vector<std::string> items) : items_(std::move(items)) {
  // The pointers point into items_'s own strings, so items_ must not change afterwards. The final
  // nullptr ends the array, as exec-style calls require.
  for (auto& item : items_) pointers_.push_back(item.data());
  pointers_.push_back(nullptr);
}

std::vector<std::string> to_env_strings(const EnvMap& env) {
  std::vector<std::string> out;
  for (const auto& [name, value] : with_sanitizer_report_route(env)) out.push_back(name + "=" + value);
  return out;
}

EnvMap current_environment() {
  EnvMap env;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    std::string text(*entry);
    auto eq = text.find('=');
    // Entries without '=' are skipped. Only the first '=' splits an entry, so "A=b=c" gives A →
    // "b=c".
    if (eq == std::string::npos) continue;
    env[text.substr(0, eq)] = text.substr(eq + 1);
  }
  return env;
}

EnvMap apply_overrides(EnvMap base, const EnvOverrides& overrides) {
  for (const auto& [name, value] : overrides) {
    if (value) base[name] = *value;
    else base.erase(name);
  }
  return base;
}

std::string find_program(const std::string& name, const std::string& path_value) {
  // A name containing a slash is returned as it is, without checking that it exists.
  if (name.find('/') != std::string::npos) return name;
  std::size_t start = 0;
  while (start <= path_value.size()) {
    auto end = path_value.find(':', start);
    if (end == std::string::npos) end = path_value.size();
    std::string dir = path_value.substr(start, end - start);
    // An empty PATH entry means the current folder, so an empty or missing PATH searches only ".".
    if (dir.empty()) dir = ".";
    std::string candidate = dir + "/" + name;
    struct stat st {};
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
    start = end + 1;
  }
  return {};
}

ProcessResult run_process(const std::vector<std::string>& argv, const EnvMap& env,
                          const std::filesystem::path& cwd, const std::string& stdin_text) {
  ProcessOptions options;
  options.env = env;
  options.cwd = cwd;
  options.stdin_text = stdin_text;
  return run_process(argv, options);
}

ProcessResult run_process(const std::vector<std::string>& argv, const ProcessOptions& options) {
  // A child that exits before reading its input must not kill the test.
  std::signal(SIGPIPE, SIG_IGN);

  ProcessResult result;
  if (argv.empty()) {
    result.exit_code = 127;
    result.err = "run_process: empty argv";
    return result;
  }
  auto path_it = options.env.find("PATH");
  std::string program = find_program(argv[0], path_it == options.env.end() ? "" : path_it->second);
  if (program.empty()) {
    result.exit_code = 127;
    result.err = "run_process: program not found: " + argv[0];
    return result;
  }

  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (::pipe2(in_pipe, O_CLOEXEC) != 0 || ::pipe2(out_pipe, O_CLOEXEC) != 0 ||
      ::pipe2(err_pipe, O_CLOEXEC) != 0) {
    result.exit_code = 127;
    result.err = std::string("run_process: pipe: ") + std::strerror(errno);
    return result;
  }
  // With stdout_closed, the reading end is closed before the spawn, so the child's writes to
  // stdout meet a pipe that has no reader.
  if (options.stdout_closed) close_fd(out_pipe[0]);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (options.stdin_file.empty()) {
    posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, options.stdin_file.c_str(), O_RDONLY, 0);
  }
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  if (!options.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.cwd.c_str());

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  // The child starts with default handling of SIGPIPE, SIGINT and SIGTERM and with no signals
  // blocked. This matters for SIGPIPE because it is ignored above, and an ignored signal would
  // stay ignored across exec.
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  sigset_t empty_mask;
  sigemptyset(&empty_mask);
  posix_spawnattr_setsigmask(&attr, &empty_mask);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  CStringArray args(argv);
  CStringArray envp(to_env_strings(options.env));
  pid_t pid = -1;
  int rc = ::posix_spawn(&pid, program.c_str(), &actions, &attr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  // The child's ends are closed in this process, so the reads below see end of file once the child
  // side closes its ends.
  int in_fd = in_pipe[1], out_fd = out_pipe[0], err_fd = err_pipe[0];  // out_fd is -1 when closed
  if (rc != 0) {
    close_fd(in_fd);
    close_fd(out_fd);
    close_fd(err_fd);
    result.exit_code = 127;
    result.err = "run_process: cannot start " + program + ": " + std::strerror(rc);
    return result;
  }

  ::fcntl(in_fd, F_SETFL, ::fcntl(in_fd, F_GETFL) | O_NONBLOCK);
  // stdin is non-blocking, so a large input is written a part at a time between reads and cannot
  // stall while the child's output fills up.
  std::size_t written = 0;
  if (options.stdin_text.empty()) close_fd(in_fd);

  auto deadline = std::chrono::steady_clock::now() + options.timeout;
  char buffer[65536];
  // The loop ends only when both stdout and stderr reach end of file. Input is written only while
  // the loop runs.
  while (out_fd >= 0 || err_fd >= 0) {
    pollfd fds[3];
    int count = 0;
    int out_index = -1, err_index = -1, in_index = -1;
    if (out_fd >= 0) { out_index = count; fds[count++] = {out_fd, POLLIN, 0}; }
    if (err_fd >= 0) { err_index = count; fds[count++] = {err_fd, POLLIN, 0}; }
    if (in_fd >= 0) { in_index = count; fds[count++] = {in_fd, POLLOUT, 0}; }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      ::kill(pid, SIGKILL);
      result.timed_out = true;
      break;
    }
    int ready = ::poll(fds, count, static_cast<int>(left.count()));
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    auto drain = [&](int index, int& fd, std::string& sink) {
      if (index < 0 || fds[index].revents == 0) return;
      // POLLHUP or POLLERR also mark a stream ready. The read then returns 0 or a hard error, and
      // that closes the descriptor.
      ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n > 0) sink.append(buffer, static_cast<std::size_t>(n));
      else if (n == 0 || (errno != EINTR && errno != EAGAIN)) close_fd(fd);
    };
    drain(out_index, out_fd, result.out);
    drain(err_index, err_fd, result.err);
    if (in_index >= 0 && fds[in_index].revents != 0) {
      ssize_t n = ::write(in_fd, options.stdin_text.data() + written, options.stdin_text.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      // The input end closes on a hard write error, such as EPIPE after the child closed its
      // stdin, or once all the text is written, so the child sees end of file.
      if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == options.stdin_text.size()) close_fd(in_fd);
    }
  }
  close_fd(in_fd);
  close_fd(out_fd);
  close_fd(err_fd);

  int status = 0;
  struct rusage usage {};
  // Reaping polls every 2 ms with WNOHANG so the same deadline still holds after the output ends,
  // for a child that closed its outputs but keeps running.
  for (;;) {
    pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
    if (done == pid || (done < 0 && errno != EINTR)) break;
    if (done == 0 && std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      result.timed_out = true;
      while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
      }
      break;
    }
    ::usleep(2000);
  }
  result.exit_code = exit_code_of(status);
  // On Linux, ru_maxrss is in kilobytes.
  result.max_rss_bytes = static_cast<long>(usage.ru_maxrss) * 1024L;
  return result;
}

BackgroundProcess::BackgroundProcess(const std::vector<std::string>& argv, const EnvMap& env) {
  int out_pipe[2];
  if (argv.empty() || ::pipe2(out_pipe, O_CLOEXEC) != 0) {
    error_ = argv.empty() ? "empty argv" : std::string("pipe: ") + std::strerror(errno);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  CStringArray args(argv);
  CStringArray envp(to_env_strings(env));
  pid_t pid = -1;
  // Unlike run_process, this does no PATH search, so argv[0] must be a path. stdin and stderr are
  // inherited from this process.
  const int rc = ::posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out_pipe[1]);
  out_fd_ = out_pipe[0];
  if (rc != 0) {
    error_ = "cannot start " + argv[0] + ": " + std::strerror(rc);
    close_fd(out_fd_);
    return;
  }
  // pid_ is set only when the spawn succeeds, so after a failed start the destructor and terminate
  // do nothing to any process.
  pid_ = pid;
}

BackgroundProcess::~BackgroundProcess() {
  close_fd(out_fd_);
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

std::optional<std::string> BackgroundProcess::read_line(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const std::size_t end = pending_.find('\n');
    // A line already buffered is returned before any new read, without its newline.
    if (end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return line;
    }
    if (out_fd_ < 0) return std::nullopt;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd fd{out_fd_, POLLIN, 0};
    const int ready = ::poll(&fd, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    // A timeout keeps any partial line in pending_ for the next call.
    if (ready <= 0) return std::nullopt;
    char buffer[4096];
    const ssize_t n = ::read(out_fd_, buffer, sizeof buffer);
    if (n > 0) pending_.append(buffer, static_cast<std::size_t>(n));
    else if (n == 0 || errno != EINTR) close_fd(out_fd_);
  }
}

int BackgroundProcess::terminate() {
  if (pid_ <= 0) return -1;
  ::kill(pid_, SIGTERM);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  // Clearing pid_ stops the destructor from killing or waiting on the already reaped process.
  pid_ = -1;
  return exit_code_of(status);
}

}  // namespace brv::testing
