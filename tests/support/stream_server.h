#pragma once

// A loopback HTTP server whose response bodies are generated while they are
// sent, for downloads of any size without holding them in memory: a given
// number of pattern bytes, with or without a Content-Length (which may
// differ from what is sent), optionally stalling before the end.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace brv::testing {

struct StreamedBody {
  int status = 200;
  // Sent first, then `pattern_bytes` bytes of pattern_byte(i).
  std::string prefix;
  std::uint64_t pattern_bytes = 0;
  // The Content-Length header; none means chunked transfer coding.
  std::optional<std::uint64_t> declared_length;
  // After the bytes, hold the connection this long without sending more,
  // then cut it.
  std::optional<std::chrono::milliseconds> stall;
};

// The byte at offset i of a pattern body.
inline char pattern_byte(std::uint64_t i) { return static_cast<char>('a' + i % 23); }

class StreamServer {
public:
  StreamServer();
  ~StreamServer();
  StreamServer(const StreamServer&) = delete;
  StreamServer& operator=(const StreamServer&) = delete;

  std::string url(const std::string& path) const;
  void route(const std::string& path, StreamedBody body);

  // Headers (lower-case names) of the requests received, in order.
  std::vector<std::vector<std::pair<std::string, std::string>>> request_headers() const;

  struct Impl;

private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace brv::testing
