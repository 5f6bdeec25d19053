/*
 * Puts the file-system rule shims in force in one of two ways: by setting their control variables
 * in this process for a scope, or by building environment overrides for a child it starts. The
 * scoped classes save the earlier value of their variable when built and put it back, or remove
 * it, when destroyed, so nested scopes undo in reverse order. The rules log lets a test read back
 * which rules actually answered a call.
 */
#include "support/lock_rules.h"

#include <stdlib.h>

#include <fstream>

namespace brv::testing {
namespace {

constexpr char kLockRulesVariable[] = "BRV_TEST_LOCK_RULES";
constexpr char kStatxRulesVariable[] = "BRV_TEST_STATX_RULES";

// Returns the earlier value, or nullopt when the variable was unset, so the restore can tell unset
// apart from set-to-empty.
std::optional<std::string> put_shim_variable(const char* name, const std::string& value) {
  const char* current = ::getenv(name);
  std::optional<std::string> previous;
  if (current != nullptr) previous = current;
  ::setenv(name, value.c_str(), 1);
  return previous;
}

void restore_shim_variable(const char* name, const std::optional<std::string>& previous) {
  if (previous) {
    ::setenv(name, previous->c_str(), 1);
  } else {
    ::unsetenv(name);
  }
}

// The shim library preloaded, with `variable` set to `rules`.
EnvOverrides shim_environment(const char* variable, const std::string& rules) {
  // The library comes before the sanitizer build's run-time in the load
  // order, which that run-time refuses unless told otherwise.
  const EnvMap outer = current_environment();
  const auto asan = outer.find("ASAN_OPTIONS");
  // An existing ASAN_OPTIONS value is kept, and the link-order flag is appended after a ':'
  // separator.
  std::string asan_options = asan == outer.end() ? "" : asan->second + ":";
  asan_options += "verify_asan_link_order=0";
  return {{"LD_PRELOAD", std::string(BRV_TEST_TOOLS_DIR) + "/file_system_rules.so"},
          {variable, rules},
          {"ASAN_OPTIONS", asan_options}};
}

}  // namespace

std::string lock_rules_name(LockRules rules) {
  switch (rules) {
    case LockRules::Local:
      return "local";
    case LockRules::Nfs:
      return "nfs";
    case LockRules::None:
      return "none";
  }
  // Reached only for a value outside the named enumerators. It falls back to the system's own
  // rules.
  return "local";
}

std::string statx_rules_name(StatxRules rules) {
  switch (rules) {
    case StatxRules::System:
      return "system";
    case StatxRules::Unborn:
      return "unborn";
    case StatxRules::Refused:
      return "refused";
  }
  return "system";
}

ScopedLockRules::ScopedLockRules(LockRules rules)
    : previous_(put_shim_variable(kLockRulesVariable, lock_rules_name(rules))) {}

ScopedLockRules::~ScopedLockRules() { restore_shim_variable(kLockRulesVariable, previous_); }

ScopedStatxRules::ScopedStatxRules(StatxRules rules)
    : previous_(put_shim_variable(kStatxRulesVariable, statx_rules_name(rules))) {}

ScopedStatxRules::~ScopedStatxRules() { restore_shim_variable(kStatxRulesVariable, previous_); }

EnvOverrides lock_rules_environment(LockRules rules) {
  // The system's own rules need no shim, so nothing is preloaded and the environment is left
  // unchanged.
  if (rules == LockRules::Local) return {};
  return shim_environment(kLockRulesVariable, lock_rules_name(rules));
}

EnvOverrides statx_rules_environment(StatxRules rules) {
  if (rules == StatxRules::System) return {};
  return shim_environment(kStatxRulesVariable, statx_rules_name(rules));
}

EnvOverrides rules_log_environment(const std::filesystem::path& log) { return {{"BRV_TEST_RULES_LOG", log.string()}}; }

bool rules_log_shows(const std::filesystem::path& log, std::string_view call, std::string_view rules) {
  std::ifstream in(log);
  const std::string wanted = std::string(call) + " " + std::string(rules);
  for (std::string line; std::getline(in, line);) {
    // A log line must equal "<call> <rules>" exactly, for example "flock nfs". A log file that is
    // missing reads as empty, so the result is false.
    if (line == wanted) return true;
  }
  return false;
}

}  // namespace brv::testing
