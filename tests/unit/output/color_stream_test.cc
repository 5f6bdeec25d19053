/*
 * Tests for colored output. colors_enabled decides from environment variables and whether a stream
 * is a terminal. EscapeStripper removes terminal escape sequences while keeping partial-sequence
 * state between feed calls. ColorStream either strips or passes through escapes on a file
 * descriptor and sends each write_pieces call out in a single write. Write failures come back as
 * an error object instead of null.
 */
#include "output/color_stream.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "support/fixed_output_env.h"
#include "support/captured_file.h"

namespace brv::output {
namespace {

using testing::FixedOutputEnv;

// In this matrix, a non-empty NO_COLOR turns colors off even against CLICOLOR_FORCE. A non-empty
// CLICOLOR_FORCE turns them on off a terminal and outranks CLICOLOR=0. CLICOLOR=0 turns them off
// on a terminal, but CLICOLOR=1 does not turn them on off one. TERM=dumb turns them off on a
// terminal unless CLICOLOR=1 or CI is present, even when CI is empty.
TEST(ColorChoiceTest, EnvironmentMatrix) {
  struct Case {
    std::map<std::string, std::string> vars;
    bool terminal;
    bool colors;
  };
  const Case cases[] = {
      {{}, true, true},
      {{}, false, false},
      {{{"NO_COLOR", "1"}}, true, false},
      {{{"NO_COLOR", ""}}, true, true},  // only a non-empty NO_COLOR counts
      {{{"NO_COLOR", "1"}, {"CLICOLOR_FORCE", "1"}}, true, false},
      {{{"CLICOLOR_FORCE", "1"}}, false, true},
      {{{"CLICOLOR_FORCE", ""}}, false, false},
      {{{"CLICOLOR_FORCE", "1"}, {"CLICOLOR", "0"}}, false, true},
      {{{"CLICOLOR", "0"}}, true, false},
      {{{"CLICOLOR", "1"}}, false, false},
      {{{"TERM", "dumb"}}, true, false},
      {{{"TERM", "dumb"}, {"CLICOLOR", "1"}}, true, true},
      {{{"TERM", "dumb"}, {"CI", ""}}, true, true},
      {{{"TERM", "dumb"}, {"CI", "true"}}, false, false},
      {{{"TERM", "xterm"}}, true, true},
  };
  for (const auto& c : cases) {
    FixedOutputEnv env(c.vars, false, c.terminal);
    std::string label;
    for (const auto& [k, v] : c.vars) label += k + "=" + v + " ";
    // The label lists the case's variables so a failing row can be identified.
    EXPECT_EQ(colors_enabled(env, StdStream::Err), c.colors) << label << "terminal=" << c.terminal;
    // In this environment stdout counts as not a terminal, so stdout gets colors only when the
    // case allows them and CLICOLOR_FORCE is non-empty.
    EXPECT_EQ(colors_enabled(env, StdStream::Out), c.colors && c.vars.count("CLICOLOR_FORCE") &&
                                                        !c.vars.at("CLICOLOR_FORCE").empty())
        << "stdout is not a terminal here: " << label;
  }
}

TEST(EscapeStripperTest, RemovesEverySequenceKeepsText) {
  struct Case {
    std::string in;
    std::string out;
  };
  // The cases cover a CSI sequence, an OSC hyperlink ended by ESC backslash, an OSC title ended by
  // BEL, a charset designation, the two-byte ESC 7 and ESC 8, a DCS string and a private-mode CSI.
  // Tabs, CR/LF and UTF-8 text must come through untouched.
  const Case cases[] = {
      {"plain\ttext\r\n", "plain\ttext\r\n"},
      {"\x1b[1m\x1b[31merror:\x1b[0m x", "error: x"},
      {"\x1b[4;36mlink\x1b[24;39m", "link"},
      {"\x1b]8;;https://a.b/\x1b\\https://a.b/\x1b]8;;\x1b\\", "https://a.b/"},
      {"\x1b]0;title\x07" "after", "after"},
      {"\x1b(Bx", "x"},
      {"\x1b" "7saved\x1b" "8", "saved"},
      {"\x1bP1$r\x1b\\dcs", "dcs"},
      {"a\x1b[?25hb", "ab"},
      {"✔ ünïcode", "✔ ünïcode"},
  };
  for (const auto& c : cases) {
    // A fresh stripper per case, since it keeps state from one feed to the next.
    EscapeStripper stripper;
    std::string out;
    stripper.feed(c.in, out);
    EXPECT_EQ(out, c.out) << c.in;
  }
}

TEST(EscapeStripperTest, SequenceSplitAcrossPieces) {
  // Sequences are split mid-way: an OSC ends across the "\x1b" and "\\" pieces, and a CSI is split
  // as "\x1b[3" then "1m". Only the text between them survives.
  EscapeStripper stripper;
  std::string out;
  stripper.feed("a\x1b]8;;https://x", out);
  stripper.feed("/\x1b", out);
  stripper.feed("\\text\x1b[3", out);
  stripper.feed("1mred", out);
  EXPECT_EQ(out, "atextred");
}

TEST(ColorStreamTest, KindDecidesWhatReachesTheFile) {
  testing::CapturedFile plain, colored;
  ColorStream strip(plain.fd(), ColorKind::Strip);
  ColorStream pass(colored.fd(), ColorKind::PassThrough);
  // write_pieces returns null on success.
  for (ColorStream* s : {&strip, &pass}) EXPECT_EQ(s->write_pieces({"\x1b[32m", "ok", "\x1b[0m", "\n"}), nullptr);
  EXPECT_EQ(plain.contents(), "ok\n");
  EXPECT_EQ(colored.contents(), "\x1b[32mok\x1b[0m\n");
}

// A line handed over in pieces leaves in one write(2): on a packet socket
// each write arrives as one packet.
TEST(ColorStreamTest, PiecesOfALineLeaveInOneWrite) {
  for (const ColorKind kind : {ColorKind::Strip, ColorKind::PassThrough}) {
    int fds[2];
    // SOCK_SEQPACKET keeps message boundaries, so each recv below returns exactly what one write
    // sent.
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds), 0);
    ColorStream stream(fds[0], kind);
    // The CSI split as "\x1b[3" and "1m" is rejoined in pass-through mode and fully removed in
    // strip mode.
    EXPECT_EQ(stream.write_pieces({"\x1b[2m", "[worker]", "\x1b[0m", " ", "data \x1b[3", "1mred", "\n"}), nullptr);
    EXPECT_EQ(stream.write_pieces({"second", "\n"}), nullptr);
    char packet[256];
    const ssize_t first = ::recv(fds[1], packet, sizeof packet, 0);
    ASSERT_GT(first, 0);
    EXPECT_EQ(std::string(packet, static_cast<std::size_t>(first)),
              kind == ColorKind::Strip ? "[worker] data red\n" : "\x1b[2m[worker]\x1b[0m data \x1b[31mred\n");
    const ssize_t second = ::recv(fds[1], packet, sizeof packet, 0);
    // recv returns -1 on failure, and clamping it to 0 keeps the size passed to std::string from
    // going negative.
    EXPECT_EQ(std::string(packet, static_cast<std::size_t>(std::max<ssize_t>(second, 0))), "second\n");
    ::close(fds[0]);
    ::close(fds[1]);
  }
}

TEST(EscapeStripperTest, LongTextBetweenSequencesIsKeptWhole) {
  EscapeStripper stripper;
  // Runs of 100000 characters between sequences must come out whole. The trailing lone ESC is
  // finished by the next feed, which supplies "[0m".
  const std::string text(100000, 'x');
  std::string out;
  stripper.feed(text + "\x1b[1m" + text + "\x1b]0;title\x07" + text + "\x1b", out);
  stripper.feed("[0m" + text, out);
  EXPECT_EQ(out, text + text + text + text);
}

TEST(ColorStreamTest, WriteErrorIsReported) {
  // A descriptor of -1 makes the write fail with EBADF, reported as the OS message followed by
  // "(os error 9)".
  ColorStream closed(-1, ColorKind::PassThrough);
  auto err = closed.write("x");
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(err->text(), "Bad file descriptor (os error 9)");
}

}  // namespace
}  // namespace brv::output
