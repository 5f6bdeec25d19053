#include "output/stdout_lock.h"

#include <cerrno>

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
  if (fwrite_unlocked(bytes.data(), 1, bytes.size(), stream_) != bytes.size()) return last_error();
  return {};
}

IoStatus StdoutLock::flush() {
  errno = 0;
  if (fflush_unlocked(stream_) != 0) return last_error();
  return {};
}

}  // namespace brv::output
