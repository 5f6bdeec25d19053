#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "error/error_source.h"

namespace brv::package_manager {

// The largest package.json the program reads.
inline constexpr std::size_t kMaxPackageJsonBytes = 16 * 1024 * 1024;

// The content of a file, or why it could not be read.
struct FileBytes {
  std::optional<std::string> bytes;
  error::SourcePtr error;  // set when `bytes` is not

  bool ok() const { return bytes.has_value(); }
};

// Reads a file of the user's tree whole. It must be a regular file (a link
// is followed) of at most `max_bytes`; anything else (a directory, a FIFO,
// a device, a larger file) is refused without blocking or reading it.
FileBytes read_regular_file(const std::filesystem::path& path, std::size_t max_bytes);

}  // namespace brv::package_manager
