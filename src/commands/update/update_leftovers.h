#pragma once

#include <filesystem>
#include <string_view>

#include "platform/unique_fd.h"

// What an update leaves behind when it is killed: the staged program
// ".brv-update-XXXXXX" beside the installed one and, from versions that
// extracted the release into a directory of their own, that scratch
// directory ".tmpXXXXXX" in the temporary directory (the release is now held
// in nameless files, which leave nothing). While an update runs it holds an
// exclusive lock on each (on the staged file itself, on a marker file in the
// scratch directory); the lock goes with the process, however it ends. The
// next update removes every such leftover whose lock is free.
namespace brv::commands::update {

// The name prefix of a staged program beside the installed one.
inline constexpr std::string_view kStagedProgramPrefix = ".brv-update-";
// The marker file that makes a ".tmpXXXXXX" directory an update's own.
inline constexpr std::string_view kScratchMarkerName = ".brv-update.lock";

// A lock on a file held until the object goes away (the file itself is not
// touched). Invalid when the lock could not be taken.
class UpdateLock {
public:
  UpdateLock() = default;
  // Opens `path` read-only and takes its exclusive lock without waiting.
  static UpdateLock take(const std::filesystem::path& path);
  bool held() const { return fd_.valid(); }

private:
  explicit UpdateLock(platform::UniqueFd fd) : fd_(std::move(fd)) {}
  platform::UniqueFd fd_;
};

// Removes, in `dir`, the staged programs of earlier updates: regular files
// named ".brv-update-" and six letters or digits, owned by this user, whose
// lock is free. Failures are ignored.
void remove_stale_staged_programs(const std::filesystem::path& dir);

// Removes, in `dir`, the scratch directories of earlier updates: directories
// named ".tmp" and six letters or digits, owned by this user, holding the
// marker file, whose lock is free. Nothing else in `dir` is touched.
// Failures are ignored.
void remove_stale_scratch_dirs(const std::filesystem::path& dir);

}  // namespace brv::commands::update
