/*
 * Gives the output layer environment variables and terminal answers that the test fixes, instead
 * of ones read from the process, so output choices can be checked for any combination.
 */
#pragma once

#include <map>
#include <optional>
#include <string>

#include "output/output_env.h"

namespace brv::testing {

// A fixed set of variables and terminal facts for the output layer.
class FixedOutputEnv : public output::OutputEnv {
public:
  FixedOutputEnv() = default;
  FixedOutputEnv(std::map<std::string, std::string> vars, bool stdout_terminal, bool stderr_terminal)
      : vars(std::move(vars)), stdout_terminal(stdout_terminal), stderr_terminal(stderr_terminal) {}

  // A name missing from vars yields nullopt, which differs from a variable that is set but empty.
  std::optional<std::string> var(const std::string& name) const override {
    auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  }
  bool is_terminal(output::StdStream stream) const override {
    return stream == output::StdStream::Out ? stdout_terminal : stderr_terminal;
  }

  std::map<std::string, std::string> vars;
  bool stdout_terminal = false;
  bool stderr_terminal = false;
};

}  // namespace brv::testing
