#include "platform/signal_cleanup.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <mutex>

namespace brv::platform {
namespace {

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kCleanupSignalCount = sizeof kCleanupSignals / sizeof kCleanupSignals[0];

// The paths the handler removes. A slot's path is written before the slot is
// published (`in_use`), so the handler never reads one torn.
constexpr int kCleanupSlots = 8;
constexpr std::size_t kCleanupPathMax = 4096;
struct CleanupSlot {
  std::atomic<bool> in_use{false};
  SignalCleanupKind kind = SignalCleanupKind::File;
  char path[kCleanupPathMax];
};
CleanupSlot g_cleanup_slots[kCleanupSlots];

std::mutex g_cleanup_mutex;
int g_cleanup_live = 0;
bool g_cleanup_installed[kCleanupSignalCount];
struct sigaction g_cleanup_previous[kCleanupSignalCount];

// The deepest directory nesting removed; what lies deeper stays.
constexpr int kMaxRemovedDepth = 64;

// The layout of a Linux directory entry as getdents64 returns it (glibc
// declares no wrapper): inode (8 bytes), offset (8), record length (2),
// type (1), then the name ending in NUL.
constexpr std::size_t kDirentLengthAt = 16;
constexpr std::size_t kDirentNameAt = 19;

bool is_dot_or_dot_dot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

bool remove_tree_at(int parent_fd, const char* name, int depth);

// Empties the open directory `fd`. Entries are read again from the start
// after a pass that removed some, since removals move the others about.
bool empty_directory(int fd, int depth) {
  alignas(8) char buffer[4096];
  for (;;) {
    bool removed_any = false;
    bool failed = false;
    if (::lseek(fd, 0, SEEK_SET) != 0) return false;
    for (;;) {
      const long n = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
      if (n < 0) return false;
      if (n == 0) break;
      for (long offset = 0; offset < n;) {
        unsigned short length = 0;
        std::memcpy(&length, buffer + offset + kDirentLengthAt, sizeof length);
        const char* name = buffer + offset + kDirentNameAt;
        offset += length;
        if (is_dot_or_dot_dot(name)) continue;
        if (remove_tree_at(fd, name, depth + 1)) {
          removed_any = true;
        } else {
          failed = true;
        }
      }
    }
    if (!removed_any) return !failed;
  }
}

// Removes the entry `name` of the directory `parent_fd`: a directory with
// everything in it, anything else (a link included) by unlinking it.
bool remove_tree_at(int parent_fd, const char* name, int depth) {
  if (::unlinkat(parent_fd, name, 0) == 0) return true;
  if (errno != EISDIR && errno != EPERM) return errno == ENOENT;
  if (depth > kMaxRemovedDepth) return false;
  struct stat st {};
  if (::fstatat(parent_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)) return false;
  // A directory its owner cannot write or search is opened up first.
  if ((st.st_mode & S_IRWXU) != S_IRWXU) ::fchmodat(parent_fd, name, S_IRWXU, 0);
  const int fd = ::openat(parent_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  const bool emptied = empty_directory(fd, depth);
  ::close(fd);
  if (!emptied) return false;
  return ::unlinkat(parent_fd, name, AT_REMOVEDIR) == 0 || errno == ENOENT;
}

void cleanup_on_signal(int sig) {
  const int saved_errno = errno;
  for (CleanupSlot& slot : g_cleanup_slots) {
    if (!slot.in_use.exchange(false)) continue;
    if (slot.kind == SignalCleanupKind::Directory) {
      (void)remove_directory_tree(slot.path);
    } else {
      ::unlink(slot.path);
    }
  }
  for (int i = 0; i < kCleanupSignalCount; ++i) {
    if (kCleanupSignals[i] == sig && g_cleanup_installed[i]) {
      ::sigaction(sig, &g_cleanup_previous[i], nullptr);
      g_cleanup_installed[i] = false;
    }
  }
  errno = saved_errno;
  // Delivered with the previous disposition once this handler returns.
  ::raise(sig);
}

}  // namespace

bool remove_directory_tree(const char* path) { return remove_tree_at(AT_FDCWD, path, 0); }

int remove_on_signal(const std::string& path, SignalCleanupKind kind) {
  if (path.size() >= kCleanupPathMax) {
    errno = ENAMETOOLONG;
    return -1;
  }
  std::lock_guard<std::mutex> lock(g_cleanup_mutex);
  int slot = -1;
  for (int i = 0; i < kCleanupSlots; ++i) {
    if (!g_cleanup_slots[i].in_use.load()) {
      slot = i;
      break;
    }
  }
  if (slot < 0) {
    errno = EMFILE;
    return -1;
  }
  g_cleanup_slots[slot].kind = kind;
  std::memcpy(g_cleanup_slots[slot].path, path.c_str(), path.size() + 1);
  g_cleanup_slots[slot].in_use.store(true);
  if (g_cleanup_live++ == 0) {
    for (int i = 0; i < kCleanupSignalCount; ++i) {
      struct sigaction current {};
      ::sigaction(kCleanupSignals[i], nullptr, &current);
      if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN) continue;
      struct sigaction action {};
      action.sa_handler = cleanup_on_signal;
      sigemptyset(&action.sa_mask);
      if (::sigaction(kCleanupSignals[i], &action, &g_cleanup_previous[i]) == 0) {
        g_cleanup_installed[i] = true;
      }
    }
  }
  return slot;
}

void keep_on_signal(int registration) {
  std::lock_guard<std::mutex> lock(g_cleanup_mutex);
  g_cleanup_slots[registration].in_use.store(false);
  if (--g_cleanup_live > 0) return;
  for (int i = 0; i < kCleanupSignalCount; ++i) {
    if (!g_cleanup_installed[i]) continue;
    // Only our own handler is taken down; one set up on top of it keeps
    // chaining to it, and finds no path left to remove.
    struct sigaction current {};
    ::sigaction(kCleanupSignals[i], nullptr, &current);
    if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == cleanup_on_signal) {
      ::sigaction(kCleanupSignals[i], &g_cleanup_previous[i], nullptr);
      g_cleanup_installed[i] = false;
    }
  }
}

}  // namespace brv::platform
