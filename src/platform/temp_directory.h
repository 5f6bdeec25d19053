#pragma once

// A directory made for one run (a download assembled before it is moved
// into place, a scratch install): removed with everything in it, however
// deep, when the object goes away, and also when SIGINT, SIGTERM, SIGHUP or
// SIGQUIT ends the process while it exists (see signal_cleanup.h).
//
// What marks it as brv's: from the moment it is made, before anything is
// put in it, it holds the file kTempDirectoryMark, whose content names the
// directory itself (its device and inode numbers, written through the
// descriptor of the directory just made), and while it exists the process
// holds an exclusive lock on the directory (the lock stays with the
// directory wherever it moves and whatever it holds). One left behind by a
// process that could not clean up (SIGKILL, a crash) is known by a mark
// that names it and by its free lock, and is swept by the next run that
// makes one of the same prefix. A name alone never makes a directory brv's
// to delete, and neither does a mark that names another directory: one
// copied with its directory, extracted from an archive or made by hand.
// Only a directory that holds nothing of anyone's may go without a mark
// that names it: an empty one, or one holding nothing but an unfinished
// mark (what a run killed while it made and marked its directory leaves).
//
// What is staged lives in a subfolder of the directory, never beside the
// mark: the mark then never meets staged content, and the content leaves
// by a rename of that subfolder while the directory stays marked until it
// is removed. Give each kind of directory a prefix of its own.

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "error/expected.h"
#include "platform/system_error.h"
#include "platform/unique_fd.h"

namespace brv::platform {

// The name of the file that marks a directory as one brv made.
inline constexpr char kTempDirectoryMark[] = ".brv-temp-mark";

class TempDirectory {
public:
  // A new directory "<parent>/<prefix>XXXXXX" (six letters or digits),
  // created exclusively with mode 0700 (before the umask), locked and
  // marked, or the system error. The leftovers of `prefix` in `parent` are
  // swept first (remove_stale_temp_directories); when another run's sweep
  // takes the new directory before it is locked, another one is made.
  static Expected<TempDirectory, SystemError> create(const std::filesystem::path& parent, std::string_view prefix);

  // The same, for a directory that holds what must outlive an interrupted
  // run (the previous copy of something being replaced): it is locked but
  // not marked, and neither dropping the object nor a signal removes it;
  // only remove_now() does. Left behind, it is never swept.
  static Expected<TempDirectory, SystemError> create_kept(const std::filesystem::path& parent,
                                                          std::string_view prefix);

  TempDirectory(TempDirectory&& other) noexcept;
  TempDirectory& operator=(TempDirectory&& other) noexcept;
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;
  ~TempDirectory();

  const std::filesystem::path& path() const { return path_; }

  // Removes the directory now with everything in it (a kept one is marked
  // first) and gives it up; the system error of the first step that failed
  // when something of it is left. One that could not be wholly removed
  // keeps its mark, so that a later sweep takes what is left.
  std::optional<SystemError> remove_now();

private:
  TempDirectory(std::filesystem::path path, int registration, UniqueFd lock, bool kept)
      : path_(std::move(path)), registration_(registration), lock_(std::move(lock)), kept_(kept) {}
  static Expected<TempDirectory, SystemError> make(const std::filesystem::path& parent, std::string_view prefix,
                                                   bool kept);
  void remove();
  void give_up();

  std::filesystem::path path_;
  int registration_ = -1;  // the signal handler's entry for the path
  UniqueFd lock_;
  bool kept_ = false;  // made by create_kept and not yet marked
};

// Whether `path` is a leftover of `prefix`: a directory (not a link) named
// `prefix` and six letters or digits, owned by this user, whose lock nobody
// holds (its owner is gone), and which either carries a mark of this user
// that names it or holds nothing but, at most, an unfinished mark. A live
// one of another run is not; neither is a user's own directory of that
// name with something in it, whatever mark it carries.
bool is_stale_temp_directory(const std::filesystem::path& path, std::string_view prefix);

// Removes, in `parent`, the leftovers of `prefix` (see
// is_stale_temp_directory): what TempDirectory objects of processes that
// are gone left there. Each is checked and removed under its lock, the
// locked directory being the entry checked (same device, inode and owner).
// Nothing else is touched; failures are ignored.
void remove_stale_temp_directories(const std::filesystem::path& parent, std::string_view prefix);

}  // namespace brv::platform
