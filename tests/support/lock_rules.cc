#include "support/lock_rules.h"

#include <stdlib.h>

namespace brv::testing {
namespace {

constexpr char kLockRulesVariable[] = "BRV_TEST_LOCK_RULES";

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
  return "local";
}

ScopedLockRules::ScopedLockRules(LockRules rules) { ::setenv(kLockRulesVariable, lock_rules_name(rules).c_str(), 1); }

ScopedLockRules::~ScopedLockRules() { ::unsetenv(kLockRulesVariable); }

EnvOverrides lock_rules_environment(LockRules rules) {
  if (rules == LockRules::Local) return {};
  // The library comes before the sanitizer build's run-time in the load
  // order, which that run-time refuses unless told otherwise.
  const EnvMap outer = current_environment();
  const auto asan = outer.find("ASAN_OPTIONS");
  std::string asan_options = asan == outer.end() ? "" : asan->second + ":";
  asan_options += "verify_asan_link_order=0";
  return {{"LD_PRELOAD", std::string(BRV_TEST_TOOLS_DIR) + "/flock_rules.so"},
          {kLockRulesVariable, lock_rules_name(rules)},
          {"ASAN_OPTIONS", asan_options}};
}

}  // namespace brv::testing
