/*
 * Starts child processes with posix_spawn, with each standard stream inherited, tied to /dev/null
 * or piped back to the parent. spawn resolves the program, builds pipes and file actions, resets
 * signal state for the child and returns a Child that owns the parent's pipe ends and the pid.
 * Child reaps the process on wait, try_wait or destruction and caches the exit status. run drives
 * one child to completion: it polls to feed optional input and to drain stdout and stderr,
 * enforces an optional deadline with SIGKILL, and trims captured output to a kept tail.
 */
#include "platform/spawn.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace brv::platform {

// Child's constructor is not public, so spawn builds and fills one through this accessor.
struct SpawnAccess {
  static Child make() { return Child(); }
  static void set(Child& c, pid_t pid, int in, int out, int err) {
    c.pid_ = pid;
    c.stdin_fd_ = in;
    c.stdout_fd_ = out;
    c.stderr_fd_ = err;
  }
};

namespace {

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

ExitStatus status_from(int raw) {
  ExitStatus status;
  if (WIFSIGNALED(raw)) {
    status.signal = WTERMSIG(raw);
    // A signal death is mapped the way shells report it: SIGKILL (9) gives code 128 + 9 = 137.
    status.code = 128 + WTERMSIG(raw);
  } else if (WIFEXITED(raw)) {
    status.code = WEXITSTATUS(raw);
  } else {
    // This covers a raw status that is neither an exit nor a signal; it is reported as failure
    // code 1.
    status.code = 1;
  }
  return status;
}

// Looks `name` up on `path_value` the way the shell would. Returns the
// first executable regular file, or an errno (ENOENT, or EACCES when only
// non-executable candidates exist).
std::pair<std::string, int> search_path(const std::string& name, const std::string& path_value) {
  int error = ENOENT;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = path_value.find(':', start);
    std::string_view dir = std::string_view(path_value).substr(start, end == std::string::npos ? std::string::npos : end - start);
    // An empty PATH element means the current directory: with PATH "/bin::/usr/bin" the middle
    // candidate is "./name".
    if (dir.empty()) dir = std::string_view(".");
    std::string candidate(dir);
    candidate.push_back('/');
    candidate.append(name);
    struct stat st {};
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      if (::access(candidate.c_str(), X_OK) == 0) return {candidate, 0};
      // The search continues, so a later executable candidate still wins; EACCES is reported only
      // when none is found.
      error = EACCES;
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return {std::string(), error};
}

struct FileActions {
  posix_spawn_file_actions_t actions;
  FileActions() { posix_spawn_file_actions_init(&actions); }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions); }
};

struct SpawnAttributes {
  posix_spawnattr_t attr;
  SpawnAttributes() { posix_spawnattr_init(&attr); }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attr); }
};

// Writes to a pipe without the process dying of SIGPIPE when the reader has
// gone: SIGPIPE is blocked for this thread and a pending one consumed.
ssize_t write_no_sigpipe(int fd, const char* data, std::size_t size) {
  sigset_t pipe_set, old_set;
  sigemptyset(&pipe_set);
  sigaddset(&pipe_set, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_set, &old_set);
  ssize_t n = ::write(fd, data, size);
  const int saved = errno;
  if (n < 0 && saved == EPIPE) {
    sigset_t pending;
    sigpending(&pending);
    // The pending SIGPIPE is consumed only if this call blocked it. One that was already blocked
    // before may predate this write and is left for its owner.
    if (sigismember(&pending, SIGPIPE) && !sigismember(&old_set, SIGPIPE)) {
      struct timespec zero {};
      // A zero timeout takes the pending signal without waiting.
      sigtimedwait(&pipe_set, nullptr, &zero);
    }
  }
  pthread_sigmask(SIG_SETMASK, &old_set, nullptr);
  errno = saved;
  return n;
}

}  // namespace

bool SpawnError::not_found() const { return code == ENOENT; }

std::vector<std::string> environment_with(const std::map<std::string, std::optional<std::string>>& changes) {
  std::vector<std::string> out;
  // Each entry whose name is in changes is dropped, whether the change sets or removes it. An
  // entry without '=' is compared by its whole text.
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    std::string entry(*e);
    const std::string name = entry.substr(0, entry.find('='));
    if (changes.count(name) == 0) out.push_back(std::move(entry));
  }
  for (const auto& [name, value] : changes) {
    // A nullopt value removes the variable. Set values are appended after the kept entries, in the
    // map's name order.
    if (value) out.push_back(name + "=" + *value);
  }
  return out;
}

Child::Child(Child&& other) noexcept
    : pid_(other.pid_),
      stdin_fd_(other.stdin_fd_),
      stdout_fd_(other.stdout_fd_),
      stderr_fd_(other.stderr_fd_),
      reaped_(other.reaped_),
      status_(other.status_) {
  other.pid_ = -1;
  other.stdin_fd_ = other.stdout_fd_ = other.stderr_fd_ = -1;
}

Child& Child::operator=(Child&& other) noexcept {
  if (this != &other) {
    // The target first closes its pipes and reaps its own child, then takes over other's pid and
    // descriptors.
    this->~Child();
    new (this) Child(std::move(other));
  }
  return *this;
}

Child::~Child() {
  // Pipes close before the blocking reap, so a child reading stdin sees end of input instead of
  // waiting forever.
  close_all();
  if (pid_ > 0 && !reaped_) {
    int raw;
    while (::waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
    }
  }
}

void Child::close_all() {
  close_fd(stdin_fd_);
  close_fd(stdout_fd_);
  close_fd(stderr_fd_);
}

void Child::close_stdin() { close_fd(stdin_fd_); }

Result<ExitStatus> Child::wait() {
  if (reaped_) return status_;
  // Closing stdin first lets a child that reads until end of input finish, since otherwise both
  // processes would wait on each other.
  close_stdin();
  int raw = 0;
  pid_t r;
  do {
    r = ::waitpid(pid_, &raw, 0);
  } while (r < 0 && errno == EINTR);
  if (r < 0) return CliError::io("Failed to wait for child process", error::ErrorSource::from_errno(errno));
  reaped_ = true;
  status_ = status_from(raw);
  return status_;
}

Result<std::optional<ExitStatus>> Child::try_wait() {
  if (reaped_) return std::optional<ExitStatus>(status_);
  int raw = 0;
  pid_t r;
  do {
    r = ::waitpid(pid_, &raw, WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r < 0) return CliError::io("Failed to wait for child process", error::ErrorSource::from_errno(errno));
  // waitpid returns 0 with WNOHANG while the child still runs, which gives an empty optional.
  if (r == 0) return std::optional<ExitStatus>();
  reaped_ = true;
  status_ = status_from(raw);
  return std::optional<ExitStatus>(status_);
}

void Child::kill(int signal) {
  if (pid_ > 0 && !reaped_) ::kill(pid_, signal);
}

Spawned spawn(const SpawnOptions& options) {
  Spawned result;
  if (options.argv.empty()) {
    result.error = SpawnError{EINVAL};
    return result;
  }

  // The program: looked up on the child's PATH when the environment is
  // replaced, else on the parent's by posix_spawnp.
  std::string program = options.argv[0];
  bool search = program.find('/') == std::string::npos;
  if (search && options.env) {
    std::optional<std::string> path_value;
    for (const auto& entry : *options.env) {
      // No break here, so the last PATH entry in the list is the one searched.
      if (entry.rfind("PATH=", 0) == 0) path_value = entry.substr(5);
    }
    if (path_value) {
      auto [found, err] = search_path(program, *path_value);
      if (err != 0) {
        result.error = SpawnError{err};
        return result;
      }
      program = found;
      search = false;
    }
  }

  int in_pipe[2] = {-1, -1}, out_pipe[2] = {-1, -1}, err_pipe[2] = {-1, -1};
  auto close_pipes = [&] {
    for (int* p : {in_pipe, out_pipe, err_pipe}) {
      close_fd(p[0]);
      close_fd(p[1]);
    }
  };
  auto fail = [&](int code) {
    close_pipes();
    result.error = SpawnError{code};
    return std::move(result);
  };
  // O_CLOEXEC keeps the parent's ends out of the child. The dup2 in the file actions gives the
  // child a copy of its end without that flag.
  if (options.stdin_mode == Stdio::Pipe && ::pipe2(in_pipe, O_CLOEXEC) != 0) return fail(errno);
  if (options.stdout_mode == Stdio::Pipe && ::pipe2(out_pipe, O_CLOEXEC) != 0) return fail(errno);
  if (options.stderr_mode == Stdio::Pipe && ::pipe2(err_pipe, O_CLOEXEC) != 0) return fail(errno);

  FileActions fa;
  auto wire = [&](Stdio mode, int target, int child_end, int null_flags) {
    // Modes other than Pipe and Null add no action, so the child inherits that descriptor from the
    // parent.
    if (mode == Stdio::Pipe) posix_spawn_file_actions_adddup2(&fa.actions, child_end, target);
    if (mode == Stdio::Null) posix_spawn_file_actions_addopen(&fa.actions, target, "/dev/null", null_flags, 0);
  };
  wire(options.stdin_mode, STDIN_FILENO, in_pipe[0], O_RDONLY);
  wire(options.stdout_mode, STDOUT_FILENO, out_pipe[1], O_WRONLY);
  wire(options.stderr_mode, STDERR_FILENO, err_pipe[1], O_WRONLY);
  if (options.cwd) posix_spawn_file_actions_addchdir_np(&fa.actions, options.cwd->c_str());

  SpawnAttributes attrs;
  sigset_t defaults, empty;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  for (const int signal : options.default_signals) sigaddset(&defaults, signal);
  sigemptyset(&empty);
  // Signals in this set start with their default action in the child. Otherwise an ignored
  // SIGPIPE, or any listed signal the parent ignores, would stay ignored across exec.
  posix_spawnattr_setsigdefault(&attrs.attr, &defaults);
  // An empty mask keeps a signal block held by the spawning thread from being inherited by the
  // child.
  posix_spawnattr_setsigmask(&attrs.attr, &empty);
  posix_spawnattr_setflags(&attrs.attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<char*> argv;
  argv.reserve(options.argv.size() + 1);
  for (const auto& a : options.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  if (options.env) {
    envp.reserve(options.env->size() + 1);
    for (const auto& e : *options.env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
  }
  // Without a replacement environment the child gets the parent's current one.
  char** env = options.env ? envp.data() : environ;

  pid_t pid = -1;
  int rc = search ? ::posix_spawnp(&pid, program.c_str(), &fa.actions, &attrs.attr, argv.data(), env)
                  : ::posix_spawn(&pid, program.c_str(), &fa.actions, &attrs.attr, argv.data(), env);
  // posix_spawn returns the error number itself instead of setting errno.
  if (rc != 0) return fail(rc);

  // The parent closes the child's ends so that end of file on stdout or stderr arrives once the
  // child closes its copies.
  close_fd(in_pipe[0]);
  close_fd(out_pipe[1]);
  close_fd(err_pipe[1]);
  Child child = SpawnAccess::make();
  SpawnAccess::set(child, pid, in_pipe[1], out_pipe[0], err_pipe[0]);
  result.child.emplace(std::move(child));
  return result;
}

Result<RunOutput> run(SpawnOptions options, std::optional<std::string> input,
                      std::optional<std::chrono::milliseconds> time_limit, std::optional<std::size_t> keep_last_bytes) {
  // Drops the front of a captured stream beyond the kept tail; amortised by
  // letting it grow to twice the tail first.
  auto keep_tail = [&keep_last_bytes](std::string& sink, bool final) {
    if (!keep_last_bytes) return;
    const std::size_t limit = final ? *keep_last_bytes : 2 * *keep_last_bytes;
    // For example, with a tail of 100 bytes, a sink is cut back to its last 100 bytes once it
    // passes 200 during the run, and at the end anything above 100 is cut.
    if (sink.size() > limit) sink.erase(0, sink.size() - *keep_last_bytes);
  };
  if (input) options.stdin_mode = Stdio::Pipe;
  RunOutput output;
  using Steady = std::chrono::steady_clock;
  const std::optional<Steady::time_point> deadline =
      time_limit ? std::optional<Steady::time_point>(Steady::now() + *time_limit) : std::nullopt;
  // The milliseconds left for poll(), -1 without a limit.
  auto poll_timeout = [&]() -> int {
    if (!deadline) return -1;
    // Rounding up avoids a zero timeout, and so a busy loop, while under a millisecond remains:
    // 0.4 ms left gives 1.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Steady::now()).count();
    return left <= 0 ? 0 : static_cast<int>(left);
  };
  Spawned spawned = spawn(options);
  if (!spawned.ok()) {
    output.error = spawned.error;
    return output;
  }
  Child& child = *spawned.child;
  auto io_error = [](int code) {
    return CliError::io("Failed to communicate with child process", error::ErrorSource::from_errno(code));
  };

  std::string_view pending = input ? std::string_view(*input) : std::string_view();
  int in = child.stdin_fd();
  // A pipe requested without input gets end of input at once, so the child does not wait for data.
  if (in >= 0 && !input) {
    child.close_stdin();
    in = -1;
  }
  // Non-blocking writes let a large input go in partial chunks between reads. This avoids a
  // deadlock where the child blocks writing a full stdout pipe while the parent blocks writing
  // stdin.
  if (in >= 0) ::fcntl(in, F_SETFL, ::fcntl(in, F_GETFL) | O_NONBLOCK);
  if (in >= 0 && pending.empty()) {
    child.close_stdin();
    in = -1;
  }
  int out = child.stdout_fd();
  int err = child.stderr_fd();

  auto time_out = [&]() -> Result<RunOutput> {
    child.kill(SIGKILL);
    // SIGKILL cannot be caught, so the wait returns promptly and reaps the child. The status then
    // shows signal 9.
    BRV_TRY(output.status, child.wait());
    output.timed_out = true;
    return output;
  };

  char buf[16384];
  while (in >= 0 || out >= 0 || err >= 0) {
    struct pollfd fds[3];
    int n = 0;
    if (in >= 0) fds[n++] = {in, POLLOUT, 0};
    if (out >= 0) fds[n++] = {out, POLLIN, 0};
    if (err >= 0) fds[n++] = {err, POLLIN, 0};
    int ready = ::poll(fds, static_cast<nfds_t>(n), poll_timeout());
    if (ready < 0) {
      if (errno == EINTR) continue;
      return io_error(errno);
    }
    // With no deadline the timeout is -1, so 0 ready descriptors can only mean the deadline has
    // passed.
    if (ready == 0) return time_out();
    for (int k = 0; k < n; ++k) {
      if (fds[k].revents == 0) continue;
      // The fds array keeps the old stdin descriptor after in becomes -1, so later entries in this
      // pass compare only against out and err.
      if (fds[k].fd == in) {
        ssize_t w = write_no_sigpipe(in, pending.data(), pending.size());
        if (w < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (w < 0 && errno != EPIPE) return io_error(errno);
        if (w > 0) pending.remove_prefix(static_cast<std::size_t>(w));
        // Done, or the child stopped reading: close our end.
        if (w < 0 || pending.empty()) {
          child.close_stdin();
          in = -1;
        }
        continue;
      }
      std::string& sink = fds[k].fd == out ? output.stdout_text : output.stderr_text;
      ssize_t r = ::read(fds[k].fd, buf, sizeof buf);
      if (r < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      if (r < 0) return io_error(errno);
      // A read of 0 (end of file, including after POLLHUP) drops that stream from later polls.
      if (r == 0) {
        (fds[k].fd == out ? out : err) = -1;
        continue;
      }
      sink.append(buf, static_cast<std::size_t>(r));
      keep_tail(sink, false);
    }
  }
  // Both streams can close before the child exits. With a deadline, the child is checked every 2
  // ms so that the time limit still applies to the final wait.
  while (deadline) {
    BRV_TRY(const std::optional<ExitStatus> ended, child.try_wait());
    if (ended) break;
    if (Steady::now() >= *deadline) return time_out();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  BRV_TRY(output.status, child.wait());
  keep_tail(output.stdout_text, true);
  keep_tail(output.stderr_text, true);
  return output;
}

}  // namespace brv::platform
