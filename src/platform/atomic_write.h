#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/system_error.h"

namespace brv::platform {

struct AtomicWriteOptions {
  // Permission bits of the new file (the process umask applies). State files
  // keep the private default.
  mode_t create_mode = 0600;
  // When the target exists, give the new file the target's permission bits
  // instead (used for project files, which a user may have made shared).
  bool keep_target_mode = false;
  // When false, a link at `target` is replaced by the new file instead of
  // being followed (caches, which nobody links on purpose).
  bool follow_target_link = true;
  // When true (project files, `.env`), a link at `target` is followed only
  // when it leads to an existing file inside the directory that holds
  // `target`: a link that leads outside it, or to nothing (a file would be
  // created wherever it points), fails with ELOOP and a text naming the
  // link. A plain file is written as usual.
  bool confine_target_link = false;
  // With confine_target_link: the directory the write stays in instead of
  // the one holding `target` (a project written into below its top). The
  // directories on the way to `target` may then not lead out of it either.
  std::filesystem::path confine_within{};
  // When true, a target that is an existing FIFO or character device (a
  // pipe, `/dev/stdout` on a terminal) is written in place: there is no file
  // to replace, and no temporary file could be renamed over it.
  bool write_streams_in_place = false;
};

// What a write with confine_target_link (and `within` as confine_within)
// would refuse at `target`, checked before anything is written or
// requested: a link leaving the directory the write stays in, or leading to
// nothing; with `within`, also a directory on the way that leads out of it.
// The refusal is ELOOP with a text naming the link.
[[nodiscard]] std::optional<SystemError> check_confined_write(const std::filesystem::path& target,
                                                              const std::filesystem::path& within = {});

// Follows symbolic links from `target` the way a write through it would: the
// canonical path when it exists, else up to 40 links read one by one.
std::filesystem::path resolve_write_target(const std::filesystem::path& target);

// Writes `bytes` as the whole new content of `target`: a new file
// ".tmpXXXXXX" (6 random letters and digits, created exclusively) in the
// directory of the resolved target, flushed to disk and renamed over it. A
// link at `target` stays a link; the file it points to is replaced. On
// failure the temporary file is removed, the target keeps its old content
// and the system error is returned.
[[nodiscard]] std::optional<SystemError> write_file_atomically(const std::filesystem::path& target,
                                                               std::string_view bytes,
                                                               const AtomicWriteOptions& options = {});

// Tries what write_file_atomically(target, bytes, options) needs before
// anything is written, for a caller about to take a step it cannot undo:
// `target` is resolved as that write resolves it (a link it would refuse is
// refused with the same error), a directory in the file's place is EISDIR,
// and its temporary file is made in the same folder and removed at once. So
// a folder that is missing or no folder, one the user may not write to and
// a read-only file system fail here with the write's own system error. Only
// room for the bytes is not tried: a disk that fills up can still fail the
// write. A pipe or device written in place is not tried either.
[[nodiscard]] std::optional<SystemError> check_atomic_write(const std::filesystem::path& target,
                                                            const AtomicWriteOptions& options = {});

// Creates `target` holding `bytes`, never touching an existing file: the
// bytes go into a temporary file beside it (flushed to disk), which is then
// hard-linked to `target` and removed. The link fails when anything is at
// `target` (a dangling link included), so creation stays exclusive while
// the file appears whole or not at all. The failure says which step failed.
struct CreateFailure {
  enum class Step { Create, Write } step = Step::Create;
  SystemError error;
};
[[nodiscard]] std::optional<CreateFailure> create_file_whole(const std::filesystem::path& target,
                                                             std::string_view bytes, mode_t create_mode = 0666);

// Writes `bytes` into a new file in `directory` named `prefix` and six
// random letters and digits, created exclusively with mode `mode` (set
// exactly, whatever the umask) and flushed to disk, and keeps it: its path
// goes to `written`. On failure nothing is left and the system error is
// returned.
[[nodiscard]] std::optional<SystemError> write_unique_file(const std::filesystem::path& directory,
                                                           std::string_view prefix, std::string_view bytes,
                                                           std::filesystem::path& written, mode_t mode = 0600);

}  // namespace brv::platform
