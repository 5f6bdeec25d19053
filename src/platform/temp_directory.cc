#include "platform/temp_directory.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

#include "platform/signal_cleanup.h"
#include "platform/tree_remover.h"

namespace brv::platform {
namespace {

namespace fs = std::filesystem;

// `name` is `prefix` followed by six ASCII letters or digits (the random
// part mkdtemp fills in).
bool is_temp_directory_name(std::string_view name, std::string_view prefix) {
  if (name.size() != prefix.size() + 6 || name.substr(0, prefix.size()) != prefix) return false;
  for (char c : name.substr(prefix.size())) {
    const bool alphanumeric = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!alphanumeric) return false;
  }
  return true;
}

UniqueFd open_directory_lock(const fs::path& path) {
  return UniqueFd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// The lock of `path` when it is a leftover of `prefix` (see
// is_stale_temp_directory), held until the result goes; an invalid
// descriptor otherwise.
UniqueFd lock_stale_temp_directory(const fs::path& path, std::string_view prefix) {
  if (!is_temp_directory_name(path.filename().string(), prefix)) return UniqueFd();
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return UniqueFd();
  UniqueFd lock = open_directory_lock(path);
  if (!lock.valid() || ::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) return UniqueFd();  // its owner is at work
  return lock;
}

}  // namespace

Expected<fs::path, SystemError> make_unique_directory(const fs::path& parent, std::string_view prefix) {
  std::string pattern = ((parent.empty() ? fs::path(".") : parent) / (std::string(prefix) + "XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) return SystemError::from_errno(errno);  // exclusive, mode 0700
  return fs::path(std::move(pattern));
}

Expected<TempDirectory, SystemError> TempDirectory::create(const fs::path& parent, std::string_view prefix) {
  remove_stale_temp_directories(parent, prefix);
  // A sweep of another run may take the new directory for a leftover in the
  // moment before it is locked: it is then gone once the lock is ours, and
  // another one is made.
  for (int attempt = 0;; ++attempt) {
    auto made = make_unique_directory(parent, prefix);
    if (!made) return made.error();
    const int registration = remove_on_signal(made->string(), SignalCleanupKind::Directory);
    if (registration < 0) {
      const int code = errno;
      ::rmdir(made->c_str());
      return SystemError::from_errno(code);
    }
    UniqueFd lock = open_directory_lock(*made);
    struct stat st {};
    const bool locked = lock.valid() && ::flock(lock.get(), LOCK_EX) == 0 && ::fstat(lock.get(), &st) == 0;
    if (locked && st.st_nlink > 0) return TempDirectory(std::move(*made), registration, std::move(lock));
    const int code = locked ? ENOENT : errno;
    (void)remove_directory_tree(made->c_str());
    keep_on_signal(registration);
    if (!locked || attempt == 3) return SystemError::from_errno(code);
  }
}

TempDirectory::TempDirectory(TempDirectory&& other) noexcept
    : path_(std::exchange(other.path_, {})),
      registration_(std::exchange(other.registration_, -1)),
      lock_(std::move(other.lock_)) {}

TempDirectory& TempDirectory::operator=(TempDirectory&& other) noexcept {
  if (this != &other) {
    remove();
    path_ = std::exchange(other.path_, {});
    registration_ = std::exchange(other.registration_, -1);
    lock_ = std::move(other.lock_);
  }
  return *this;
}

TempDirectory::~TempDirectory() { remove(); }

void TempDirectory::remove() {
  if (registration_ < 0) return;
  // Removed before it is withdrawn, so no moment exists when a signal
  // would leave it behind.
  (void)remove_directory_tree(path_.c_str());
  keep_on_signal(registration_);
  registration_ = -1;
  lock_.reset();
  path_.clear();
}

fs::path TempDirectory::release() {
  if (registration_ >= 0) keep_on_signal(registration_);
  registration_ = -1;
  lock_.reset();
  return std::exchange(path_, {});
}

bool is_stale_temp_directory(const fs::path& path, std::string_view prefix) {
  return lock_stale_temp_directory(path, prefix).valid();
}

void remove_stale_temp_directories(const fs::path& parent, std::string_view prefix) {
  std::error_code ec;
  for (fs::directory_iterator it(parent.empty() ? fs::path(".") : parent, ec), end; !ec && it != end;
       it.increment(ec)) {
    const fs::path path = it->path();
    const UniqueFd lock = lock_stale_temp_directory(path, prefix);
    if (lock.valid()) (void)remove_directory_tree(path.c_str());
  }
}

}  // namespace brv::platform
