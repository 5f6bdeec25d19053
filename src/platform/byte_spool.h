#pragma once

// Bytes set aside as they arrive and read back later from anywhere in
// them: held in memory up to a fixed amount, beyond it in a file without a
// name (made on first need, gone with its descriptor), so that a long body
// is never held whole.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "error/result.h"
#include "platform/unique_fd.h"

namespace brv::platform {

class ByteSpool {
public:
  // The file, when one is needed, is made in `directory`; at most
  // `memory_limit` bytes are ever held in memory.
  ByteSpool(std::filesystem::path directory, std::size_t memory_limit)
      : directory_(std::move(directory)), memory_limit_(memory_limit) {}

  // Adds `bytes` at the end. The failures are the I/O errors "Failed to
  // create a temporary file" and "Failed to write a temporary file".
  Status append(std::string_view bytes);

  // The number of bytes appended.
  std::uint64_t size() const { return size_; }

  // Copies the `length` bytes from `offset` (which lie within size()) to
  // `out`. The failure is the I/O error "Failed to read a temporary file".
  Status read(std::uint64_t offset, std::size_t length, char* out) const;

private:
  std::filesystem::path directory_;
  std::size_t memory_limit_;
  std::string held_;  // everything, while there is no file
  UniqueFd file_;     // everything, once there is one
  std::uint64_t size_ = 0;
};

}  // namespace brv::platform
