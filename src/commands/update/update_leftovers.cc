/*
 * Removes what killed updates left in a directory. Candidates are entries whose names are a prefix
 * plus six letters or digits, of the expected type and owned by the effective user. An entry goes
 * only if an exclusive, non-blocking flock on it (or on its marker) succeeds, so an update that
 * still holds its lock keeps its files.
 */
#include "commands/update/update_leftovers.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

namespace brv::commands::update {
namespace {

namespace fs = std::filesystem;

// `name` is `prefix` followed by six ASCII letters or digits (the random
// part of mkstemp and mkdtemp names).
bool is_leftover_name(std::string_view name, std::string_view prefix) {
  // With prefix ".tmp", ".tmpAb3x9Z" matches, while ".tmpAb3x9" (five characters) and ".tmpAb3x9-"
  // do not.
  if (name.size() != prefix.size() + 6 || name.substr(0, prefix.size()) != prefix) return false;
  for (char c : name.substr(prefix.size())) {
    const bool alphanumeric = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!alphanumeric) return false;
  }
  return true;
}

// lstat of `path` says: of `type` (S_IFREG, S_IFDIR) and owned by this user.
bool is_own(const fs::path& path, mode_t type) {
  struct stat st {};
  // lstat never takes a symbolic link for its target; both the type and the owner must match.
  return ::lstat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == type && st.st_uid == ::geteuid();
}

template <class Remove>
void remove_leftovers(const fs::path& dir, std::string_view prefix, mode_t type, Remove remove) {
  std::error_code ec;
  // An error opening or advancing the iterator ends the scan quietly; entries already removed stay
  // removed.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path path = it->path();
    if (!is_leftover_name(path.filename().string(), prefix) || !is_own(path, type)) continue;
    remove(path);
  }
}

}  // namespace

UpdateLock UpdateLock::take(const fs::path& path) {
  // O_NOFOLLOW refuses a link, and O_NONBLOCK keeps the open from waiting on a special file.
  platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
  if (!fd.valid()) return UpdateLock();
  // LOCK_NB makes a lock held by a running update fail at once instead of waiting; that failure
  // returns an unheld lock.
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return UpdateLock();
  return UpdateLock(std::move(fd));
}

void remove_stale_staged_programs(const fs::path& dir) {
  remove_leftovers(dir, kStagedProgramPrefix, S_IFREG, [](const fs::path& path) {
    const UpdateLock lock = UpdateLock::take(path);
    if (lock.held()) (void)::unlink(path.c_str());
  });
}

void remove_stale_scratch_dirs(const fs::path& dir) {
  remove_leftovers(dir, ".tmp", S_IFDIR, [](const fs::path& path) {
    const fs::path marker = path / kScratchMarkerName;
    // A matching directory without its own regular marker file is left alone.
    if (!is_own(marker, S_IFREG)) return;
    const UpdateLock lock = UpdateLock::take(marker);
    if (!lock.held()) return;
    std::error_code ec;
    fs::remove_all(path, ec);
  });
}

}  // namespace brv::commands::update
