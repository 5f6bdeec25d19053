#pragma once

// Running code under the rules of other file systems and systems (the flock
// of tests/shim/flock_rules.cc, the statx of tests/shim/statx_rules.cc): in
// this process, where the unit test program links them, or in a brv
// started with them preloaded.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "support/process.h"

namespace brv::testing {

enum class LockRules {
  Local,  // the system's own
  Nfs,    // an exclusive lock only on a descriptor open for writing
  None,   // every lock refused
};

enum class StatxRules {
  System,   // the system's own
  Unborn,   // no birth times kept
  Refused,  // every statx refused with EPERM
};

std::string lock_rules_name(LockRules rules);
std::string statx_rules_name(StatxRules rules);

// Puts `rules` in force in this process (and the children it starts) while
// the object exists, and what was in force before back when it goes; the
// unit test program only.
class ScopedLockRules {
public:
  explicit ScopedLockRules(LockRules rules);
  ~ScopedLockRules();
  ScopedLockRules(const ScopedLockRules&) = delete;
  ScopedLockRules& operator=(const ScopedLockRules&) = delete;

private:
  std::optional<std::string> previous_;
};

class ScopedStatxRules {
public:
  explicit ScopedStatxRules(StatxRules rules);
  ~ScopedStatxRules();
  ScopedStatxRules(const ScopedStatxRules&) = delete;
  ScopedStatxRules& operator=(const ScopedStatxRules&) = delete;

private:
  std::optional<std::string> previous_;
};

// The environment changes that start brv under `rules`: the shim library
// preloaded and the rules named (nothing for the system's own).
EnvOverrides lock_rules_environment(LockRules rules);
EnvOverrides statx_rules_environment(StatxRules rules);

// The shims note each call their rules answered in the file `log` names
// (see tests/shim/rules_log.h): the environment change that asks for it,
// and whether the log shows a call of `call` ("flock", "statx") answered
// by `rules`. A test run under other rules proves with it that they were in
// force, so that it cannot pass on the system's own.
EnvOverrides rules_log_environment(const std::filesystem::path& log);
bool rules_log_shows(const std::filesystem::path& log, std::string_view call, std::string_view rules);

}  // namespace brv::testing
