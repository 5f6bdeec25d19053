/*
 * Tests entering and leaving the full-screen terminal on an 80 by 24 pseudo-terminal. Each test
 * reads the slave's line mode through termios and reads back, on the master, the escape sequences
 * written to it. Every successful enter_tui_terminal is paired with restore_terminal. When a setup
 * step fails, the tests expect an I/O error named after that step, with canonical mode and echo
 * already put back and nothing left held, so a second session can start on the same pty.
 */
#include "workers_ui/session/terminal_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <string>

namespace brv::workers_ui::session {
namespace {

// A pseudo-terminal: the UI's side (slave) and what the terminal shows (master).
class Pty {
public:
  Pty() {
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    // The master is non-blocking so that shown() can drain it until read finds no data, instead of
    // hanging once the output has been consumed.
    EXPECT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  }
  ~Pty() {
    ::close(master_);
    ::close(slave_);
  }
  int slave() const { return slave_; }

  bool canonical() const {
    termios mode{};
    ::tcgetattr(slave_, &mode);
    // The terminal counts as canonical only when line buffering and echo are both on, the two
    // flags that raw mode turns off.
    return (mode.c_lflag & ICANON) != 0 && (mode.c_lflag & ECHO) != 0;
  }
  // Everything written to the terminal so far.
  std::string shown() {
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(master_, buffer, sizeof buffer)) > 0) shown_.append(buffer, static_cast<std::size_t>(n));
    return shown_;
  }

private:
  int master_ = -1;
  int slave_ = -1;
  std::string shown_;
};

int open_device(const char* path) { return ::open(path, O_RDWR | O_CLOEXEC); }

TEST(TuiTerminalTest, EnterAndRestoreGiveTheTerminalBackAsItWas) {
  Pty pty;
  ASSERT_TRUE(pty.canonical());
  Result<TuiTerminal> screen = enter_tui_terminal(pty.slave(), pty.slave());
  ASSERT_TRUE(screen) << screen.error().message();
  EXPECT_FALSE(pty.canonical());
  ASSERT_TRUE(screen->terminal.draw([](tui::Frame&) {}));
  ASSERT_TRUE(restore_terminal(*screen));
  EXPECT_TRUE(pty.canonical());
  const std::string shown = pty.shown();
  const auto enter = shown.find(platform::kEnterAlternateScreen);
  const auto leave = shown.find(platform::kLeaveAlternateScreen);
  // The last show-cursor sequence is taken, so the order check below is about the final show,
  // whatever came earlier in the output.
  const auto show = shown.rfind(platform::kShowCursor);
  ASSERT_NE(enter, std::string::npos);
  ASSERT_NE(leave, std::string::npos);
  ASSERT_NE(show, std::string::npos);
  EXPECT_LT(enter, leave);
  EXPECT_LT(leave, show);
}

TEST(TuiTerminalTest, EachFailedSetUpStepNamesItselfAndUndoesTheStepsBefore) {
  struct Case {
    const char* input;   // null: the pty
    const char* output;  // null: the pty
    const char* message;
  };
  // Each case makes one step fail. /dev/null as input has no terminal attributes. /dev/full
  // refuses writes. /dev/null as output takes writes, so setup gets past the screen switch and
  // fails at creating the terminal.
  for (const Case& c : {Case{"/dev/null", nullptr, "enable raw mode"},
                        Case{nullptr, "/dev/full", "enter alternate screen"},
                        Case{nullptr, "/dev/null", "create terminal"}}) {
    SCOPED_TRACE(c.message);
    Pty pty;
    const int input = c.input ? open_device(c.input) : pty.slave();
    const int output = c.output ? open_device(c.output) : pty.slave();
    Result<TuiTerminal> screen = enter_tui_terminal(input, output);
    ASSERT_FALSE(screen);
    EXPECT_EQ(screen.error().kind(), CliError::Kind::Io);
    EXPECT_EQ(screen.error().message(), c.message);
    EXPECT_NE(screen.error().source(), nullptr);
    EXPECT_TRUE(pty.canonical()) << "raw mode was left again";
    if (c.input) ::close(input);
    if (c.output) ::close(output);
    // Nothing is held: a second session can start.
    Result<TuiTerminal> again = enter_tui_terminal(pty.slave(), pty.slave());
    ASSERT_TRUE(again);
    ASSERT_TRUE(restore_terminal(*again));
  }
}

TEST(TuiTerminalTest, AFailedRestoreStepIsReportedAndTheOthersStillRun) {
  Pty pty;
  // Output is a separate descriptor so that dup2 can later point it at /dev/full while the pty
  // input, whose mode was changed, stays as it is.
  const int output = ::dup(pty.slave());
  Result<TuiTerminal> screen = enter_tui_terminal(pty.slave(), output);
  ASSERT_TRUE(screen);
  ASSERT_TRUE(screen->terminal.draw([](tui::Frame&) {}));
  // The screen can no longer be written to.
  const int full = open_device("/dev/full");
  ASSERT_GE(::dup2(full, output), 0);
  ::close(full);
  // The failing write step is named in the error, yet canonical mode is still restored afterwards,
  // as the check below shows.
  const Status restored = restore_terminal(*screen);
  ASSERT_FALSE(restored);
  EXPECT_EQ(restored.error().message(), "leave alternate screen");
  EXPECT_NE(restored.error().source(), nullptr);
  EXPECT_TRUE(pty.canonical());
  ::close(output);
}

}  // namespace
}  // namespace brv::workers_ui::session
