#include "platform/signal_cleanup.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <mutex>

#include "platform/tree_remover.h"

namespace brv::platform {
namespace {

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kCleanupSignalCount = sizeof kCleanupSignals / sizeof kCleanupSignals[0];

// The paths the handler removes. A slot's path is written before the slot is
// published (`in_use`), so the handler never reads one torn.
constexpr int kCleanupSlots = 8;
constexpr std::size_t kCleanupPathMax = 4096;
constexpr std::size_t kCleanupLastMax = 64;
struct CleanupSlot {
  std::atomic<bool> in_use{false};
  SignalCleanupKind kind = SignalCleanupKind::File;
  char path[kCleanupPathMax];
  char last[kCleanupLastMax];  // empty: none
};
CleanupSlot g_cleanup_slots[kCleanupSlots];

std::mutex g_cleanup_mutex;
int g_cleanup_live = 0;
bool g_cleanup_installed[kCleanupSignalCount];
struct sigaction g_cleanup_previous[kCleanupSignalCount];

// How many CleanupSignalsHeld objects exist, and the signal one of them
// holds back (0: none), for a thread other than the holding one that takes
// a signal meanwhile.
std::atomic<int> g_cleanup_holds{0};
std::atomic<int> g_cleanup_pending{0};

sigset_t cleanup_signal_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kCleanupSignals) sigaddset(&set, sig);
  return set;
}

void cleanup_on_signal(int sig) {
  if (g_cleanup_holds.load() > 0) {
    g_cleanup_pending.store(sig);
    return;
  }
  const int saved_errno = errno;
  for (CleanupSlot& slot : g_cleanup_slots) {
    if (!slot.in_use.exchange(false)) continue;
    if (slot.kind == SignalCleanupKind::Directory) {
      (void)remove_directory_tree(slot.path, slot.last[0] != '\0' ? slot.last : nullptr);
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

int remove_on_signal(const std::string& path, SignalCleanupKind kind, std::string_view last) {
  if (path.size() >= kCleanupPathMax || last.size() >= kCleanupLastMax) {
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
  // An empty view may hold no pointer at all, which memcpy must not get.
  if (!last.empty()) std::memcpy(g_cleanup_slots[slot].last, last.data(), last.size());
  g_cleanup_slots[slot].last[last.size()] = '\0';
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

CleanupSignalsHeld::CleanupSignalsHeld() {
  const sigset_t held = cleanup_signal_set();
  pthread_sigmask(SIG_BLOCK, &held, &previous_);
  g_cleanup_holds.fetch_add(1);
}

CleanupSignalsHeld::~CleanupSignalsHeld() {
  g_cleanup_holds.fetch_sub(1);
  // What came to this thread is delivered as its mask is put back; what
  // another thread took is raised again here.
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  if (g_cleanup_holds.load() == 0) {
    if (const int sig = g_cleanup_pending.exchange(0)) ::raise(sig);
  }
}

}  // namespace brv::platform
