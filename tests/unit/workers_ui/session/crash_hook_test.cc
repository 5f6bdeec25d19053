/*
 * Checks that TuiCrashHook gives the terminal back when the UI dies: after an uncaught exception
 * or a fault signal the alternate screen is left, the cursor shown and canonical mode with echo
 * restored, and the process still ends by its signal. crash_in_ui runs the crash in a forked child
 * whose terminal is a pseudo-terminal, while the parent collects every byte written to it and the
 * child's exit status. The last test checks that ending the hook puts back the terminate handler
 * and the SIGSEGV handler it replaced.
 */
#include "workers_ui/session/crash_hook.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <stdexcept>
#include <string>

#include "workers_ui/session/terminal_session.h"

namespace brv::workers_ui::session {
namespace {

struct Crashed {
  // The signal that ended the child, or 0 if it exited.
  int signal = 0;
  std::string shown;  // what the terminal received, the crash report included
  // Whether the pseudo-terminal was left in canonical mode with echo on, read after the child
  // ended.
  bool canonical = false;
};

// Runs `crash` in a child whose terminal (and standard error) is a
// pseudo-terminal held by the UI under a crash hook.
Crashed crash_in_ui(const std::function<void()>& crash) {
  Crashed result;
  int master = -1;
  int slave = -1;
  winsize size{};
  size.ws_row = 24;
  size.ws_col = 80;
  // The child's terminal reports 24 rows by 80 columns.
  if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
    ADD_FAILURE() << "no pseudo-terminal";
    return result;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    // No core file is written for the deliberate crashes.
    rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    // A program starts with the default dispositions; the handlers this
    // test process may have of its own (a sanitizer's) are not under test.
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) ::signal(sig, SIG_DFL);
    ::dup2(slave, STDERR_FILENO);
    // The slave end serves as the UI's input and output; exit code 90 marks a failed setup, apart
    // from the signal the tests expect.
    Result<TuiTerminal> screen = enter_tui_terminal(slave, slave);
    if (!screen || !screen->terminal.draw([](tui::Frame&) {})) ::_exit(90);
    TuiCrashHook hook;
    // Not inside the test framework's exception handling: an exception
    // leaving this function reaches std::terminate.
    const auto unguarded = [&]() noexcept { crash(); };
    // If the crash returns instead of ending the process, exit code 91 shows it.
    unguarded();
    ::_exit(91);
  }
  int status = 0;
  for (;;) {
    // Output is read while the child runs, so its writes do not block on a full pseudo-terminal;
    // the child is reaped only once a 100 ms poll finds nothing to read.
    pollfd pfd{master, POLLIN, 0};
    if (::poll(&pfd, 1, 100) > 0) {
      char buffer[4096];
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n > 0) result.shown.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (::waitpid(child, &status, WNOHANG) == child) break;
  }
  char buffer[4096];
  ::fcntl(master, F_SETFL, O_NONBLOCK);
  for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;) result.shown.append(buffer, static_cast<std::size_t>(n));
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  termios mode{};
  ::tcgetattr(slave, &mode);
  result.canonical = (mode.c_lflag & ICANON) != 0 && (mode.c_lflag & ECHO) != 0;
  ::close(master);
  ::close(slave);
  return result;
}

TEST(TuiCrashHookTest, AnUncaughtExceptionGivesTheTerminalBackBeforeTheReport) {
  const Crashed crashed = crash_in_ui([] { throw std::runtime_error("ui broke"); });
  EXPECT_EQ(crashed.signal, SIGABRT);
  EXPECT_TRUE(crashed.canonical);
  const auto leave = crashed.shown.find(platform::kLeaveAlternateScreen);
  // The cursor sequence is searched for after the leave sequence and must come before the report
  // text, so the report is printed on the restored screen.
  const auto cursor = crashed.shown.find(platform::kShowCursor, leave == std::string::npos ? 0 : leave);
  const auto report = crashed.shown.find("ui broke");
  ASSERT_NE(leave, std::string::npos) << crashed.shown;
  ASSERT_NE(cursor, std::string::npos) << crashed.shown;
  ASSERT_NE(report, std::string::npos) << crashed.shown;
  EXPECT_LT(cursor, report);
}

TEST(TuiCrashHookTest, AFaultSignalGivesTheTerminalBackAndStillEndsTheProcess) {
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    SCOPED_TRACE(sig);
    // SIGABRT is also the signal an uncaught exception ends in, as the previous test expects.
    const Crashed crashed = crash_in_ui([sig] { ::raise(sig); });
    EXPECT_EQ(crashed.signal, sig);
    EXPECT_TRUE(crashed.canonical);
    EXPECT_NE(crashed.shown.find(platform::kLeaveAlternateScreen), std::string::npos);
    EXPECT_NE(crashed.shown.find(platform::kShowCursor), std::string::npos);
  }
}

TEST(TuiCrashHookTest, EndingTheHookPutsThePreviousHandlersBack) {
  const std::terminate_handler before_terminate = std::get_terminate();
  struct sigaction before {};
  ::sigaction(SIGSEGV, nullptr, &before);
  {
    TuiCrashHook hook;
    // While the hook lives, a terminate handler of its own is installed.
    EXPECT_NE(std::get_terminate(), before_terminate);
  }
  EXPECT_EQ(std::get_terminate(), before_terminate);
  struct sigaction after {};
  ::sigaction(SIGSEGV, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

}  // namespace
}  // namespace brv::workers_ui::session
