#pragma once

#include <cstddef>

#include "error/error_source.h"

// A stream of bytes read piece by piece: a file, or a decompressor on one.
namespace brv::archive {

class ByteSource {
public:
  virtual ~ByteSource() = default;
  // Fills up to `capacity` bytes of `buffer` and returns how many; 0 at the
  // end of the stream. A failure sets `failure` and returns 0.
  virtual std::size_t read(char* buffer, std::size_t capacity, error::SourcePtr& failure) = 0;
};

// Reads an open file descriptor, which it does not own.
class FdSource final : public ByteSource {
public:
  explicit FdSource(int fd) : fd_(fd) {}
  std::size_t read(char* buffer, std::size_t capacity, error::SourcePtr& failure) override;

private:
  int fd_;
};

}  // namespace brv::archive
