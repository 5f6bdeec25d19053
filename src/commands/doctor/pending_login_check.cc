#include "commands/doctor/pending_login_check.h"

namespace brv::commands::doctor {

std::optional<DoctorCheck> pending_login_check(const Result<std::optional<config::PendingLogin>>& pending,
                                               std::uint64_t now_seconds) {
  if (!pending || !*pending) return std::nullopt;
  const std::uint64_t issued_at = (*pending)->issued_at;
  // The subtraction happens only when now is later, so a future issued_at gives age 0 instead of
  // wrapping; for example, issued 900 and now 1000 gives 100.
  const std::uint64_t age = now_seconds > issued_at ? now_seconds - issued_at : 0;
  // The bound is inclusive: an age exactly equal to the lifetime still counts as in progress.
  if (age <= config::kPendingLoginLifetimeSeconds) return warning_check(kPendingLoginCheck, "login session in progress");
  return warning_check(kPendingLoginCheck, "stale login session found");
}

}  // namespace brv::commands::doctor
