#pragma once

#include <string>
#include <string_view>

#include "error/error_source.h"

// Where archive bytes go: a file descriptor or a string in memory.
namespace brv::archive {

class ByteSink {
public:
  virtual ~ByteSink() = default;
  // Takes all of `bytes`; returns the failure, null on success.
  [[nodiscard]] virtual error::SourcePtr write(std::string_view bytes) = 0;
};

// Writes to an open file descriptor, which it does not own.
class FdSink final : public ByteSink {
public:
  explicit FdSink(int fd) : fd_(fd) {}
  error::SourcePtr write(std::string_view bytes) override;

private:
  int fd_;
};

// Appends to a string; running out of memory is a failure, not an abort.
class StringSink final : public ByteSink {
public:
  error::SourcePtr write(std::string_view bytes) override;
  const std::string& bytes() const { return bytes_; }
  std::string take() { return std::move(bytes_); }

private:
  std::string bytes_;
};

}  // namespace brv::archive
