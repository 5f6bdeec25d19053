/*
 * Terminal-state guards for raw mode, the alternate screen and a hidden cursor. Each guard
 * publishes its descriptor in a process-wide atomic and, while any guard is live, signal handlers
 * plus an exit hook stay armed. restore_terminal_now undoes whatever is still published by
 * swapping each atomic to -1, so a guard that ends later loses its compare-exchange and only
 * disarms. arm and disarm keep a count under a mutex: the first arm installs the handlers and the
 * last disarm puts the previous ones back.
 */
#include "platform/raw_mode.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

#include "platform/unique_fd.h"

namespace brv::platform {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];

// What must be undone if the process ends abruptly. The termios copy is
// written before raw_fd is published, so the handler never reads it torn.
termios g_saved_termios;
// -1 means nothing to undo. Whoever undoes a state swaps its descriptor to -1 first, so the
// handler, the exit hook and a guard never undo the same state twice.
std::atomic<int> g_raw_fd{-1};
std::atomic<int> g_cursor_fd{-1};
std::atomic<int> g_alternate_fd{-1};

std::mutex g_arm_mutex;
// The number of live guards that called arm. The handlers are installed by the first such guard
// and removed by the last.
int g_armed = 0;
bool g_installed[kSignalCount];
struct sigaction g_previous[kSignalCount];

void write_ignoring_errors(int fd, const char* text) { (void)write_all_or_errno(fd, text); }

}  // namespace

// Async-signal-safe: only tcsetattr and write.
void restore_terminal_now() {
  const int saved_errno = errno;
  // Raw mode comes back first, then the normal screen, then the cursor. A second call, for example
  // from the exit hook after a signal, finds -1 everywhere and does nothing.
  int raw = g_raw_fd.exchange(-1);
  if (raw >= 0) ::tcsetattr(raw, TCSANOW, &g_saved_termios);
  int alternate = g_alternate_fd.exchange(-1);
  if (alternate >= 0) write_ignoring_errors(alternate, kLeaveAlternateScreen);
  int cursor = g_cursor_fd.exchange(-1);
  if (cursor >= 0) write_ignoring_errors(cursor, kShowCursor);
  errno = saved_errno;
}

namespace {

void on_signal(int sig) {
  restore_terminal_now();
  // Only a disposition this code replaced is put back. A signal whose previous action was the
  // default then ends the process as if it had never been caught.
  for (int i = 0; i < kSignalCount; ++i) {
    if (kSignals[i] == sig && g_installed[i]) {
      ::sigaction(sig, &g_previous[i], nullptr);
      g_installed[i] = false;
    }
  }
  // Delivered with the previous disposition once this handler returns.
  ::raise(sig);
}

void at_exit_restore() { restore_terminal_now(); }

void arm() {
  std::lock_guard<std::mutex> lock(g_arm_mutex);
  // The exit hook is registered once per process and stays after disarm; at exit it restores only
  // what is still published.
  static bool exit_hook = false;
  if (!exit_hook) {
    std::atexit(at_exit_restore);
    exit_hook = true;
  }
  if (g_armed++ > 0) return;
  for (int i = 0; i < kSignalCount; ++i) {
    struct sigaction current {};
    ::sigaction(kSignals[i], nullptr, &current);
    // A signal the process ignores stays ignored.
    if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    if (::sigaction(kSignals[i], &action, &g_previous[i]) == 0) g_installed[i] = true;
  }
}

void disarm() {
  std::lock_guard<std::mutex> lock(g_arm_mutex);
  if (--g_armed > 0) return;
  for (int i = 0; i < kSignalCount; ++i) {
    if (g_installed[i]) {
      ::sigaction(kSignals[i], &g_previous[i], nullptr);
      g_installed[i] = false;
    }
  }
}

}  // namespace

Result<RawModeGuard> RawModeGuard::enter(int fd) {
  termios saved {};
  if (::tcgetattr(fd, &saved) != 0) {
    return CliError::io("Failed to enable raw mode", error::ErrorSource::from_errno(errno));
  }
  if (g_raw_fd.load() >= 0) {
    return CliError::io("Failed to enable raw mode", error::ErrorSource::make("raw mode is already active"));
  }
  termios raw = saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG | IEXTEN);
  raw.c_cflag |= CS8;
  // read() returns as soon as one byte is available, with no timer between bytes.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;

  g_saved_termios = saved;
  g_raw_fd.store(fd);
  // The handlers go in before raw mode is switched on, so a signal arriving right after tcsetattr
  // still finds the saved mode to put back.
  arm();
  if (::tcsetattr(fd, TCSANOW, &raw) != 0) {
    const int err = errno;
    // Unpublishing and disarming undo the two steps above, which keeps the arm count equal to the
    // number of live guards.
    g_raw_fd.store(-1);
    disarm();
    return CliError::io("Failed to enable raw mode", error::ErrorSource::from_errno(err));
  }
  return RawModeGuard(fd, saved);
}

RawModeGuard::RawModeGuard(RawModeGuard&& other) noexcept : fd_(other.fd_), saved_(other.saved_) {
  // A moved-from guard holds -1, so its destructor neither restores nor disarms. Only the new
  // owner balances the arm made in enter.
  other.fd_ = -1;
}

RawModeGuard::~RawModeGuard() {
  if (fd_ < 0) return;
  // Only the owner of the published state restores; a signal or the exit
  // hook may have done it already.
  int expected = fd_;
  // TCSADRAIN lets output already queued reach the terminal before the mode switches back.
  if (g_raw_fd.compare_exchange_strong(expected, -1)) ::tcsetattr(fd_, TCSADRAIN, &saved_);
  disarm();
}

Status RawModeGuard::leave() {
  if (fd_ < 0) return {};
  // Clearing fd_ first makes the destructor a no-op whether or not tcsetattr fails.
  const int fd = std::exchange(fd_, -1);
  int expected = fd;
  Status status;
  if (g_raw_fd.compare_exchange_strong(expected, -1) && ::tcsetattr(fd, TCSADRAIN, &saved_) != 0) {
    status = CliError::io("Failed to disable raw mode", error::ErrorSource::from_errno(errno));
  }
  disarm();
  return status;
}

HiddenCursorGuard::HiddenCursorGuard(int fd) : fd_(fd) {
  int expected = -1;
  if (!g_cursor_fd.compare_exchange_strong(expected, fd)) {
    fd_ = -1;  // an outer guard already hides it and will show it again
    return;
  }
  arm();
  write_ignoring_errors(fd, kHideCursor);
}

HiddenCursorGuard::~HiddenCursorGuard() {
  if (fd_ < 0) return;
  int expected = fd_;
  if (g_cursor_fd.compare_exchange_strong(expected, -1)) write_ignoring_errors(fd_, kShowCursor);
  disarm();
}

}  // namespace brv::platform

namespace brv::platform {

Status HiddenCursorGuard::show() {
  if (fd_ < 0) return {};
  const int fd = std::exchange(fd_, -1);
  int expected = fd;
  Status status;
  if (g_cursor_fd.compare_exchange_strong(expected, -1)) {
    if (int err = write_all_or_errno(fd, kShowCursor); err != 0) {
      status = CliError::io("Failed to show the cursor", error::ErrorSource::from_errno(err));
    }
  }
  disarm();
  return status;
}

Result<AlternateScreenGuard> AlternateScreenGuard::enter(int fd) {
  int expected = -1;
  if (!g_alternate_fd.compare_exchange_strong(expected, fd)) {
    return CliError::io("Failed to enter the alternate screen",
                        error::ErrorSource::make("the alternate screen is already in use"));
  }
  arm();
  if (int err = write_all_or_errno(fd, kEnterAlternateScreen); err != 0) {
    g_alternate_fd.store(-1);
    disarm();
    return CliError::io("Failed to enter the alternate screen", error::ErrorSource::from_errno(err));
  }
  return AlternateScreenGuard(fd);
}

Status AlternateScreenGuard::leave() {
  if (fd_ < 0) return {};
  const int fd = std::exchange(fd_, -1);
  int expected = fd;
  Status status;
  if (g_alternate_fd.compare_exchange_strong(expected, -1)) {
    if (int err = write_all_or_errno(fd, kLeaveAlternateScreen); err != 0) {
      status = CliError::io("Failed to leave the alternate screen", error::ErrorSource::from_errno(err));
    }
  }
  disarm();
  return status;
}

AlternateScreenGuard::~AlternateScreenGuard() { (void)leave(); }

}  // namespace brv::platform
