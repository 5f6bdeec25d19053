#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

#include "support/process.h"

namespace brv::testing {

struct PtySize {
  unsigned short rows = 24;
  unsigned short cols = 80;
};

// A child process whose standard input, output and error are one
// pseudo-terminal. Output is collected into `output()` as it is read; the
// child is killed when the object is destroyed while it still runs.
class PtyProcess {
public:
  // Starts argv[0] (path or name on env's PATH) without a shell. Returns null
  // when the terminal or the process cannot be created. With `stdin_file`,
  // standard input is that file instead of the terminal.
  static std::unique_ptr<PtyProcess> start(const std::vector<std::string>& argv, const EnvMap& env,
                                           const std::filesystem::path& cwd = {}, PtySize size = {},
                                           const std::filesystem::path& stdin_file = {});
  ~PtyProcess();
  PtyProcess(const PtyProcess&) = delete;
  PtyProcess& operator=(const PtyProcess&) = delete;

  pid_t pid() const { return pid_; }

  // Writes bytes as if typed (for example "y\r", "\x1b[B", "\x03").
  void send(std::string_view bytes);
  void resize(PtySize size);

  // Reads whatever arrives within `timeout` (returns early once no more is
  // pending after something arrived); returns the new bytes.
  std::string read_available(std::chrono::milliseconds timeout = std::chrono::milliseconds(100));

  // Reads until the whole output contains `needle` (true) or the timeout
  // passes or the terminal closes (false).
  bool wait_for(std::string_view needle,
                std::chrono::milliseconds timeout = std::chrono::milliseconds(10000) * kSanitizerSlowdown);

  // Reads everything until the child closes the terminal, then reaps it.
  // Returns the exit code (128+N for signal N), or -1 after killing a child
  // that did not finish within `timeout`.
  int wait_exit(std::chrono::milliseconds timeout = std::chrono::milliseconds(20000) * kSanitizerSlowdown);

  // All output read so far (the terminal's output translation applies: "\n"
  // written by the child arrives as "\r\n").
  const std::string& output() const { return output_; }

private:
  PtyProcess(pid_t pid, int master) : pid_(pid), master_(master) {}
  // Reads once, waiting at most `timeout`. Returns false at end of output.
  bool read_once(std::chrono::milliseconds timeout);

  pid_t pid_;
  int master_;
  bool eof_ = false;
  bool reaped_ = false;
  int exit_code_ = -1;
  std::string output_;
};

}  // namespace brv::testing
