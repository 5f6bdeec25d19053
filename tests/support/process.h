#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/sanitizer.h"

namespace brv::testing {

// A complete process environment, name → value.
using EnvMap = std::map<std::string, std::string>;

// Changes applied on top of a base environment: a value sets the variable,
// std::nullopt removes it.
using EnvOverrides = std::vector<std::pair<std::string, std::optional<std::string>>>;

struct ProcessResult {
  std::string out;        // everything the child wrote to standard output
  std::string err;        // everything it wrote to standard error
  int exit_code = -1;     // exit status, or 128+N when killed by signal N
  bool timed_out = false; // the child was killed because it ran too long
  long max_rss_bytes = 0;  // the child's largest resident size
};

struct ProcessOptions {
  EnvMap env;                        // the child's whole environment
  std::filesystem::path cwd;         // empty: inherit the test's directory
  std::string stdin_text;            // written to a pipe, which is then closed
  std::filesystem::path stdin_file;  // when set: opened as standard input instead of the pipe
  std::chrono::milliseconds timeout{60000 * kSanitizerSlowdown};
  // Standard output is a pipe whose reading end is closed before the child
  // starts, so every write to it fails with EPIPE (result.out stays empty).
  bool stdout_closed = false;
};

// Runs argv[0] (a path, or a bare name looked up on the PATH of `options.env`)
// without a shell: stdin/stdout/stderr are pipes, SIGPIPE is default in the
// child. Never throws for child failures; a program that cannot be started
// reports exit code 127 with the reason on `err`.
ProcessResult run_process(const std::vector<std::string>& argv, const ProcessOptions& options);
ProcessResult run_process(const std::vector<std::string>& argv, const EnvMap& env = {},
                          const std::filesystem::path& cwd = {}, const std::string& stdin_text = {});

// A child left running while the test talks to it: standard output is a
// pipe the test reads line by line, standard error is inherited. Killed and
// reaped when the object goes.
class BackgroundProcess {
public:
  // Starts argv[0] (a path) with `env` as its whole environment; on failure
  // started() is false and error() says why.
  BackgroundProcess(const std::vector<std::string>& argv, const EnvMap& env);
  ~BackgroundProcess();
  BackgroundProcess(const BackgroundProcess&) = delete;
  BackgroundProcess& operator=(const BackgroundProcess&) = delete;

  bool started() const { return pid_ > 0; }
  const std::string& error() const { return error_; }
  // The next line of standard output without its line feed, or nothing when
  // output ends or `timeout` passes first.
  std::optional<std::string> read_line(std::chrono::milliseconds timeout = std::chrono::milliseconds(30000) *
                                                                         kSanitizerSlowdown);
  // Sends SIGTERM and waits: the exit code, or 128+N when killed by signal N.
  int terminate();

private:
  int pid_ = -1;
  int out_fd_ = -1;
  std::string pending_;
  std::string error_;
};

// Runs `body` in a forked copy of this process and returns the child's exit
// code, `body`'s result (128+N when signal N killed it). The child leaves
// through _exit, so nothing of the test's own state is torn down twice. A
// child still running when `timeout` has passed fails the test and is killed
// (128+SIGKILL).
int run_in_child(const std::function<int()>& body,
                 std::chrono::milliseconds timeout = std::chrono::milliseconds(120000) * kSanitizerSlowdown);

// The exit code of a child of run_unprivileged that could not give up
// root's privileges.
inline constexpr int kPrivilegesKept = 125;

// As run_in_child, with the child running as the unprivileged user nobody
// (user and group 65534, no supplementary groups) when this process runs as
// root, so that file permissions bind it as they bind an ordinary user; a
// process that is not root runs `body` as it is.
int run_unprivileged(const std::function<int()>& body);

// The exit code of a waitpid() status: the exit status, or 128+N when
// killed by signal N (-1 for anything else).
int exit_code_of(int status);

// The test process's own environment.
EnvMap current_environment();

// `base` with `overrides` applied in order.
EnvMap apply_overrides(EnvMap base, const EnvOverrides& overrides);

// Looks `name` up on the colon-separated `path_value`; returns `name` itself
// when it contains a slash, empty when nothing is found.
std::string find_program(const std::string& name, const std::string& path_value);

// A NULL-terminated char* array over owned strings, for exec-style calls.
class CStringArray {
public:
  explicit CStringArray(std::vector<std::string> items);
  char* const* data() { return pointers_.data(); }

private:
  std::vector<std::string> items_;
  std::vector<char*> pointers_;
};

// The "NAME=value" entries of a child's environment `env`; in the sanitizer
// build with the options that send the child's reports where the test
// looks for them (see sanitizer_reports.h).
std::vector<std::string> to_env_strings(const EnvMap& env);

}  // namespace brv::testing
