#pragma once

#include <map>
#include <optional>
#include <string>

namespace brv::output {

enum class StdStream { Out, Err };

// What the output layer reads of the process around it: environment
// variables and whether a standard stream is a terminal. Everything that
// decides on colours, hyperlinks, the spinner or the pager takes one, so tests
// can substitute a fixed world.
class OutputEnv {
public:
  virtual ~OutputEnv() = default;
  // The raw value of `name`, or nullopt when it is not in the environment.
  virtual std::optional<std::string> var(const std::string& name) const = 0;
  virtual bool is_terminal(StdStream stream) const = 0;
};

// The real process: getenv and isatty, read on every call.
const OutputEnv& process_env();

// A fixed environment for tests.
class FixedOutputEnv : public OutputEnv {
public:
  FixedOutputEnv() = default;
  FixedOutputEnv(std::map<std::string, std::string> vars, bool stdout_terminal, bool stderr_terminal)
      : vars(std::move(vars)), stdout_terminal(stdout_terminal), stderr_terminal(stderr_terminal) {}

  std::optional<std::string> var(const std::string& name) const override;
  bool is_terminal(StdStream stream) const override;

  std::map<std::string, std::string> vars;
  bool stdout_terminal = false;
  bool stderr_terminal = false;
};

// The file descriptor of a standard stream.
int fd_of(StdStream stream);

}  // namespace brv::output
