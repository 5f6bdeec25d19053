#include "platform/temp_directory.h"

#include <dirent.h>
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

// How many directories are made, at most, while other runs' sweeps keep
// taking each new one before it is locked.
constexpr int kTempDirectoryAttempts = 100;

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

// What the mark of the directory `dir` holds: its identity, which no other
// directory has while it exists.
std::string temp_directory_mark_text(const struct stat& dir) {
  return "brv temp directory " + std::to_string(static_cast<unsigned long long>(dir.st_dev)) + " " +
         std::to_string(static_cast<unsigned long long>(dir.st_ino)) + "\n";
}

// Puts brv's mark, naming the directory, in the directory `dir_fd`; false
// with errno when it cannot (EEXIST: it carries one already, so it is not a
// new one). A mark that could not be written whole is taken away again.
bool put_temp_directory_mark(int dir_fd) {
  struct stat dir {};
  if (::fstat(dir_fd, &dir) != 0) return false;
  const std::string text = temp_directory_mark_text(dir);
  const int fd = ::openat(dir_fd, kTempDirectoryMark, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // One short write: a run killed at any moment leaves no mark, an empty
  // one or the whole one.
  int code = write_all_or_errno(fd, text);
  if (::close(fd) != 0 && code == 0) code = errno;
  if (code == 0) return true;
  (void)::unlinkat(dir_fd, kTempDirectoryMark, 0);
  errno = code;
  return false;
}

// What the directory `dir_fd` (whose fstat is `dir`) carries as a mark.
// Named: a regular file of this user that names it. Unfinished: one of this
// user holding the start of that text, or nothing (its run was killed while
// it wrote it). Foreign: anything else of that name, or none.
enum class MarkState { Named, Unfinished, Foreign };

MarkState read_temp_directory_mark(int dir_fd, const struct stat& dir) {
  const UniqueFd fd(
      ::openat(dir_fd, kTempDirectoryMark, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  const std::string expected = temp_directory_mark_text(dir);
  struct stat st {};
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
      st.st_size < 0 || static_cast<std::size_t>(st.st_size) > expected.size()) {
    return MarkState::Foreign;
  }
  std::string text(static_cast<std::size_t>(st.st_size), '\0');
  if (!text.empty() && !read_all_at(fd.get(), 0, text.data(), text.size())) return MarkState::Foreign;
  if (text == expected) return MarkState::Named;
  return expected.compare(0, text.size(), text) == 0 ? MarkState::Unfinished : MarkState::Foreign;
}

// How many entries the open directory `dir_fd` holds, counting no further
// than two; -1 when it cannot be read. The name of the first is put in
// `first`.
int count_temp_directory_entries(int dir_fd, std::string& first) {
  const int copy = ::openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (copy < 0) return -1;
  DIR* dir = ::fdopendir(copy);
  if (dir == nullptr) {
    ::close(copy);
    return -1;
  }
  int count = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (count++ == 0) first = name;
    if (count == 2) break;
  }
  ::closedir(dir);
  return count;
}

// What a leftover of a gone run is (see is_stale_temp_directory): none,
// one carrying a mark that names it, or one that holds nothing of anyone's
// (empty, or with an unfinished mark alone: killed before it was marked).
enum class Leftover { None, Marked, Bare };

struct LockedLeftover {
  Leftover kind = Leftover::None;
  UniqueFd lock;  // held while the leftover is removed
};

// `path` when it is a leftover of `prefix`, locked until the result goes.
LockedLeftover lock_leftover(const fs::path& path, std::string_view prefix) {
  if (!is_temp_directory_name(path.filename().string(), prefix)) return {};
  struct stat entry {};
  if (::lstat(path.c_str(), &entry) != 0 || !S_ISDIR(entry.st_mode) || entry.st_uid != ::geteuid()) return {};
  UniqueFd lock = open_directory_lock(path);
  if (!lock.valid() || ::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) return {};  // its owner is at work
  // The directory locked is the entry looked at, not one swapped in since.
  struct stat locked {};
  if (::fstat(lock.get(), &locked) != 0 || locked.st_dev != entry.st_dev || locked.st_ino != entry.st_ino ||
      locked.st_uid != entry.st_uid) {
    return {};
  }
  const MarkState mark = read_temp_directory_mark(lock.get(), locked);
  if (mark == MarkState::Named) return {Leftover::Marked, std::move(lock)};
  std::string first;
  const int entries = count_temp_directory_entries(lock.get(), first);
  if (entries == 0 || (entries == 1 && first == kTempDirectoryMark && mark == MarkState::Unfinished)) {
    return {Leftover::Bare, std::move(lock)};
  }
  return {};
}

// A new directory "<parent>/<prefix>XXXXXX", created exclusively with mode
// 0700, or the system error.
Expected<fs::path, SystemError> make_unique_directory(const fs::path& parent, std::string_view prefix) {
  std::string pattern = ((parent.empty() ? fs::path(".") : parent) / (std::string(prefix) + "XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) return SystemError::from_errno(errno);  // exclusive, mode 0700
  return fs::path(std::move(pattern));
}

}  // namespace

Expected<TempDirectory, SystemError> TempDirectory::create(const fs::path& parent, std::string_view prefix) {
  return make(parent, prefix, false);
}

Expected<TempDirectory, SystemError> TempDirectory::create_kept(const fs::path& parent, std::string_view prefix) {
  return make(parent, prefix, true);
}

Expected<TempDirectory, SystemError> TempDirectory::make(const fs::path& parent, std::string_view prefix, bool kept) {
  remove_stale_temp_directories(parent, prefix);
  // Until it is locked, the new directory is empty and unmarked, which a
  // sweep of another run may take for a leftover: it is then gone (the
  // open fails, or the directory locked has no link left) and another one
  // is made. Once it is locked no sweep touches it, and the mark goes in
  // before anything else.
  for (int attempt = 1;; ++attempt) {
    auto made = make_unique_directory(parent, prefix);
    if (!made) return made.error();
    const int registration =
        kept ? -1 : remove_on_signal(made->string(), SignalCleanupKind::Directory, kTempDirectoryMark);
    if (!kept && registration < 0) {
      const int code = errno;
      ::rmdir(made->c_str());
      return SystemError::from_errno(code);
    }
    UniqueFd lock = open_directory_lock(*made);
    struct stat st {};
    int code = 0;
    if (!lock.valid() || ::flock(lock.get(), LOCK_EX) != 0 || ::fstat(lock.get(), &st) != 0) {
      code = errno;
    } else if (st.st_nlink == 0) {
      code = ENOENT;
    } else if (!kept && !put_temp_directory_mark(lock.get())) {
      code = errno;
    }
    if (code == 0) return TempDirectory(std::move(*made), registration, std::move(lock), kept);
    if (registration >= 0) keep_on_signal(registration);
    // Taken by a sweep (ENOENT), or its name made anew by another run since
    // then (EEXIST): nothing there is ours to remove.
    if (code != ENOENT && code != EEXIST) {
      ::rmdir(made->c_str());
      return SystemError::from_errno(code);
    }
    if (attempt == kTempDirectoryAttempts) {
      return SystemError{code, "another run removed each new directory before it could be locked (" +
                                   SystemError::from_errno(code).text + ")"};
    }
  }
}

TempDirectory::TempDirectory(TempDirectory&& other) noexcept
    : path_(std::exchange(other.path_, {})),
      registration_(std::exchange(other.registration_, -1)),
      lock_(std::move(other.lock_)),
      kept_(std::exchange(other.kept_, false)) {}

TempDirectory& TempDirectory::operator=(TempDirectory&& other) noexcept {
  if (this != &other) {
    remove();
    path_ = std::exchange(other.path_, {});
    registration_ = std::exchange(other.registration_, -1);
    lock_ = std::move(other.lock_);
    kept_ = std::exchange(other.kept_, false);
  }
  return *this;
}

TempDirectory::~TempDirectory() { remove(); }

void TempDirectory::give_up() {
  if (registration_ >= 0) keep_on_signal(registration_);
  registration_ = -1;
  lock_.reset();
  kept_ = false;
  path_.clear();
}

void TempDirectory::remove() {
  if (path_.empty()) return;
  // Removed before it is withdrawn, so no moment exists when a signal would
  // leave it behind; a kept one stays as it is.
  if (!kept_) (void)remove_directory_tree(path_.c_str(), kTempDirectoryMark);
  give_up();
}

std::optional<SystemError> TempDirectory::remove_now() {
  if (path_.empty()) return std::nullopt;
  if (kept_) (void)put_temp_directory_mark(lock_.get());
  const TreeRemoval removal = remove_directory_tree(path_.c_str(), kTempDirectoryMark);
  give_up();
  if (removal) return std::nullopt;
  return SystemError::from_errno(removal.error);
}

bool is_stale_temp_directory(const fs::path& path, std::string_view prefix) {
  return lock_leftover(path, prefix).kind != Leftover::None;
}

void remove_stale_temp_directories(const fs::path& parent, std::string_view prefix) {
  std::error_code ec;
  for (fs::directory_iterator it(parent.empty() ? fs::path(".") : parent, ec), end; !ec && it != end;
       it.increment(ec)) {
    const fs::path path = it->path();
    const LockedLeftover leftover = lock_leftover(path, prefix);
    if (leftover.kind == Leftover::Marked) (void)remove_directory_tree(path.c_str(), kTempDirectoryMark);
    // One without a mark that names it goes only while it holds nothing
    // else: rmdir refuses it once anything was put in since it was looked at.
    if (leftover.kind == Leftover::Bare) {
      (void)::unlinkat(leftover.lock.get(), kTempDirectoryMark, 0);
      (void)::rmdir(path.c_str());
    }
  }
}

}  // namespace brv::platform
