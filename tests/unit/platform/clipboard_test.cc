/*
 * Tests the clipboard helpers: clipboard_commands picks programs from the environment,
 * osc52_sequence builds the terminal escape, and copy_to_clipboard runs the first program found.
 * ClipboardSetup is built positionally from PATH, WAYLAND_DISPLAY, DISPLAY, a terminal fd (-1 for
 * none) and a time limit. FakePrograms records each call's arguments, stdin and environment. When
 * no listed program exists, OSC 52 is written to the terminal fd instead. A program that exits
 * with an error or runs past the limit ends the attempt with a ClipboardError and no fallback.
 */
#include "platform/clipboard.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>

#include "support/fake_programs.h"

namespace brv::platform {
namespace {

using namespace std::chrono_literals;
using brv::testing::FakeBehavior;
using brv::testing::FakePrograms;
using Commands = std::vector<std::vector<std::string>>;

// The command lines clipboard_commands is expected to return, program name first.
const std::vector<std::string> kWlCopy = {"wl-copy"};
const std::vector<std::string> kXclip = {"xclip", "-selection", "clipboard"};
const std::vector<std::string> kXsel = {"xsel", "--clipboard", "--input"};

TEST(ClipboardTest, ProgramsFollowTheDisplays) {
  struct Case {
    std::optional<std::string> path, wayland, display;
    Commands expected;
  };
  // The order is wl-copy for Wayland, then xclip and xsel for X. Empty display strings count as
  // unset, and a missing or empty PATH gives no commands at all.
  const Case cases[] = {
      {"/bin", std::nullopt, std::nullopt, {}},
      {"/bin", "wayland-0", std::nullopt, {kWlCopy}},
      {"/bin", std::nullopt, ":0", {kXclip, kXsel}},
      {"/bin", "wayland-0", ":0", {kWlCopy, kXclip, kXsel}},
      {"/bin", "", "", {}},
      {std::nullopt, "wayland-0", ":0", {}},
      {"", "wayland-0", ":0", {}},
  };
  for (const Case& c : cases) {
    ClipboardSetup setup{c.path, c.wayland, c.display, -1, 100ms};
    EXPECT_EQ(clipboard_commands(setup), c.expected) << c.path.value_or("-") << " " << c.wayland.value_or("-");
  }
}

TEST(ClipboardTest, Osc52CarriesBase64OfTheBytes) {
  // The frame is ESC ] 52;c; then base64, then BEL. Empty input gives an empty payload.
  EXPECT_EQ(osc52_sequence(""), "\x1b]52;c;\x07");
  // Padding follows standard base64: 1 byte gives 2 characters plus "==", 2 bytes give 3 plus "=",
  // and 3 bytes give 4 with none.
  EXPECT_EQ(osc52_sequence("f"), "\x1b]52;c;Zg==\x07");
  EXPECT_EQ(osc52_sequence("fo"), "\x1b]52;c;Zm8=\x07");
  EXPECT_EQ(osc52_sequence("foo"), "\x1b]52;c;Zm9v\x07");
  EXPECT_EQ(osc52_sequence("foob"), "\x1b]52;c;Zm9vYg==\x07");
  // Built with an explicit length 4 so the NUL byte is kept. Control bytes such as ESC appear only
  // encoded, never raw in the frame.
  EXPECT_EQ(osc52_sequence(std::string("\xff\x00\x1b\n", 4)), "\x1b]52;c;/wAbCg==\x07");
}

// The pipe's write end is passed as the terminal fd. written() closes that end first, so the read
// loop stops at end of file instead of blocking.
struct Terminal {
  int fds[2] = {-1, -1};
  Terminal() { EXPECT_EQ(::pipe(fds), 0); }
  ~Terminal() {
    for (int fd : fds) if (fd >= 0) ::close(fd);
  }
  std::string written() {
    ::close(fds[1]);
    fds[1] = -1;
    std::string out;
    char buf[256];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    return out;
  }
};

TEST(ClipboardTest, WaylandUsesWlCopyWithTheDisplayPassedOn) {
  FakePrograms programs;
  programs.add("wl-copy");
  programs.add("xclip");
  Terminal terminal;
  // With Wayland set and wl-copy present, only wl-copy runs. It gets no arguments, the text on
  // stdin and WAYLAND_DISPLAY, and nothing is written to the terminal.
  ClipboardSetup setup{programs.bin_dir().string(), "wayland-7", ":3", terminal.fds[1], 3000ms};
  EXPECT_FALSE(copy_to_clipboard(setup, "text\n").has_value());
  const auto calls = programs.calls("wl-copy");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].stdin_text, "text\n");
  EXPECT_TRUE(calls[0].argv.empty());
  EXPECT_EQ(calls[0].env.at("WAYLAND_DISPLAY"), "wayland-7");
  EXPECT_TRUE(programs.calls("xclip").empty());
  EXPECT_EQ(terminal.written(), "");
}

TEST(ClipboardTest, XselWhenXclipIsMissing) {
  FakePrograms programs;
  // Only xsel exists: wl-copy and xclip are skipped as absent, not as failed, so xsel gets the
  // text with DISPLAY passed on.
  programs.add("xsel");
  Terminal terminal;
  ClipboardSetup setup{programs.bin_dir().string(), "wayland-0", ":0", terminal.fds[1], 3000ms};
  EXPECT_FALSE(copy_to_clipboard(setup, "abc").has_value());
  const auto calls = programs.calls("xsel");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].argv, (std::vector<std::string>{"--clipboard", "--input"}));
  EXPECT_EQ(calls[0].stdin_text, "abc");
  EXPECT_EQ(calls[0].env.at("DISPLAY"), ":0");
}

TEST(ClipboardTest, LargeTextReachesTheProgramWhole) {
  FakePrograms programs;
  programs.add("xclip");
  std::string text;
  // About 200 KB of text, far more than one pipe write, must arrive complete on the program's
  // stdin.
  for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i) + "\n";
  ClipboardSetup setup{programs.bin_dir().string(), std::nullopt, ":0", -1, 10000ms};
  EXPECT_FALSE(copy_to_clipboard(setup, text).has_value());
  EXPECT_EQ(programs.calls("xclip").at(0).stdin_text, text);
}

TEST(ClipboardTest, RefusingProgramCannotStore) {
  FakePrograms programs;
  // An exit status of 1 counts as a refusal (CannotStore). xsel is not tried and no OSC 52 is
  // written.
  programs.add("xclip", FakeBehavior().exits(1).prints_err("Error: Can't open display: :0\n"));
  Terminal terminal;
  ClipboardSetup setup{programs.bin_dir().string(), std::nullopt, ":0", terminal.fds[1], 3000ms};
  const std::optional<ClipboardError> error = copy_to_clipboard(setup, "abc");
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->kind, ClipboardError::Kind::CannotStore);
  EXPECT_EQ(error->message(),
            "Unknown error while interacting with the clipboard: Could not place the specified text to the "
            "clipboard");
  EXPECT_TRUE(programs.calls("xsel").empty());
  EXPECT_EQ(terminal.written(), "");  // no fallback after a refusal
}

TEST(ClipboardTest, HangingProgramIsStoppedAtTheTimeLimit) {
  FakePrograms programs;
  // The program sleeps 30 s. At the 300 ms limit it is stopped and reported as CannotOpen, well
  // inside the 10 s bound.
  programs.add_script("xclip", "exec /usr/bin/sleep 30\n");
  ClipboardSetup setup{programs.bin_dir().string(), std::nullopt, ":0", -1, 300ms};
  const auto start = std::chrono::steady_clock::now();
  const std::optional<ClipboardError> error = copy_to_clipboard(setup, "abc");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->kind, ClipboardError::Kind::CannotOpen);
  EXPECT_EQ(error->message(), "The native clipboard is not accessible due to being held by another party.");
}

TEST(ClipboardTest, WithoutProgramsTheTerminalGetsOsc52) {
  // With an empty program folder and a terminal fd, OSC 52 carries the text and the copy counts as
  // done.
  FakePrograms programs;  // an empty directory
  Terminal terminal;
  ClipboardSetup setup{programs.bin_dir().string(), "wayland-0", ":0", terminal.fds[1], 3000ms};
  EXPECT_FALSE(copy_to_clipboard(setup, "hello").has_value());
  EXPECT_EQ(terminal.written(), "\x1b]52;c;aGVsbG8=\x07");
}

TEST(ClipboardTest, WithoutProgramsOrTerminalCannotStore) {
  // With no PATH, no displays and no terminal fd there is no way to copy, so the result is
  // CannotStore.
  ClipboardSetup setup{std::nullopt, std::nullopt, std::nullopt, -1, 100ms};
  const std::optional<ClipboardError> error = copy_to_clipboard(setup, "hello");
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->kind, ClipboardError::Kind::CannotStore);
}

}  // namespace
}  // namespace brv::platform
