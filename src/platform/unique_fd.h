#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "error/io_result.h"

// File descriptors: ownership and whole writes.
namespace brv::platform {

// An owned file descriptor, closed when the object goes away. -1 holds
// nothing, so the result of a failed open() can be taken as it is.
class UniqueFd {
public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = other.release();
    }
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset() { (void)close(); }
  // Closes the descriptor now: close()'s own result (a late write error of
  // the file shows here), 0 when nothing was held.
  int close();

private:
  int fd_ = -1;
};

// Writes all of `bytes` to `fd`, retrying short writes and interruptions:
// the one whole-write loop. 0, or the errno of the write that failed (EIO
// for one that took nothing). Async-signal-safe.
int write_all_or_errno(int fd, std::string_view bytes);

// The same, with the operating system's error as a source.
IoStatus write_all(int fd, std::string_view bytes);

// Reads `size` bytes of `fd` at `offset` whole into `out`, retrying short
// reads and interruptions; a file that ends first is EIO.
IoStatus read_all_at(int fd, std::uint64_t offset, char* out, std::size_t size);

}  // namespace brv::platform
