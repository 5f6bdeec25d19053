#include "platform/named_temp_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <string>

namespace brv::platform {
namespace {

constexpr int kTempFileSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kTempFileSignalCount = sizeof kTempFileSignals / sizeof kTempFileSignals[0];

// The paths the handler removes. A slot's path is written before the slot is
// published (`in_use`), so the handler never reads one torn.
constexpr int kTempFileSlots = 4;
constexpr std::size_t kTempFilePathMax = 4096;
struct TempFileSlot {
  std::atomic<bool> in_use{false};
  char path[kTempFilePathMax];
};
TempFileSlot g_temp_file_slots[kTempFileSlots];

std::mutex g_temp_file_mutex;
int g_temp_file_live = 0;
bool g_temp_file_installed[kTempFileSignalCount];
struct sigaction g_temp_file_previous[kTempFileSignalCount];

void temp_file_on_signal(int sig) {
  const int saved_errno = errno;
  for (TempFileSlot& slot : g_temp_file_slots) {
    if (slot.in_use.exchange(false)) ::unlink(slot.path);
  }
  for (int i = 0; i < kTempFileSignalCount; ++i) {
    if (kTempFileSignals[i] == sig && g_temp_file_installed[i]) {
      ::sigaction(sig, &g_temp_file_previous[i], nullptr);
      g_temp_file_installed[i] = false;
    }
  }
  errno = saved_errno;
  // Delivered with the previous disposition once this handler returns.
  ::raise(sig);
}

// Publishes `path` to the handler (installing it with the first file);
// returns the slot, or -1 when every slot is taken or the path is too long.
int temp_file_publish(const std::string& path) {
  if (path.size() >= kTempFilePathMax) return -1;
  std::lock_guard<std::mutex> lock(g_temp_file_mutex);
  int slot = -1;
  for (int i = 0; i < kTempFileSlots; ++i) {
    if (!g_temp_file_slots[i].in_use.load()) {
      slot = i;
      break;
    }
  }
  if (slot < 0) return -1;
  std::memcpy(g_temp_file_slots[slot].path, path.c_str(), path.size() + 1);
  g_temp_file_slots[slot].in_use.store(true);
  if (g_temp_file_live++ == 0) {
    for (int i = 0; i < kTempFileSignalCount; ++i) {
      struct sigaction current {};
      ::sigaction(kTempFileSignals[i], nullptr, &current);
      if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN) continue;
      struct sigaction action {};
      action.sa_handler = temp_file_on_signal;
      sigemptyset(&action.sa_mask);
      if (::sigaction(kTempFileSignals[i], &action, &g_temp_file_previous[i]) == 0) {
        g_temp_file_installed[i] = true;
      }
    }
  }
  return slot;
}

void temp_file_withdraw(int slot) {
  std::lock_guard<std::mutex> lock(g_temp_file_mutex);
  g_temp_file_slots[slot].in_use.store(false);
  if (--g_temp_file_live > 0) return;
  for (int i = 0; i < kTempFileSignalCount; ++i) {
    if (!g_temp_file_installed[i]) continue;
    // Only our own handler is taken down; one set up on top of it keeps
    // chaining to it, and finds no path left to remove.
    struct sigaction current {};
    ::sigaction(kTempFileSignals[i], nullptr, &current);
    if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == temp_file_on_signal) {
      ::sigaction(kTempFileSignals[i], &g_temp_file_previous[i], nullptr);
      g_temp_file_installed[i] = false;
    }
  }
}

}  // namespace

NamedTempFile NamedTempFile::create(const std::filesystem::path& directory, std::string_view prefix,
                                    std::string_view suffix) {
  NamedTempFile file;
  std::string name = (directory / (std::string(prefix) + "XXXXXX" + std::string(suffix))).string();
  const int fd = ::mkostemps(name.data(), static_cast<int>(suffix.size()), O_CLOEXEC);  // exclusive, 0600
  if (fd < 0) {
    file.error_ = SystemError::from_errno(errno);
    return file;
  }
  ::close(fd);
  file.slot_ = temp_file_publish(name);
  if (file.slot_ < 0) {
    ::unlink(name.c_str());
    file.error_ = SystemError::from_errno(name.size() >= kTempFilePathMax ? ENAMETOOLONG : EMFILE);
    return file;
  }
  file.path_ = std::move(name);
  return file;
}

NamedTempFile::NamedTempFile(NamedTempFile&& other) noexcept
    : path_(std::move(other.path_)), slot_(other.slot_), error_(std::move(other.error_)) {
  other.slot_ = -1;
}

NamedTempFile::~NamedTempFile() {
  if (slot_ < 0) return;
  // Removed before it is withdrawn, so no moment exists when a signal
  // would leave it behind.
  ::unlink(path_.c_str());
  temp_file_withdraw(slot_);
}

}  // namespace brv::platform
