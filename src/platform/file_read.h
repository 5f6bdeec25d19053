#pragma once

// Whole-file reads of the user's files and the program's state: every file
// found implicitly is opened without blocking, must be a regular file (a link
// is followed) and is read only up to a size cap, so a FIFO, a device such as
// /dev/zero or a huge file planted in a checkout ends as an ordinary error. A
// file the user names on the command line may also be a pipe or a character
// device (`<(…)`, /dev/stdin), read to its end under the same cap.

#include <cstddef>
#include <filesystem>
#include <string>

#include "platform/system_error.h"

namespace brv::platform {

// The cap of state, configuration, credential and project files.
inline constexpr std::size_t kMaxStateFileBytes = 16 * 1024 * 1024;

// The outcome of reading a whole file.
struct FileRead {
  enum class Status { Ok, Missing, Failed };
  Status status = Status::Missing;
  std::string content;  // Ok: the bytes
  SystemError error;    // Failed: why

  bool ok() const { return status == Status::Ok; }
  // Why there are no bytes: the error, or for a missing file the system's
  // own text of ENOENT. Null when the read succeeded.
  error::SourcePtr failure() const;
};

// The errors of a refused file, as their source texts show them.
inline constexpr std::string_view kNotRegularFile = "not a regular file";
std::string too_large_text(std::size_t max_bytes);  // "file is larger than {max} bytes"

// Reads the file at `path` whole. A missing file (ENOENT) is Missing; a file
// that is not regular or holds more than `max_bytes` is Failed without being
// read.
FileRead read_file(const std::filesystem::path& path, std::size_t max_bytes);

// As read_file, and the bytes must be valid UTF-8 ("stream did not contain
// valid UTF-8" otherwise).
FileRead read_text(const std::filesystem::path& path, std::size_t max_bytes);

// As read_file, for a path the user named: a FIFO (a named pipe, `<(…)`,
// /dev/stdin on a pipe) or a character device is read to its end too, within
// `max_bytes` ("file is larger than {max} bytes" past it). Opening a named
// pipe waits for its writer, as any reader of a pipe does. A directory is
// refused with the system's "Is a directory"; sockets and block devices are
// not regular files.
FileRead read_named_file(const std::filesystem::path& path, std::size_t max_bytes);

// As read_named_file, and the bytes must be valid UTF-8.
FileRead read_named_text(const std::filesystem::path& path, std::size_t max_bytes);

// Reads an open stream (standard input) to its end as UTF-8 text, failing
// with "input is larger than {max} bytes" past `max_bytes`. Never Missing.
FileRead read_stream_text(int fd, std::size_t max_bytes);

}  // namespace brv::platform
