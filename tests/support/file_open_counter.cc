#include "support/file_open_counter.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace brv::testing {

FileOpenCounter::FileOpenCounter(const std::filesystem::path& directory)
    : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
  if (fd_ < 0) throw std::runtime_error(std::string("inotify_init1: ") + std::strerror(errno));
  // The closes are watched too: the kernel folds an event into the one
  // before it when both are alike, so two opens in a row would count once.
  if (::inotify_add_watch(fd_, directory.c_str(), IN_OPEN | IN_CLOSE) < 0) {
    const int code = errno;
    ::close(fd_);
    throw std::runtime_error("inotify_add_watch " + directory.string() + ": " + std::strerror(code));
  }
}

FileOpenCounter::~FileOpenCounter() { ::close(fd_); }

int FileOpenCounter::count(const std::string& name) {
  drain();
  const int opens = opens_[name];
  opens_.erase(name);
  return opens;
}

void FileOpenCounter::drain() {
  alignas(inotify_event) char buffer[16 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      return;  // EAGAIN: nothing more noted
    }
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if (event->mask & IN_Q_OVERFLOW) throw std::runtime_error("inotify: too many events to count");
      if ((event->mask & IN_OPEN) && event->len > 0) ++opens_[event->name];
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
}

}  // namespace brv::testing
