#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/spawn.h"
#include "support/process.h"
#include "support/pty_process.h"
#include "support/temp_dir.h"

namespace brv::testing {

struct BrvRunOptions {
  EnvOverrides env;                              // applied over the sandbox's base environment
  std::filesystem::path cwd;                     // empty: the sandbox's work/ directory
  std::string stdin_text;
  std::filesystem::path stdin_file;                 // when set: redirected into standard input
  std::vector<std::filesystem::path> path_prepend;  // directories put first on PATH (fake programs)
  std::chrono::milliseconds timeout{60000 * kSanitizerSlowdown};
  // A program and its first arguments that start `brv` (for example
  // {"env", "--ignore-signal=CHLD"}); empty: `brv` is started itself.
  std::vector<std::string> launcher;
};

// A throw-away home for `brv`: a temp directory holding home/ (HOME),
// brivel/ (BRIVEL_HOME) and work/ (the default working directory). Keep one
// sandbox across several runs when a test needs state to carry over.
class BrvSandbox {
public:
  BrvSandbox();

  const std::filesystem::path& root() const { return dir_.path(); }
  std::filesystem::path home() const { return dir_.path() / "home"; }
  std::filesystem::path brivel_home() const { return dir_.path() / "brivel"; }
  std::filesystem::path work() const { return dir_.path() / "work"; }

  // The environment `brv` runs with: PATH and sanitizer options of the test
  // process, HOME, BRIVEL_HOME, BRIVEL_KEYRING=0, and nothing else (so the
  // CI's colour or terminal variables never leak in), then `options`' changes.
  EnvMap environment(const BrvRunOptions& options = {}) const;

  ProcessResult run(const std::vector<std::string>& args, const BrvRunOptions& options = {}) const;

  // Starts `brv` in the background with its standard streams on /dev/null,
  // for a test that signals it midway (wait for it with
  // wait_with_deadline, support/child_wait.h).
  platform::Spawned spawn(const std::vector<std::string>& args, const BrvRunOptions& options = {}) const;

  // Starts `brv` on a pseudo-terminal. TERM defaults to "xterm-256color".
  std::unique_ptr<PtyProcess> start_pty(const std::vector<std::string>& args, const BrvRunOptions& options = {},
                                        PtySize size = {}) const;

private:
  TempDir dir_;
};

// Runs `brv` once in a fresh sandbox.
ProcessResult run_brv(const std::vector<std::string>& args, const BrvRunOptions& options = {});

// The built `brv` and the directory of the stand-alone test programs.
std::string brv_binary();
std::string test_tool(const std::string& name);

}  // namespace brv::testing
