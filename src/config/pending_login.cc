/*
 * Records a browser sign-in that was started but not yet confirmed, as a session ID and issue time
 * in pending-login.json under the cache directory. write_pending_login stores it,
 * read_pending_login gives none for a missing file, and delete_pending_login removes it.
 * lock_pending_login lets one poll at a time hold the file, and holders read it again after
 * locking. pending_login_expired compares the issue time with the 600-second lifetime.
 */
#include "config/pending_login.h"

#include <cerrno>
#include <chrono>

#include <unistd.h>

#include "config/dirs.h"
#include "config/record_text.h"
#include "config/state_file.h"
#include "records/field_table.h"

namespace brv::config {

BRV_DEFINE_RECORD(PendingLogin,
                  field<&Self::session_id>("sessionId"),
                  field<&Self::issued_at>("issuedAt"));

namespace {
constexpr const char* kPendingLoginFileName = "pending-login.json";
}  // namespace

std::uint64_t unix_now_seconds() {
  auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
  // A clock set before 1970 gives 0 instead of a negative count wrapped into an unsigned value.
  return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
}

Result<std::string> serialize_pending_login(const PendingLogin& login) {
  return record_to_text(login, "Failed to serialize pending login");
}

Result<PendingLogin> parse_pending_login(std::string_view text) {
  return record_from_text<PendingLogin>(text, "Failed to parse pending-login.json");
}

Status write_pending_login(const Env& env, const std::string& session_id, std::uint64_t now) {
  BRV_TRY(auto dir, ensure_cache_dir(env));
  BRV_TRY(auto bytes, serialize_pending_login(PendingLogin{session_id, now}));
  return write_state_file(dir / kPendingLoginFileName, bytes, "Failed to write pending-login.json");
}

Result<std::optional<PendingLogin>> read_pending_login(const Env& env) {
  BRV_TRY(auto dir, cache_dir(env));
  BRV_TRY(auto text, read_state_file(dir / kPendingLoginFileName, "Failed to read pending-login.json"));
  if (!text) return std::optional<PendingLogin>();
  BRV_TRY(auto login, parse_pending_login(*text));
  return std::optional<PendingLogin>(std::move(login));
}

Result<std::optional<platform::FileLock>> lock_pending_login(const Env& env) {
  BRV_TRY(auto dir, cache_dir(env));
  const std::filesystem::path path = dir / kPendingLoginFileName;
  // Retries until the lock is on the file the path names at that moment, or until no file exists.
  for (;;) {
    BRV_TRY(std::optional<platform::FileLock> lock, platform::FileLock::lock_existing_file(path));
    // A file removed or replaced while the lock was awaited is another
    // poll's finished work; the lock must be on the file the path names now.
    if (!lock || lock->still_names(path)) return lock;
  }
}

Status delete_pending_login(const Env& env) {
  BRV_TRY(auto dir, cache_dir(env));
  // ENOENT counts as success, so deleting after another poll has already removed the file is not
  // an error.
  if (::unlink((dir / kPendingLoginFileName).c_str()) != 0 && errno != ENOENT) {
    return CliError::io("Failed to delete pending-login.json", error::ErrorSource::from_errno(errno));
  }
  return {};
}

bool pending_login_expired(const PendingLogin& login, std::uint64_t now) {
  // A clock that moved back before issued_at gives 0 elapsed rather than an underflow. For
  // example, issued 1000 and now 1600 is 600 seconds and not expired, while 1601 is expired
  // because the test is strictly greater.
  std::uint64_t elapsed = now > login.issued_at ? now - login.issued_at : 0;
  return elapsed > kPendingLoginLifetimeSeconds;
}

}  // namespace brv::config
