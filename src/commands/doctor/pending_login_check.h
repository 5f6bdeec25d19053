#pragma once

#include <cstdint>
#include <optional>

#include "commands/doctor/doctor_check.h"
#include "config/pending_login.h"
#include "error/result.h"

namespace brv::commands::doctor {

// "Pending login": none when there is no browser sign-in waiting or its file
// cannot be read; otherwise a warning, "login session in progress" while it
// is at most 600 seconds old at `now_seconds` (one issued in the future
// counts as new), else "stale login session found".
std::optional<DoctorCheck> pending_login_check(const Result<std::optional<config::PendingLogin>>& pending,
                                               std::uint64_t now_seconds);

}  // namespace brv::commands::doctor
