#pragma once

// Running code under the lock rules of other file systems (the flock of
// tests/shim/flock_rules.cc): in this process, where the unit test program
// links that flock, or in a brv started with it preloaded.

#include <string>

#include "support/process.h"

namespace brv::testing {

enum class LockRules {
  Local,  // the system's own
  Nfs,    // an exclusive lock only on a descriptor open for writing
  None,   // every lock refused
};

std::string lock_rules_name(LockRules rules);

// Puts `rules` in force in this process (and the children it starts) while
// the object exists; the unit test program only.
class ScopedLockRules {
public:
  explicit ScopedLockRules(LockRules rules);
  ~ScopedLockRules();
  ScopedLockRules(const ScopedLockRules&) = delete;
  ScopedLockRules& operator=(const ScopedLockRules&) = delete;
};

// The environment changes that start brv under `rules`: the flock library
// preloaded and the rules named (nothing for Local).
EnvOverrides lock_rules_environment(LockRules rules);

}  // namespace brv::testing
