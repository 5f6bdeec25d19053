#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "error/io_result.h"
#include "platform/unique_fd.h"

// Streams of bytes read or written piece by piece: the one source and sink
// pair that readers (CSV, tar, gzip) and writers (archives) are built on.
namespace brv::platform {

class ByteSource {
public:
  virtual ~ByteSource() = default;
  // Fills at most `buffer.size()` bytes of `buffer`: how many it filled (0 at
  // the end of the stream), or the failure.
  virtual IoResult<std::size_t> read(std::span<char> buffer) = 0;
};

class ByteSink {
public:
  virtual ~ByteSink() = default;
  // Takes all of `bytes`, or fails.
  virtual IoStatus write(std::string_view bytes) = 0;
};

// Reads a file descriptor: one the caller keeps open, or one the source owns.
class FdSource final : public ByteSource {
public:
  explicit FdSource(int fd) : fd_(fd) {}
  explicit FdSource(UniqueFd owned) : owned_(std::move(owned)), fd_(owned_.get()) {}
  IoResult<std::size_t> read(std::span<char> buffer) override;

private:
  UniqueFd owned_;
  int fd_;
};

// Text held by the caller, which must outlive the source.
class TextSource final : public ByteSource {
public:
  explicit TextSource(std::string_view text) : text_(text) {}
  IoResult<std::size_t> read(std::span<char> buffer) override;

private:
  std::string_view text_;
};

// Writes to an open file descriptor, which it does not own.
class FdSink final : public ByteSink {
public:
  explicit FdSink(int fd) : fd_(fd) {}
  IoStatus write(std::string_view bytes) override;

private:
  int fd_;
};

// Appends to a string; running out of memory is a failure, not an abort.
class StringSink final : public ByteSink {
public:
  IoStatus write(std::string_view bytes) override;
  const std::string& bytes() const { return bytes_; }
  std::string take() { return std::move(bytes_); }

private:
  std::string bytes_;
};

}  // namespace brv::platform
