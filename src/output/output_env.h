#pragma once

#include <optional>
#include <string>

namespace brv::output {

enum class StdStream { Out, Err };

// What the output layer reads of the run around it: environment variables
// and whether a standard stream is a terminal. Everything that decides on
// colours, hyperlinks, the spinner or the pager takes one. The run's context
// provides it (from the run's environment and terminal facts); tests build
// their own.
class OutputEnv {
public:
  virtual ~OutputEnv() = default;
  // The raw value of `name`, or nullopt when it is not in the environment.
  virtual std::optional<std::string> var(const std::string& name) const = 0;
  virtual bool is_terminal(StdStream stream) const = 0;
};

}  // namespace brv::output
