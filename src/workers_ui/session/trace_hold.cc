/*
 * Sends the trace into a temporary file with no name, then copies that file to the release
 * descriptor and empties it, so a later release writes nothing again.
 */
#include "workers_ui/session/trace_hold.h"

#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string_view>

#include "output/stderr_lock.h"
#include "platform/anonymous_file.h"

namespace brv::workers_ui::session {

api::Tracer TraceHold::tracer(const api::Tracer& trace, output::ColorKind kind) {
  if (!trace.enabled()) return trace;
  // The file is made once; later tracers reuse it.
  if (!file_.valid()) file_ = platform::create_anonymous_file(temp_dir_).fd;
  if (!file_.valid()) return trace;
  return api::Tracer(output::ColorStream(file_.get(), kind), trace.unsafe_verbose());
}

void TraceHold::release() {
  if (!file_.valid()) return;
  const int fd = file_.get();
  // Rewinds in order to read from the start; if the seek fails, nothing is copied, but the file is
  // still emptied below.
  if (::lseek(fd, 0, SEEK_SET) == 0) {
    std::lock_guard<std::mutex> lock(output::stderr_mutex());
    char buffer[16384];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      // An interrupted read is tried again; end of file or any other error ends the copy.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      if (!platform::write_all(release_fd_, std::string_view(buffer, static_cast<std::size_t>(n))).ok()) break;
    }
  }
  (void)::ftruncate(fd, 0);
  (void)::lseek(fd, 0, SEEK_SET);
}

}  // namespace brv::workers_ui::session
