#pragma once

#include <cstdint>
#include <memory>

#include "platform/byte_stream.h"

// The decompressed bytes of a gzip file, capped: once `cap` bytes have been
// delivered the stream ends, whatever the file still holds. The member's
// CRC and length are checked when its end is read; a stream that stops
// early, a bad header or a bad check is a failure. Bytes after the first
// member are not read.
namespace brv::archive {

class GzipSource final : public platform::ByteSource {
public:
  // Reads compressed bytes from `fd`, which must outlive the source.
  GzipSource(int fd, std::uint64_t cap);
  ~GzipSource() override;
  GzipSource(const GzipSource&) = delete;
  GzipSource& operator=(const GzipSource&) = delete;

  IoResult<std::size_t> read(std::span<char> buffer) override;

  // Whether the stream ended at the cap.
  bool reached_cap() const { return delivered_ == cap_; }
  std::uint64_t delivered() const { return delivered_; }

  struct State;

private:
  std::unique_ptr<State> state_;
  std::uint64_t cap_;
  std::uint64_t delivered_ = 0;
};

}  // namespace brv::archive
