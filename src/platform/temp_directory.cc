#include "platform/temp_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>
#include <utility>

#include "platform/file_lock.h"
#include "platform/signal_cleanup.h"
#include "platform/tree_remover.h"

namespace brv::platform {
namespace {

namespace fs = std::filesystem;

// How many directories are made, at most, while other runs' sweeps keep
// taking each new one before it is locked.
constexpr int kTempDirectoryAttempts = 100;

// The longest mark read; every mark brv writes is shorter.
constexpr off_t kLongestTempDirectoryMark = 256;

UniqueFd open_temp_directory(const fs::path& path) {
  return UniqueFd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// What names the open directory `dir_fd`: its device and inode numbers and
// its birth time ("D I B"). `born` is false where the file system keeps no
// birth time, or the system will not give it (statx refused: what fstat
// gives is used): the text then fits a later directory given the same
// numbers as well, and names none.
struct TempDirectoryIdentity {
  std::string text;
  bool born = false;
};

std::optional<TempDirectoryIdentity> temp_directory_identity(int dir_fd) {
  unsigned long long device = 0;
  unsigned long long inode = 0;
  std::string birth = "unborn";
  bool born = false;
  struct statx dir {};
  if (::statx(dir_fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME, &dir) == 0) {
    device = makedev(dir.stx_dev_major, dir.stx_dev_minor);
    inode = dir.stx_ino;
    born = (dir.stx_mask & STATX_BTIME) != 0;
    if (born) {
      char text[48];
      std::snprintf(text, sizeof text, "%lld.%09u", static_cast<long long>(dir.stx_btime.tv_sec),
                    static_cast<unsigned>(dir.stx_btime.tv_nsec));
      birth = text;
    }
  } else {
    struct stat st {};
    if (::fstat(dir_fd, &st) != 0) return std::nullopt;
    device = st.st_dev;
    inode = st.st_ino;
  }
  return TempDirectoryIdentity{std::to_string(device) + " " + std::to_string(inode) + " " + birth, born};
}

// The marks brv writes. A directory's run holding its lock writes the text
// naming it: that of a staging directory, or that of a kept one (which is
// never emptied by a sweep, only removed once nothing but its mark is left
// in it). A run that could not lock its directory writes one that names
// none, so that no run with working locks ever takes its directory for a
// dead run's: the lock being free proves nothing there.
constexpr std::string_view kTempMarkStart = "brv temp directory ";
constexpr std::string_view kKeptMarkStart = "brv kept directory ";
constexpr std::string_view kUnlockedTempMark = "brv unlocked directory\n";
// Also what builds before this one wrote for every kept directory.
constexpr std::string_view kUnlockedKeptMark = "brv kept directory\n";

std::string temp_directory_mark(std::string_view start, const TempDirectoryIdentity& identity) {
  return std::string(start) + identity.text + "\n";
}

// Writes `text` over the start of the mark `mark_fd` and cuts it there; 0
// or the errno of the failure. One short write: a run killed at any moment
// leaves the old text, the start of the new one over it, or the new one.
int write_temp_directory_mark(int mark_fd, std::string_view text) {
  if (::lseek(mark_fd, 0, SEEK_SET) != 0) return errno;
  if (const int code = write_all_or_errno(mark_fd, text)) return code;
  return ::ftruncate(mark_fd, static_cast<off_t>(text.size())) == 0 ? 0 : errno;
}

// Writes the mark of the directory `dir_fd`: a kept one's or a staging
// one's, naming it when `locked` (its run holds the lock of the mark). 0 or
// the errno of the failure.
int write_new_temp_directory_mark(int dir_fd, int mark_fd, bool kept, bool locked) {
  if (!locked) return write_temp_directory_mark(mark_fd, kept ? kUnlockedKeptMark : kUnlockedTempMark);
  const std::optional<TempDirectoryIdentity> identity = temp_directory_identity(dir_fd);
  if (!identity) return errno;
  return write_temp_directory_mark(mark_fd, temp_directory_mark(kept ? kKeptMarkStart : kTempMarkStart, *identity));
}

// What the mark `mark_fd` of the directory `dir_fd` says. Named: that it is
// that directory, a staging one or a kept one (only a mark of this user, a
// regular file, with a birth time in it). Unfinished: the start of such a
// text or nothing (its run was killed while it wrote it). Foreign: anything
// else, among them every mark that names no directory.
enum class MarkState { Named, NamedKept, Unfinished, Foreign };

MarkState read_temp_directory_mark(int dir_fd, int mark_fd) {
  struct stat st {};
  if (::fstat(mark_fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_size < 0 ||
      st.st_size > kLongestTempDirectoryMark) {
    return MarkState::Foreign;
  }
  const std::optional<TempDirectoryIdentity> identity = temp_directory_identity(dir_fd);
  if (!identity) return MarkState::Foreign;
  std::string text(static_cast<std::size_t>(st.st_size), '\0');
  if (!text.empty() && !read_all_at(mark_fd, 0, text.data(), text.size())) return MarkState::Foreign;
  const std::string named = temp_directory_mark(kTempMarkStart, *identity);
  const std::string kept = temp_directory_mark(kKeptMarkStart, *identity);
  if (text == named) return identity->born ? MarkState::Named : MarkState::Foreign;
  if (text == kept) return identity->born ? MarkState::NamedKept : MarkState::Foreign;
  const bool started = named.compare(0, text.size(), text) == 0 || kept.compare(0, text.size(), text) == 0;
  return started ? MarkState::Unfinished : MarkState::Foreign;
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

// Removes the name `path` while it names the empty directory `dir_fd`.
void remove_empty_temp_directory(const fs::path& path, int dir_fd) {
  struct stat held {};
  struct stat named {};
  if (::fstat(dir_fd, &held) != 0 || ::lstat(path.c_str(), &named) != 0) return;
  // rmdir takes only an empty directory, whatever came to have the name.
  if (held.st_dev == named.st_dev && held.st_ino == named.st_ino) (void)::rmdir(path.c_str());
}

// What a leftover of a gone run is (see is_stale_temp_directory): none,
// one carrying a mark that names it, or one that holds nothing of anyone's
// (empty, or with an unfinished mark alone: killed before it was marked).
enum class Leftover { None, Marked, Bare };

struct CheckedLeftover {
  Leftover kind = Leftover::None;
  UniqueFd dir;   // the directory checked, which is what is removed
  UniqueFd mark;  // its mark, locked while the leftover is removed
};

// `path` when it is a leftover of `prefix`, its mark (when it has one)
// locked until the result goes.
CheckedLeftover check_leftover(const fs::path& path, std::string_view prefix) {
  if (!is_temp_directory_name(path.filename().string(), prefix)) return {};
  struct stat entry {};
  if (::lstat(path.c_str(), &entry) != 0 || !S_ISDIR(entry.st_mode) || entry.st_uid != ::geteuid()) return {};
  CheckedLeftover leftover;
  leftover.dir = open_temp_directory(path);
  // The directory opened is the entry looked at, not one swapped in since.
  struct stat opened {};
  if (!leftover.dir.valid() || ::fstat(leftover.dir.get(), &opened) != 0 || opened.st_dev != entry.st_dev ||
      opened.st_ino != entry.st_ino || opened.st_uid != entry.st_uid) {
    return {};
  }
  std::string first;
  leftover.mark = UniqueFd(::openat(leftover.dir.get(), kTempDirectoryMark,
                                    O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!leftover.mark.valid()) {
    // Nothing at all in it: what a run killed before it marked its
    // directory leaves, or one about to be marked (its run makes another).
    if (errno != ENOENT || count_temp_directory_entries(leftover.dir.get(), first) != 0) return {};
    leftover.kind = Leftover::Bare;
    return leftover;
  }
  // Held: its run is at work. Unsupported: nobody can tell; it stays.
  if (take_exclusive_lock(leftover.mark.get(), false) != LockTaken::Held) return {};
  const MarkState mark = read_temp_directory_mark(leftover.dir.get(), leftover.mark.get());
  if (mark == MarkState::Named) {
    leftover.kind = Leftover::Marked;
  } else if ((mark == MarkState::Unfinished || mark == MarkState::NamedKept) &&
             count_temp_directory_entries(leftover.dir.get(), first) == 1 && first == kTempDirectoryMark) {
    // A kept one goes only while it keeps nothing.
    leftover.kind = Leftover::Bare;
  }
  return leftover;
}

// A new directory "<parent>/<prefix>XXXXXX", created exclusively with mode
// 0700, or the system error.
Expected<fs::path, SystemError> make_unique_directory(const fs::path& parent, std::string_view prefix) {
  std::string pattern = ((parent.empty() ? fs::path(".") : parent) / (std::string(prefix) + "XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) return SystemError::from_errno(errno);  // exclusive, mode 0700
  return fs::path(std::move(pattern));
}

}  // namespace

bool is_temp_directory_name(std::string_view name, std::string_view prefix) {
  if (name.size() != prefix.size() + 6 || name.substr(0, prefix.size()) != prefix) return false;
  for (char c : name.substr(prefix.size())) {
    const bool alphanumeric = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!alphanumeric) return false;
  }
  return true;
}

Expected<TempDirectory, SystemError> TempDirectory::create(const fs::path& parent, std::string_view prefix) {
  return make(parent, prefix, false);
}

Expected<TempDirectory, SystemError> TempDirectory::create_kept(const fs::path& parent, std::string_view prefix) {
  return make(parent, prefix, true);
}

Expected<TempDirectory, SystemError> TempDirectory::make(const fs::path& parent, std::string_view prefix, bool kept) {
  remove_stale_temp_directories(parent, prefix);
  // Until its mark is made and locked, the new directory holds nothing of
  // anyone's, which a sweep of another run may take for a leftover: it is
  // then gone (the mark cannot be made, or the directory or mark locked
  // has no link left) and another one is made. Once the mark is locked no
  // sweep touches it, and the mark's text goes in before anything else.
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
    UniqueFd dir = open_temp_directory(*made);
    UniqueFd mark;
    int code = 0;
    if (!dir.valid()) {
      code = errno;
    } else {
      mark = UniqueFd(::openat(dir.get(), kTempDirectoryMark,
                               O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600));
      if (!mark.valid()) code = errno;
    }
    LockTaken lock = LockTaken::Failed;
    if (code == 0) {
      lock = take_exclusive_lock(mark.get(), true);
      if (lock == LockTaken::Failed) code = errno;
    }
    const bool locked = lock == LockTaken::Held;
    if (code == 0) code = write_new_temp_directory_mark(dir.get(), mark.get(), kept, locked);
    // Checked once the mark is written: an unlocked directory, whose mark is
    // unfinished until then, may have been taken meanwhile.
    struct stat dir_stat {};
    struct stat mark_stat {};
    if (code == 0 && (::fstat(dir.get(), &dir_stat) != 0 || ::fstat(mark.get(), &mark_stat) != 0)) code = errno;
    if (code == 0 && (dir_stat.st_nlink == 0 || mark_stat.st_nlink == 0)) code = ENOENT;
    if (code == 0) {
      return TempDirectory(std::move(*made), registration, std::move(dir), std::move(mark), kept, locked);
    }
    if (registration >= 0) keep_on_signal(registration);
    // Taken by a sweep (ENOENT), or its name made anew by another run since
    // then (EEXIST): nothing there is ours to remove.
    if (code != ENOENT && code != EEXIST) {
      if (mark.valid()) (void)::unlinkat(dir.get(), kTempDirectoryMark, 0);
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
      dir_(std::move(other.dir_)),
      mark_(std::move(other.mark_)),
      kept_(std::exchange(other.kept_, false)),
      locked_(std::exchange(other.locked_, false)) {}

TempDirectory& TempDirectory::operator=(TempDirectory&& other) noexcept {
  if (this != &other) {
    remove();
    path_ = std::exchange(other.path_, {});
    registration_ = std::exchange(other.registration_, -1);
    dir_ = std::move(other.dir_);
    mark_ = std::move(other.mark_);
    kept_ = std::exchange(other.kept_, false);
    locked_ = std::exchange(other.locked_, false);
  }
  return *this;
}

TempDirectory::~TempDirectory() { remove(); }

void TempDirectory::give_up() {
  if (registration_ >= 0) keep_on_signal(registration_);
  registration_ = -1;
  dir_.reset();
  mark_.reset();  // the lock goes last
  kept_ = false;
  locked_ = false;
  path_.clear();
}

void TempDirectory::remove() {
  if (path_.empty()) return;
  // Removed before it is withdrawn, so no moment exists when a signal would
  // leave it behind; a kept one stays as it is.
  if (!kept_) (void)remove_directory_tree_at(dir_.get(), path_.c_str(), kTempDirectoryMark);
  give_up();
}

std::optional<SystemError> TempDirectory::stop_keeping() {
  if (path_.empty() || !kept_) return std::nullopt;
  const int registration = remove_on_signal(path_.string(), SignalCleanupKind::Directory, kTempDirectoryMark);
  if (registration < 0) return SystemError::from_errno(errno);
  registration_ = registration;
  kept_ = false;
  if (const int code = write_new_temp_directory_mark(dir_.get(), mark_.get(), false, locked_)) {
    return SystemError::from_errno(code);
  }
  return std::nullopt;
}

std::optional<SystemError> TempDirectory::remove_now() {
  if (path_.empty()) return std::nullopt;
  if (kept_) (void)write_new_temp_directory_mark(dir_.get(), mark_.get(), false, locked_);
  const TreeRemoval removal = remove_directory_tree_at(dir_.get(), path_.c_str(), kTempDirectoryMark);
  give_up();
  if (removal) return std::nullopt;
  return SystemError::from_errno(removal.error);
}

bool is_stale_temp_directory(const fs::path& path, std::string_view prefix) {
  return check_leftover(path, prefix).kind != Leftover::None;
}

void remove_stale_temp_directory(const fs::path& path, std::string_view prefix,
                                 const std::function<void()>& checked) {
  const CheckedLeftover leftover = check_leftover(path, prefix);
  if (leftover.kind == Leftover::None) return;
  if (checked) checked();
  if (leftover.kind == Leftover::Marked) {
    (void)remove_directory_tree_at(leftover.dir.get(), path.c_str(), kTempDirectoryMark);
    return;
  }
  // One without a mark that names it goes only while it holds nothing
  // else: rmdir refuses it once anything was put in since it was looked at.
  if (leftover.mark.valid()) (void)::unlinkat(leftover.dir.get(), kTempDirectoryMark, 0);
  remove_empty_temp_directory(path, leftover.dir.get());
}

void remove_stale_temp_directories(const fs::path& parent, std::string_view prefix) {
  std::error_code ec;
  for (fs::directory_iterator it(parent.empty() ? fs::path(".") : parent, ec), end; !ec && it != end;
       it.increment(ec)) {
    remove_stale_temp_directory(it->path(), prefix);
  }
}

bool is_temp_directory_held(const fs::path& path) {
  const UniqueFd dir = open_temp_directory(path);
  if (!dir.valid()) return false;
  const UniqueFd mark(
      ::openat(dir.get(), kTempDirectoryMark, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  return mark.valid() && take_exclusive_lock(mark.get(), false) == LockTaken::Busy;
}

}  // namespace brv::platform
