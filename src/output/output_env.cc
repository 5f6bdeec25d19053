/*
 * Supplies two OutputEnv implementations. A process-backed one reads variables with getenv and
 * asks the platform whether the standard descriptor for a stream is a terminal. FixedOutputEnv
 * answers from its own map and two flags. fd_of maps StdStream to STDOUT_FILENO or STDERR_FILENO
 * for the process-backed one.
 */
#include "output/output_env.h"

#include <cstdlib>

#include <unistd.h>

#include "platform/tty.h"

namespace brv::output {
namespace {

class ProcessEnv final : public OutputEnv {
public:
  std::optional<std::string> var(const std::string& name) const override {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  }
  bool is_terminal(StdStream stream) const override { return platform::is_terminal(fd_of(stream)); }
};

}  // namespace

const OutputEnv& process_env() {
  // A function-local static, built on the first call and shared by every later caller.
  static const ProcessEnv env;
  return env;
}

std::optional<std::string> FixedOutputEnv::var(const std::string& name) const {
  auto it = vars.find(name);
  if (it == vars.end()) return std::nullopt;
  return it->second;
}

bool FixedOutputEnv::is_terminal(StdStream stream) const {
  return stream == StdStream::Out ? stdout_terminal : stderr_terminal;
}

int fd_of(StdStream stream) { return stream == StdStream::Out ? STDOUT_FILENO : STDERR_FILENO; }

}  // namespace brv::output
