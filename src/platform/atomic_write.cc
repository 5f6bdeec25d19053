#include "platform/atomic_write.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/unique_fd.h"

namespace brv::platform {
namespace fs = std::filesystem;

namespace {

constexpr int kMaxLinks = 40;
constexpr int kMaxTempNames = 65536;

SystemError system_error(int code) {
  return SystemError{code, error::ErrorSource::from_errno(code)->text()};
}

std::string random_suffix() {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 rng(std::random_device{}());
  std::uniform_int_distribution<std::size_t> pick(0, sizeof(kAlphabet) - 2);
  std::string out(6, ' ');
  for (char& c : out) c = kAlphabet[pick(rng)];
  return out;
}

std::optional<fs::path> read_link(const fs::path& path) {
  std::string buf(PATH_MAX, '\0');
  for (;;) {
    ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
    if (n < 0) return std::nullopt;
    if (static_cast<std::size_t>(n) < buf.size()) {
      buf.resize(static_cast<std::size_t>(n));
      return fs::path(buf);
    }
    buf.resize(buf.size() * 2);
  }
}

// Closes the descriptor and removes the temporary file unless released.
class TempFile {
public:
  TempFile(int fd, fs::path path) : fd_(fd), path_(std::move(path)) {}
  ~TempFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!renamed_) ::unlink(path_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  int fd() const { return fd_; }
  const fs::path& path() const { return path_; }
  void mark_renamed() { renamed_ = true; }

private:
  int fd_;
  fs::path path_;
  bool renamed_ = false;
};

// A new file `prefix` + six random characters in `dir`, created exclusively.
std::optional<SystemError> open_unique_file(const fs::path& dir, std::string_view prefix, mode_t mode, int& fd,
                                            fs::path& temp_path) {
  for (int attempt = 0; attempt < kMaxTempNames; ++attempt) {
    temp_path = dir / (std::string(prefix) + random_suffix());
    fd = ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) return std::nullopt;
    if (errno != EEXIST) return system_error(errno);
  }
  return SystemError{EEXIST, "too many temporary files exist"};
}

// All of `bytes` into the temporary file, then flushed to disk.
std::optional<SystemError> write_and_sync(const TempFile& temp, std::string_view bytes) {
  if (const int code = write_all_or_errno(temp.fd(), bytes)) {
    SystemError err = system_error(code);
    err.text += " at path " + temp.path().string();
    return err;
  }
  if (::fsync(temp.fd()) != 0) return system_error(errno);
  return std::nullopt;
}

// Whether `path` (canonical) lies strictly inside `base` (canonical).
bool lies_inside(const fs::path& path, const fs::path& base) {
  const fs::path relative = path.lexically_relative(base);
  return !(relative.empty() || relative == "." || *relative.begin() == "..");
}

// The directory a confined write stays in: `within`, or the one holding
// `target`.
fs::path confinement_base(const fs::path& target, const fs::path& within) {
  if (!within.empty()) return within;
  return target.parent_path().empty() ? fs::path(".") : target.parent_path();
}

// The link at `target` resolved, when it stays inside `base` and leads to
// an existing file; else the refusal naming the link.
std::optional<SystemError> confined_link_target(const fs::path& target, const fs::path& base_dir, fs::path& resolved) {
  std::error_code ec;
  const fs::path base = fs::canonical(base_dir, ec);
  if (ec) return SystemError::from_errno(ec.value());
  resolved = fs::canonical(target, ec);
  if (ec) {
    return SystemError{ELOOP, target.string() + " is a symbolic link that leads to no file; refusing to create a "
                                                "file through it"};
  }
  if (!lies_inside(resolved, base)) {
    return SystemError{ELOOP, target.string() + " is a symbolic link to " + resolved.string() + ", outside " +
                                  base.string() + "; refusing to write through it"};
  }
  return std::nullopt;
}

// All of `bytes` written to the pipe or device at `path`.
std::optional<SystemError> write_stream_in_place(const fs::path& path, std::string_view bytes) {
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
  if (!fd.valid()) return system_error(errno);
  if (const int code = write_all_or_errno(fd.get(), bytes)) return system_error(code);
  return std::nullopt;
}

// Where write_file_atomically puts the bytes for `target`: the file a link
// there leads to when `options` follow it, or `target` itself; a link or a
// way the options refuse is the refusal.
std::optional<SystemError> resolve_atomic_target(const fs::path& target, const AtomicWriteOptions& options,
                                                 fs::path& resolved) {
  resolved = target;
  if (options.confine_target_link && !options.confine_within.empty()) {
    if (auto refused = check_confined_write(target, options.confine_within)) return refused;
  }
  struct stat link_stat {};
  if (options.confine_target_link && ::lstat(target.c_str(), &link_stat) == 0 && S_ISLNK(link_stat.st_mode)) {
    return confined_link_target(target, confinement_base(target, options.confine_within), resolved);
  }
  if (options.follow_target_link) resolved = resolve_write_target(target);
  return std::nullopt;
}

// Whether `path` is a pipe or a character device (asked of the path itself:
// /proc's links to pipes resolve to no name).
bool is_stream_target(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode));
}

// The folder the temporary file of a write of `resolved` is made in.
fs::path atomic_temp_folder(const fs::path& resolved) {
  fs::path dir = resolved.parent_path();
  return dir.empty() ? fs::path(".") : dir;
}

}  // namespace

std::optional<SystemError> check_confined_write(const fs::path& target, const fs::path& within) {
  const fs::path base_dir = confinement_base(target, within);
  std::error_code ec;
  const fs::path base = fs::canonical(base_dir, ec);
  if (ec) return SystemError::from_errno(ec.value());
  if (!within.empty()) {
    // The directories on the way, as far as they exist, with their links
    // followed.
    const fs::path parent = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    const fs::path reached = fs::weakly_canonical(fs::absolute(parent, ec), ec);
    if (ec) return SystemError::from_errno(ec.value());
    if (reached != base && !lies_inside(reached, base)) {
      return SystemError{ELOOP, target.string() + " leads through a symbolic link to " + reached.string() +
                                    ", outside " + base.string() + "; refusing to write through it"};
    }
  }
  struct stat link_stat {};
  if (::lstat(target.c_str(), &link_stat) != 0 || !S_ISLNK(link_stat.st_mode)) return std::nullopt;
  fs::path resolved;
  return confined_link_target(target, base_dir, resolved);
}

fs::path resolve_write_target(const fs::path& target) {
  std::error_code ec;
  fs::path canonical = fs::canonical(target, ec);
  if (!ec) return canonical;
  fs::path current = target;
  for (int i = 0; i < kMaxLinks; ++i) {
    auto link = read_link(current);
    if (!link) break;
    if (link->is_absolute()) {
      current = *link;
    } else {
      fs::path parent = current.parent_path();
      current = parent.empty() ? *link : parent / *link;
    }
  }
  return current;
}

std::optional<SystemError> write_file_atomically(const fs::path& target, std::string_view bytes,
                                                 const AtomicWriteOptions& options) {
  fs::path resolved;
  if (auto refused = resolve_atomic_target(target, options, resolved)) return refused;
  if (options.write_streams_in_place && is_stream_target(target)) return write_stream_in_place(target, bytes);

  mode_t mode = options.create_mode;
  bool exact_mode = false;
  if (options.keep_target_mode) {
    struct stat st {};
    if (::stat(resolved.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      mode = st.st_mode & 07777;
      exact_mode = true;
    }
  }

  int fd = -1;
  fs::path temp_path;
  if (auto failed = open_unique_file(atomic_temp_folder(resolved), ".tmp", mode, fd, temp_path)) return failed;
  TempFile temp(fd, temp_path);

  if (exact_mode && ::fchmod(temp.fd(), mode) != 0) return system_error(errno);
  if (auto failed = write_and_sync(temp, bytes)) return failed;
  if (::rename(temp.path().c_str(), resolved.c_str()) != 0) return system_error(errno);
  temp.mark_renamed();
  return std::nullopt;
}

std::optional<SystemError> check_atomic_write(const fs::path& target, const AtomicWriteOptions& options) {
  fs::path resolved;
  if (auto refused = resolve_atomic_target(target, options, resolved)) return refused;
  if (options.write_streams_in_place && is_stream_target(target)) return std::nullopt;
  // A directory in the target's place would refuse the rename.
  struct stat st {};
  if (::stat(resolved.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return system_error(EISDIR);

  int fd = -1;
  fs::path temp_path;
  if (auto failed = open_unique_file(atomic_temp_folder(resolved), ".tmp", options.create_mode, fd, temp_path)) {
    return failed;
  }
  const TempFile made(fd, temp_path);  // closed and removed at once: making it was the test
  return std::nullopt;
}

std::optional<CreateFailure> create_file_whole(const fs::path& target, std::string_view bytes, mode_t create_mode) {
  using Step = CreateFailure::Step;
  fs::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  // Something already there is refused before anything is written beside it.
  struct stat existing {};
  if (::lstat(target.c_str(), &existing) == 0) return CreateFailure{Step::Create, system_error(EEXIST)};

  int fd = -1;
  fs::path temp_path;
  if (auto failed = open_unique_file(dir, ".tmp", create_mode, fd, temp_path)) return CreateFailure{Step::Create, *failed};
  TempFile temp(fd, temp_path);  // removed on every path: the target is a second link
  if (auto failed = write_and_sync(temp, bytes)) return CreateFailure{Step::Write, *failed};
  if (::link(temp.path().c_str(), target.c_str()) != 0) return CreateFailure{Step::Create, system_error(errno)};
  return std::nullopt;
}

std::optional<SystemError> write_unique_file(const fs::path& directory, std::string_view prefix,
                                             std::string_view bytes, fs::path& written, mode_t mode) {
  int fd = -1;
  fs::path path;
  if (auto failed = open_unique_file(directory, prefix, mode, fd, path)) return failed;
  TempFile file(fd, path);  // removed unless it was written whole
  if (::fchmod(file.fd(), mode) != 0) return system_error(errno);
  if (auto failed = write_and_sync(file, bytes)) return failed;
  file.mark_renamed();
  written = std::move(path);
  return std::nullopt;
}

}  // namespace brv::platform
