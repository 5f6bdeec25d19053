/*
 * Tests Terminal against a real pseudo-terminal. Each test opens a Pty of a given size, passes its
 * terminal side to Terminal::create, and draws frames through callbacks that write into the
 * Frame's buffer. It then compares the exact escape bytes that arrive on the other side. Pty::read
 * gathers output until 50 ms pass with nothing new, so each check sees every byte of the calls
 * before it and none of the later ones. The session tests add RawModeGuard and
 * AlternateScreenGuard and check that leaving them, or dying by a signal, puts the terminal back
 * in cooked mode with the main screen and the cursor shown.
 */
#include "tui/terminal.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "platform/raw_mode.h"

namespace brv::tui {
namespace {

// A pseudo-terminal whose terminal side the code under test writes to; the
// test reads what arrives on the other side.
class Pty {
public:
  Pty(std::uint16_t cols, std::uint16_t rows) {
    winsize ws{};
    ws.ws_col = cols;
    ws.ws_row = rows;
    // The window size is set when the pair is opened, so Terminal::create reads these columns and
    // rows as its area. ok_ stays false if openpty fails, and then neither descriptor is closed.
    ok_ = ::openpty(&master_, &slave_, nullptr, nullptr, &ws) == 0;
  }
  ~Pty() {
    if (ok_) {
      ::close(master_);
      ::close(slave_);
    }
  }
  bool ok() const { return ok_; }
  int terminal() const { return slave_; }

  // Setting the size on the controlling side changes what the terminal side reports, just as a
  // window resize would. The next draw is expected to pick it up.
  void resize(std::uint16_t cols, std::uint16_t rows) {
    winsize ws{};
    ws.ws_col = cols;
    ws.ws_row = rows;
    ::ioctl(master_, TIOCSWINSZ, &ws);
  }

  // Everything that arrives until nothing more comes for 50 ms.
  std::string read() {
    std::string out;
    for (;;) {
      pollfd pfd{master_, POLLIN, 0};
      // A poll timeout (0) or a poll error ends the read with what has been collected so far. Each
      // call therefore blocks for at least 50 ms after the last byte.
      if (::poll(&pfd, 1, 50) <= 0) return out;
      char buf[4096];
      const ssize_t n = ::read(master_, buf, sizeof buf);
      if (n <= 0) return out;
      out.append(buf, static_cast<std::size_t>(n));
    }
  }

  // Cooked here means both canonical input and echo are on. Raw mode is seen as the absence of
  // either flag.
  bool cooked() const {
    termios t{};
    return ::tcgetattr(slave_, &t) == 0 && (t.c_lflag & ICANON) && (t.c_lflag & ECHO);
  }

private:
  int master_ = -1;
  int slave_ = -1;
  bool ok_ = false;
};

// Writes text from the top-left cell in the default style, so a frame's content is one line
// starting at column 0.
void text_at_top(Frame& frame, const char* text) { frame.buffer().set_string(0, 0, text, Style()); }

TEST(Terminal, WritesOnlyTheCellsThatChanged) {
  // A 10×3 terminal: the expected area is Rect{0, 0, 10, 3} and row_text pads every row to 10
  // cells.
  Pty pty(10, 3);
  ASSERT_TRUE(pty.ok());
  auto terminal = Terminal::create(pty.terminal());
  ASSERT_TRUE(terminal) << terminal.error().message();
  EXPECT_EQ(terminal->area(), (Rect{0, 0, 10, 3}));

  ASSERT_TRUE(terminal->draw([](Frame& f) { text_at_top(f, "hello"); }));
  // The first frame hides the cursor (ESC[?25l), clears the screen (ESC[2J), moves to row 1,
  // column 1 and writes the five changed cells.
  EXPECT_EQ(pty.read(), "\x1b[?25l\x1b[2J\x1b[1;1Hhello");

  ASSERT_TRUE(terminal->draw([](Frame& f) { text_at_top(f, "hello"); }));
  // The same content a second time differs in no cell from the screen the terminal keeps, so not a
  // byte is written.
  EXPECT_EQ(pty.read(), "");

  ASSERT_TRUE(terminal->draw([](Frame& f) { text_at_top(f, "help"); }));
  // "hello" to "help" changes only cells 3 ('l' to 'p') and 4 ('o' to blank). ESC[1;4H is 1-based,
  // so column 4 is cell 3, and the blank overwrites the old 'o'.
  EXPECT_EQ(pty.read(), "\x1b[1;4Hp ");
  EXPECT_EQ(terminal->screen().row_text(0), "help      ");
}

TEST(Terminal, FollowsTheWindowSize) {
  Pty pty(10, 3);
  ASSERT_TRUE(pty.ok());
  auto terminal = Terminal::create(pty.terminal());
  ASSERT_TRUE(terminal);
  ASSERT_TRUE(terminal->draw([](Frame& f) { text_at_top(f, "ab"); }));
  pty.read();

  // After the resize the next draw must see the new 12×4 area in its Frame, not the size read at
  // create time.
  pty.resize(12, 4);
  Rect seen;
  ASSERT_TRUE(terminal->draw([&](Frame& f) {
    seen = f.area();
    text_at_top(f, "ab");
  }));
  EXPECT_EQ(seen, (Rect{0, 0, 12, 4}));
  // The screen is cleared and everything drawn again.
  EXPECT_EQ(pty.read(), "\x1b[2J\x1b[1;1Hab");
}

// draw_if_changed calls the frame callback only when the table below says so, and the counter
// shows whether it ran.
TEST(Terminal, DrawsWhenSomethingChangedTheSizeChangedOrTheLastFrameWasAnimated) {
  Pty pty(10, 3);
  ASSERT_TRUE(pty.ok());
  auto terminal = Terminal::create(pty.terminal());
  ASSERT_TRUE(terminal);
  int drawn = 0;
  bool animate = false;
  auto frame = [&](Frame& f) {
    ++drawn;
    text_at_top(f, "ab");
    if (animate) f.mark_animated();
  };
  // {changed, resize to 12 columns first, animate, drawn}: the first frame is
  // always drawn, and a frame drawn for a change is followed by one more.
  struct Step {
    bool changed, resize, animated, drawn;
  };
  // Trace: step 0 draws as the first frame and steps 1–2 skip. Step 3 draws for a change and step
  // 4 draws once more after it, then step 5 skips. Step 6 draws for the resize, with no extra
  // frame after it. Step 8 draws for a change and marks the frame animated, so steps 9–10 draw
  // because the frame before was animated. Step 11 draws because step 10 was animated, and step 12
  // skips.
  const Step steps[] = {
      {false, false, false, true},  {false, false, false, false}, {false, false, false, false},
      {true, false, false, true},   {false, false, false, true},  {false, false, false, false},
      {false, true, false, true},   {false, false, false, false}, {true, false, true, true},
      {false, false, true, true},   {false, false, true, true},   {false, false, false, true},
      {false, false, false, false},
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    if (steps[i].resize) pty.resize(12, 3);
    animate = steps[i].animated;
    const int before = drawn;
    ASSERT_TRUE(terminal->draw_if_changed(steps[i].changed, frame));
    // The step index in the message identifies which row of the table failed.
    EXPECT_EQ(drawn - before, steps[i].drawn ? 1 : 0) << "step " << i;
  }
  // The resize at step 6 changed only the width, so the area ends at 12×3 and row 0 is padded to
  // 12 cells.
  EXPECT_EQ(terminal->area(), (Rect{0, 0, 12, 3}));
  EXPECT_EQ(terminal->screen().row_text(0), "ab          ");
}

TEST(Terminal, ShowsTheCursorAgain) {
  Pty pty(10, 3);
  ASSERT_TRUE(pty.ok());
  {
    auto terminal = Terminal::create(pty.terminal());
    ASSERT_TRUE(terminal);
    ASSERT_TRUE(terminal->draw([](Frame&) {}));
    pty.read();
    // show_cursor writes ESC[?25h at once, not on the next draw.
    ASSERT_TRUE(terminal->show_cursor());
    EXPECT_EQ(pty.read(), "\x1b[?25h");
    // The next frame hides it again.
    ASSERT_TRUE(terminal->draw([](Frame&) {}));
    // An empty frame changes no cell, so re-hiding the cursor is the only output.
    EXPECT_EQ(pty.read(), "\x1b[?25l");
  }
  // Ending the terminal object shows it.
  EXPECT_EQ(pty.read(), "\x1b[?25h");
}

// A pipe is not a terminal, so reading the window size fails and create returns this error unless
// TerminalOptions supplies the area.
TEST(Terminal, NeedsASizeUnlessGivenOne) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  auto sized = Terminal::create(fds[1]);
  ASSERT_FALSE(sized);
  EXPECT_EQ(sized.error().message(), "Failed to read the terminal size");

  auto fixed = Terminal::create(fds[1], TerminalOptions{Rect{0, 0, 4, 1}});
  // With a fixed 4×1 area the terminal draws into the pipe without ever asking for a size.
  ASSERT_TRUE(fixed);
  ASSERT_TRUE(fixed->draw([](Frame& f) { text_at_top(f, "ok"); }));
  EXPECT_EQ(fixed->screen().row_text(0), "ok  ");
  ::close(fds[0]);
  // Writing to a pipe nobody reads fails as a write error, not a crash.
  const auto previous = ::signal(SIGPIPE, SIG_IGN);
  // With the read end closed, the write gets EPIPE. SIGPIPE is ignored around the call so the
  // process survives to see the error, and the earlier handler is then restored.
  auto failed = fixed->draw([](Frame& f) { text_at_top(f, "no"); });
  ::signal(SIGPIPE, previous);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "Failed to write to the terminal");
  ::close(fds[1]);
}

// The full session: raw mode, alternate screen, a frame, then each step
// undone in reverse order.
TEST(TerminalSession, LeavingRestoresTheTerminal) {
  Pty pty(10, 3);
  ASSERT_TRUE(pty.ok());
  // A fresh pty starts cooked. The checks after entering raw mode and after leaving it show that
  // the guard both changed and restored these flags.
  ASSERT_TRUE(pty.cooked());
  auto raw = platform::RawModeGuard::enter(pty.terminal());
  ASSERT_TRUE(raw);
  EXPECT_FALSE(pty.cooked());
  auto screen = platform::AlternateScreenGuard::enter(pty.terminal());
  ASSERT_TRUE(screen);
  auto terminal = Terminal::create(pty.terminal());
  ASSERT_TRUE(terminal);
  ASSERT_TRUE(terminal->draw([](Frame& f) { text_at_top(f, "x"); }));

  // The guards are left before the cursor is shown. The byte order expected below shows that
  // leaving raw mode writes nothing, while leaving the alternate screen writes ESC[?1049l.
  EXPECT_TRUE(raw->leave());
  EXPECT_TRUE(screen->leave());
  EXPECT_TRUE(terminal->show_cursor());
  EXPECT_TRUE(pty.cooked());
  // In order: enter the alternate screen, hide the cursor, clear, draw "x", leave the alternate
  // screen, show the cursor.
  EXPECT_EQ(pty.read(), "\x1b[?1049h\x1b[?25l\x1b[2J\x1b[1;1Hx\x1b[?1049l\x1b[?25h");
}

// A fatal signal in the middle of a session still gives the terminal back.
TEST(TerminalSession, ASignalRestoresTheTerminal) {
  Pty pty(10, 3);
  ASSERT_TRUE(pty.ok());
  // The session runs in a child so that SIGTERM kills only the child. The parent then inspects the
  // pty it shares.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto raw = platform::RawModeGuard::enter(pty.terminal());
    auto screen = platform::AlternateScreenGuard::enter(pty.terminal());
    auto terminal = Terminal::create(pty.terminal());
    // Exit code 3 marks a failed setup, and 4 marks a SIGTERM that did not end the process. Either
    // makes the WIFSIGNALED check fail.
    if (!raw || !screen || !terminal || !terminal->draw([](Frame& f) { text_at_top(f, "x"); })) ::_exit(3);
    ::raise(SIGTERM);
    ::_exit(4);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The child must still die by SIGTERM itself, so the terminal is restored without swallowing the
  // signal.
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_TRUE(pty.cooked());
  const std::string out = pty.read();
  // Each later search starts after the previous match: the frame is drawn, then the alternate
  // screen is left, and only after that is the cursor shown.
  const auto frame = out.find("\x1b[1;1Hx");
  ASSERT_NE(frame, std::string::npos) << out;
  const auto left = out.find("\x1b[?1049l", frame);
  ASSERT_NE(left, std::string::npos) << out;
  EXPECT_NE(out.find("\x1b[?25h", left), std::string::npos) << out;
}

}  // namespace
}  // namespace brv::tui
