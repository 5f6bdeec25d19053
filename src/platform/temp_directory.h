#pragma once

// A directory made for one run (a download assembled before it is moved
// into place, a scratch install): removed with everything in it, however
// deep, when the object goes away, and also when SIGINT, SIGTERM, SIGHUP or
// SIGQUIT ends the process while it exists (see signal_cleanup.h).
//
// What marks it as brv's: from the moment it is made, before anything is
// put in it, it holds the file kTempDirectoryMark, which names the
// directory by what no other directory has: its device and inode numbers
// with its birth time to the nanosecond. The numbers alone come back (a
// freed inode goes to the next new directory, a tmpfs counts afresh at each
// mount); the birth time is the moment of the directory's making, which no
// copy, restore or later directory can be given. While the directory
// exists the process holds the exclusive lock of the mark, open for reading
// and writing: an NFS client takes a lock on nothing else (not on a
// directory, not on a file open for reading only), and its locks hold for
// every host of the mount.
//
// One left behind by a process that could not clean up (SIGKILL, a crash)
// is known by a mark that names it and whose lock is free, and is swept by
// the next run that makes one of the same prefix: emptied through the
// descriptor of the very directory checked, its name removed last and only
// while it names that directory. A name alone never makes a directory
// brv's to delete, and neither does a mark that names another directory:
// one copied with its directory, restored from an archive or made by hand.
// Only a directory that holds nothing of anyone's may go without a mark
// that names it: an empty one, or one holding nothing but an unfinished
// mark (what a run killed while it made and marked its directory leaves).
//
// A directory is proven dead only when the run that made it held its lock
// and the lock is free now. So a run that cannot lock its directory (the
// file system refuses locks, here or on another host of the mount) writes
// a mark that names none: a run elsewhere whose locks work would find the
// lock free and take a live directory for a leftover. Where a file system
// keeps no birth times, or the system refuses statx (what fstat gives is
// used), a mark cannot tell its directory from a later one: it is written
// all the same, but never taken as naming the directory. Such leftovers
// stay for the user to remove rather than a folder of anyone's be taken for
// one; where nothing can be locked the sweep takes only empty directories.
//
// A kept directory's mark names it as kept: a sweep never empties it, and
// removes it only once nothing but its mark is left in it (what a run
// killed before it moved anything into it leaves).
//
// What is staged lives in a subfolder of the directory (see
// staging_directory.h), never beside the mark: the mark then never meets
// staged content, and the content leaves by a rename of that subfolder
// while the directory stays marked until it is removed. Give each kind of
// directory a prefix of its own.

#include <filesystem>
#include <functional>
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
  // run (the previous copy of something being replaced): it is locked, and
  // its mark says it is to be kept, so neither dropping the object nor a
  // signal removes it; only remove_now() does, or stop_keeping() lets them.
  // Left behind, it is swept only while its mark is all it holds.
  static Expected<TempDirectory, SystemError> create_kept(const std::filesystem::path& parent,
                                                          std::string_view prefix);

  TempDirectory(TempDirectory&& other) noexcept;
  TempDirectory& operator=(TempDirectory&& other) noexcept;
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;
  ~TempDirectory();

  const std::filesystem::path& path() const { return path_; }

  // Makes a kept directory an ordinary one, once what it keeps is safe
  // elsewhere: marked as brv's and removed with everything in it when the
  // object goes or a signal ends the run. The system error when it could not
  // be registered for the signals or marked (it is then removed all the
  // same when the object goes, but stays if a signal comes first).
  std::optional<SystemError> stop_keeping();

  // Removes the directory now with everything in it (a kept one is marked
  // as brv's first) and gives it up; the system error of the first step
  // that failed when something of it is left. One that could not be wholly
  // removed keeps its mark, so that a later sweep takes what is left.
  std::optional<SystemError> remove_now();

private:
  TempDirectory(std::filesystem::path path, int registration, UniqueFd dir, UniqueFd mark, bool kept, bool locked)
      : path_(std::move(path)),
        registration_(registration),
        dir_(std::move(dir)),
        mark_(std::move(mark)),
        kept_(kept),
        locked_(locked) {}
  static Expected<TempDirectory, SystemError> make(const std::filesystem::path& parent, std::string_view prefix,
                                                   bool kept);
  void remove();
  void give_up();

  std::filesystem::path path_;
  int registration_ = -1;  // the signal handler's entry for the path
  UniqueFd dir_;           // the directory itself, which is what is removed
  UniqueFd mark_;          // the mark, open for reading and writing, locked
  bool kept_ = false;      // made by create_kept and not yet marked as brv's
  bool locked_ = false;    // the lock of the mark is held (the file system keeps locks)
};

// Whether `name` is `prefix` followed by six ASCII letters or digits: the
// name of a directory TempDirectory makes with that prefix.
bool is_temp_directory_name(std::string_view name, std::string_view prefix);

// Whether `path` is a leftover of `prefix`: a directory (not a link) named
// `prefix` and six letters or digits, owned by this user, whose lock nobody
// holds (its owner is gone), and which either carries a mark of this user
// that names it or holds nothing but, at most, an unfinished mark or the
// mark naming it as kept. A live
// one of another run is not; neither is a user's own directory of that
// name with something in it, whatever mark it carries.
bool is_stale_temp_directory(const std::filesystem::path& path, std::string_view prefix);

// Whether a live run holds the directory `path` that TempDirectory made:
// the lock of its mark is taken (never where the file system keeps none).
bool is_temp_directory_held(const std::filesystem::path& path);

// Removes, in `parent`, the leftovers of `prefix` (see
// is_stale_temp_directory): what TempDirectory objects of processes that
// are gone left there. Each is checked and removed under its lock, through
// the descriptor of the directory checked; nothing else is touched, even
// when names change meanwhile. Failures are ignored.
void remove_stale_temp_directories(const std::filesystem::path& parent, std::string_view prefix);

// The same for the one entry `path`; `checked`, when given, is called once
// the entry is found a leftover and locked, before anything of it is
// removed (tests change what the name stands for there).
void remove_stale_temp_directory(const std::filesystem::path& path, std::string_view prefix,
                                 const std::function<void()>& checked = {});

}  // namespace brv::platform
