#pragma once

// A directory made for one run (a download assembled before it is moved
// into place, a scratch install): removed with everything in it, however
// deep, when the object goes away, and also when SIGINT, SIGTERM, SIGHUP or
// SIGQUIT ends the process while it exists (see signal_cleanup.h). While it
// exists the process holds an exclusive lock on the directory itself, so
// that one left behind by a process that could not clean up (SIGKILL, a
// crash) is known by its free lock and swept by the next run that makes one
// of the same name. Give each kind of directory a prefix of its own: the
// sweep takes every directory of that pattern whose lock is free.

#include <filesystem>
#include <string_view>

#include "error/expected.h"
#include "platform/system_error.h"
#include "platform/unique_fd.h"

namespace brv::platform {

class TempDirectory {
public:
  // A new directory "<parent>/<prefix>XXXXXX" (six letters or digits),
  // created exclusively with mode 0700 (before the umask), or the system
  // error. The leftovers of `prefix` in `parent` are swept first
  // (remove_stale_temp_directories).
  static Expected<TempDirectory, SystemError> create(const std::filesystem::path& parent, std::string_view prefix);

  TempDirectory(TempDirectory&& other) noexcept;
  TempDirectory& operator=(TempDirectory&& other) noexcept;
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;
  ~TempDirectory();

  const std::filesystem::path& path() const { return path_; }

  // Gives the directory up: nothing removes it any more and its lock goes.
  // Move it to where it stays before, so that no moment exists when an
  // interruption would leave it under its temporary name.
  std::filesystem::path release();

private:
  TempDirectory(std::filesystem::path path, int registration, UniqueFd lock)
      : path_(std::move(path)), registration_(registration), lock_(std::move(lock)) {}
  void remove();

  std::filesystem::path path_;
  int registration_ = -1;  // the signal handler's entry for the path
  UniqueFd lock_;
};

// A new directory "<parent>/<prefix>XXXXXX" (six letters or digits),
// created exclusively with mode 0700, which nothing removes (a backup that
// must outlive the run), or the system error.
Expected<std::filesystem::path, SystemError> make_unique_directory(const std::filesystem::path& parent,
                                                                   std::string_view prefix);

// Whether `path` is a leftover of `prefix`: a directory (not a link) named
// `prefix` and six letters or digits, owned by this user, whose lock nobody
// holds, that is whose owner is gone. A live one of another run is not.
bool is_stale_temp_directory(const std::filesystem::path& path, std::string_view prefix);

// Removes, in `parent`, the directories named `prefix` and six letters or
// digits, owned by this user, whose lock nobody holds: what TempDirectory
// objects of processes that are gone left there. Nothing else is touched;
// failures are ignored.
void remove_stale_temp_directories(const std::filesystem::path& parent, std::string_view prefix);

}  // namespace brv::platform
