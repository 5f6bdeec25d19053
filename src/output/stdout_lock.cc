#include "output/stdout_lock.h"

#include <cerrno>

#include "platform/unique_fd.h"

namespace brv::output {
namespace {

error::SourcePtr last_error() { return error::ErrorSource::from_errno(errno != 0 ? errno : EIO); }

}  // namespace

StdoutLock::StdoutLock(std::FILE* stream, bool terminal) : stream_(stream), terminal_(terminal) {
  flockfile(stream_);
}

StdoutLock::~StdoutLock() { funlockfile(stream_); }

IoStatus StdoutLock::write(std::string_view bytes) {
  if (bytes.empty()) return {};
  errno = 0;
  // A long text goes to the descriptor in one write, after what the stream
  // holds, instead of filling the stream's buffer first and then taking
  // two or three writes of odd sizes.
  constexpr std::size_t kDirectWriteBytes = 16 * 1024;
  if (bytes.size() >= kDirectWriteBytes) {
    if (const int fd = fileno_unlocked(stream_); fd >= 0) {
      if (fflush_unlocked(stream_) != 0) return last_error();
      return platform::write_all(fd, bytes);
    }
  }
  if (fwrite_unlocked(bytes.data(), 1, bytes.size(), stream_) != bytes.size()) return last_error();
  return {};
}

IoStatus StdoutLock::flush() {
  errno = 0;
  if (fflush_unlocked(stream_) != 0) return last_error();
  return {};
}

}  // namespace brv::output
