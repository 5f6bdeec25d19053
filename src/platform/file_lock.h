#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "error/result.h"
#include "platform/unique_fd.h"

namespace brv::platform {

// How taking an exclusive lock went (take_exclusive_lock).
enum class LockTaken {
  Held,         // this descriptor holds it now
  Busy,         // another holds it (only when not waiting)
  Unsupported,  // the file system keeps no such locks: nobody can hold one
  Failed,       // anything else, errno says why
};

// Takes the exclusive advisory lock (flock) of the open file `fd`, waiting
// for it when `wait`. An NFS client without local locks takes it as a
// whole-file byte-range lock, which only a descriptor open for writing can
// hold (EBADF otherwise): lock a file opened for reading and writing.
LockTaken take_exclusive_lock(int fd, bool wait);

// An exclusive advisory lock on a directory or a file, held until the
// object goes away. Processes that take the same lock before a
// read-modify-write of a state file do their updates one after another. A
// process must not take a lock it already holds through another object: it
// would wait for itself. On a file system that keeps no locks at all the
// object holds none, and the updates go on without it.
class FileLock {
public:
  // Waits for the lock on the directory `dir`: the directory's own, or,
  // where a directory cannot be locked (NFS), that of the file
  // kDirectoryLockFile in it, made when missing. The two locks do not
  // exclude each other: of two hosts sharing the directory, one that can
  // lock it and one that cannot do not wait for each other. Error: the I/O
  // error "Failed to lock <dir>" with the system error.
  static Result<FileLock> lock_directory(const std::filesystem::path& dir);
  // Waits for the lock on the regular file `path`; none when it does not
  // exist. Error: the I/O error "Failed to lock <path>". Where only a file
  // open for writing can be locked, the file is opened again so; `reopening`,
  // when given, is called just before that (tests change what the name
  // stands for there).
  static Result<std::optional<FileLock>> lock_existing_file(const std::filesystem::path& path,
                                                            const std::function<void()>& reopening = {});

  // True when `path` still names the locked file (it was not removed or
  // replaced while the lock was awaited).
  bool still_names(const std::filesystem::path& path) const;

private:
  explicit FileLock(UniqueFd fd) : fd_(std::move(fd)) {}
  UniqueFd fd_;
};

// The file whose lock stands for its directory's where a directory cannot
// be locked.
inline constexpr char kDirectoryLockFile[] = ".brv-lock";

}  // namespace brv::platform
