#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "config/env.h"
#include "error/result.h"
#include "platform/file_lock.h"
#include "records/record_fwd.h"

namespace brv::config {

// A browser sign-in started without waiting for its confirmation; kept in
// pending-login.json in the cache directory.
struct PendingLogin {
  std::string session_id;
  std::uint64_t issued_at = 0;  // seconds since 1970-01-01 UTC

  bool operator==(const PendingLogin&) const = default;
};
BRV_DECLARE_RECORD(PendingLogin);

// A pending login is valid for this many seconds after it was issued.
inline constexpr std::uint64_t kPendingLoginLifetimeSeconds = 600;

// The system clock in whole seconds since 1970-01-01 UTC (0 before that).
std::uint64_t unix_now_seconds();

Result<std::string> serialize_pending_login(const PendingLogin& login);
Result<PendingLogin> parse_pending_login(std::string_view text);

// Replaces pending-login.json (creating the cache directory) with a session
// issued at `now`.
Status write_pending_login(const Env& env, const std::string& session_id, std::uint64_t now = unix_now_seconds());
// None when there is no pending login.
Result<std::optional<PendingLogin>> read_pending_login(const Env& env);
// Waits for the lock of pending-login.json, so that one poll at a time
// redeems it; none when there is no pending login. Holders read it anew.
Result<std::optional<platform::FileLock>> lock_pending_login(const Env& env);
// Deletes pending-login.json; a missing file is no error.
Status delete_pending_login(const Env& env);
// True once more than 600 seconds have passed since it was issued.
bool pending_login_expired(const PendingLogin& login, std::uint64_t now = unix_now_seconds());

}  // namespace brv::config
