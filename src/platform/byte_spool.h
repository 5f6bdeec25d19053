#pragma once

// Bytes set aside as they arrive and read back later from anywhere in
// them: held in memory up to a fixed amount, beyond it in a file without a
// name (made on first need, gone with its descriptor), so that a long body
// or a long listing is never held whole.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "error/io_result.h"
#include "error/result.h"
#include "platform/unique_fd.h"

namespace brv::platform {

class ByteSpool {
public:
  // The file, when one is needed, is made in `directory`. Bytes are held in
  // memory until `memory_limit` of them are, then the whole multiples of
  // `memory_limit` among them written to the file together (the rest stays
  // held): at most that much (and the last append) is ever in memory, a
  // spool that never reaches it never makes a file.
  ByteSpool(std::filesystem::path directory, std::size_t memory_limit)
      : directory_(std::move(directory)), memory_limit_(memory_limit) {}

  // Adds `bytes` at the end. The failures are the I/O errors "Failed to
  // create a temporary file" and "Failed to write a temporary file", made
  // by spool_error.
  Status append(std::string_view bytes);

  // The number of bytes appended.
  std::uint64_t size() const { return in_file_ + held_.size(); }

  // Copies the `length` bytes from `offset` (which lie within size()) to
  // `out`; a failure is the operating system's error reading the file.
  IoStatus read(std::uint64_t offset, std::size_t length, char* out) const;

  // The first file_size() bytes are in the file open as file_descriptor()
  // (-1 while there is none), the rest are held().
  int file_descriptor() const { return file_.get(); }
  std::uint64_t file_size() const { return in_file_; }
  std::string_view held() const { return held_; }

private:
  std::filesystem::path directory_;
  std::size_t memory_limit_;
  UniqueFd file_;
  std::uint64_t in_file_ = 0;
  std::string held_;
};

// The I/O error `message` of a spool's file, caused by `reason` (the
// operating system's error), which is shown with it whether or not the run
// is verbose: a full disk or a missing TMPDIR is for the user to mend.
CliError spool_error(std::string message, const error::SourcePtr& reason);

}  // namespace brv::platform
