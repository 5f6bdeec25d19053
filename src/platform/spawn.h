#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "error/error_source.h"
#include "error/result.h"

namespace brv::platform {

// What a child's standard stream is connected to.
enum class Stdio {
  Inherit,  // the parent's stream
  Pipe,     // a pipe whose other end the parent holds
  Null,     // /dev/null
};

struct SpawnOptions {
  // argv[0] is the program, looked up on PATH when it has no slash. The
  // arguments reach the program as they are; no shell is involved.
  std::vector<std::string> argv;
  // The child's working directory; the parent's when not set.
  std::optional<std::filesystem::path> cwd;
  // The child's whole environment as "NAME=value" entries; the parent's
  // when not set (see environment_with).
  std::optional<std::vector<std::string>> env;
  Stdio stdin_mode = Stdio::Inherit;
  Stdio stdout_mode = Stdio::Inherit;
  Stdio stderr_mode = Stdio::Inherit;
  // Signals the child starts with at their default action even where this
  // process ignores them (SIGPIPE always does; see terminal_signals.h).
  std::vector<int> default_signals;
};

// The parent's environment with `changes` applied: a value sets the
// variable, std::nullopt removes it.
std::vector<std::string> environment_with(const std::map<std::string, std::optional<std::string>>& changes);

// How a child ended: its exit code, or 128 + N when signal N killed it.
struct ExitStatus {
  int code = 0;
  std::optional<int> signal;  // the killing signal

  bool success() const { return code == 0 && !signal; }
};

// Why a child could not be started: the errno of the failed start
// (ENOENT when the program was not found).
struct SpawnError {
  int code = 0;

  bool not_found() const;
  error::SourcePtr source() const { return error::ErrorSource::from_errno(code); }
};

// A running child. Pipe ends the parent holds are closed when the child is
// destroyed; a child never waited for is waited for then.
class Child {
public:
  Child(Child&& other) noexcept;
  Child& operator=(Child&& other) noexcept;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child();

  pid_t pid() const { return pid_; }
  // The parent's ends of the piped streams, -1 when not piped. The child
  // keeps ownership; close_stdin() closes the write end early.
  int stdin_fd() const { return stdin_fd_; }
  int stdout_fd() const { return stdout_fd_; }
  int stderr_fd() const { return stderr_fd_; }
  void close_stdin();

  // Waits for the child to end (closing its stdin pipe first). Fails only
  // when waitpid does, as an I/O error "Failed to wait for child process".
  Result<ExitStatus> wait();
  // The status when the child has ended, std::nullopt while it runs.
  Result<std::optional<ExitStatus>> try_wait();
  // Sends `signal` to a child that has not been waited for.
  void kill(int signal);

private:
  friend struct SpawnAccess;
  Child() = default;
  void close_all();

  pid_t pid_ = -1;
  int stdin_fd_ = -1;
  int stdout_fd_ = -1;
  int stderr_fd_ = -1;
  bool reaped_ = false;
  ExitStatus status_;
};

// The outcome of spawn(): a child, or the error of the start.
struct Spawned {
  std::optional<Child> child;
  std::optional<SpawnError> error;

  bool ok() const { return child.has_value(); }
};

// Starts a program with posix_spawnp. SIGPIPE is reset to its default action
// and the signal mask cleared in the child.
Spawned spawn(const SpawnOptions& options);

// The outcome of run(): the captured output and status, or the start error.
struct RunOutput {
  std::optional<SpawnError> error;  // the program could not be started
  ExitStatus status;
  std::string stdout_text;
  std::string stderr_text;
  // The time limit passed before the child was done; it was killed (SIGKILL)
  // and `status` is that of the killed child.
  bool timed_out = false;

  bool started() const { return !error.has_value(); }
};

// Runs a program to completion. `input`, when given, is written to its
// standard input (otherwise stdin_mode holds); piped stdout/stderr are
// collected. Reading and writing interleave, so large outputs never block.
// With a `time_limit`, a child not done within it is killed and reported
// with `timed_out`. With `keep_last_bytes`, each captured stream keeps only
// its last that many bytes (both are still read to their end). Fails only on
// a system error while talking to the child.
Result<RunOutput> run(SpawnOptions options, std::optional<std::string> input = std::nullopt,
                      std::optional<std::chrono::milliseconds> time_limit = std::nullopt,
                      std::optional<std::size_t> keep_last_bytes = std::nullopt);

}  // namespace brv::platform
