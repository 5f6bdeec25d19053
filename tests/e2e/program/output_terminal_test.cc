// The terminal-output helpers seen from outside: on a pseudo-terminal, on
// pipes, and with fake pagers first on PATH.
#include <gtest/gtest.h>

#include "output/hyperlinks.h"
#include "support/brv_runner.h"
#include "support/fake_programs.h"
#include "support/process.h"
#include "support/pty_process.h"

namespace brv::testing {
namespace {

std::string demo() { return test_tool("spinner_demo"); }

EnvMap base_env(const EnvOverrides& overrides = {}) {
  EnvMap env{{"PATH", "/usr/local/bin:/usr/bin:/bin"}, {"TERM", "xterm-256color"}};
  return apply_overrides(std::move(env), overrides);
}

std::string run_on_pty(const std::vector<std::string>& args, const EnvMap& env, int* code = nullptr) {
  std::vector<std::string> argv{demo()};
  argv.insert(argv.end(), args.begin(), args.end());
  auto pty = PtyProcess::start(argv, env);
  EXPECT_TRUE(pty);
  if (!pty) return {};
  int exit_code = pty->wait_exit();
  if (code) *code = exit_code;
  return pty->output();
}

// The output must open with the first green frame (⠋) and the starting message, show a later frame
// (⠙) and the changed message, and end with a return to column one, an erase to the end of the
// screen (ESC[J) and the check-mark line. The ASSERT_GE keeps the size subtraction from wrapping
// round before substr.
TEST(SpinnerTerminalTest, DrawsFramesAndLeavesTheFinalLine) {
  std::string out = run_on_pty({"spinner", "finish"}, base_env());
  EXPECT_EQ(out.rfind("\x1b[32m⠋\x1b[0m Extracting template files...", 0), 0u) << out;
  EXPECT_NE(out.find("\x1b[32m⠙\x1b[0m"), std::string::npos) << out;
  EXPECT_NE(out.find("Still extracting..."), std::string::npos);
  const std::string last = "\r\x1b[J\x1b[32m✔\x1b[0m Template files extracted\r\n";
  ASSERT_GE(out.size(), last.size());
  EXPECT_EQ(out.substr(out.size() - last.size()), last);
}

// After clear, the last four bytes are only the return and the erase, and no check mark is drawn
// at all.
TEST(SpinnerTerminalTest, ClearErasesTheLine) {
  std::string out = run_on_pty({"spinner", "clear"}, base_env());
  ASSERT_GE(out.size(), 4u);
  EXPECT_EQ(out.substr(out.size() - 4), "\r\x1b[J");
  EXPECT_EQ(out.find("✔"), std::string::npos);
}

// A spinner dropped without being finished still ends with a check mark, and it keeps the message
// it held last ("Still extracting..."), not the one it started with.
TEST(SpinnerTerminalTest, DroppedSpinnerKeepsItsCurrentMessage) {
  std::string out = run_on_pty({"spinner", "drop"}, base_env());
  const std::string last = "\x1b[32m✔\x1b[0m Still extracting...\r\n";
  EXPECT_EQ(out.substr(out.size() - last.size()), last);
}

TEST(SpinnerTerminalTest, WrappedLineIsErasedWhole) {
  // 152 columns on an 80-column terminal: two rows, so each redraw goes up one.
  std::string out = run_on_pty({"spinner", "wrap"}, base_env());
  // ESC[1A moves up one row before the erase, because the message takes two rows; the one-row case
  // in the first test needs only "\r\x1b[J".
  EXPECT_NE(out.find("\r\x1b[1A\x1b[J"), std::string::npos) << out;
  EXPECT_NE(out.find("\x1b[32m✔\x1b[0m short\r\n"), std::string::npos);
}

// On a terminal with TERM=dumb, and when the streams are pipes, the spinner writes nothing, not
// even its final line.
TEST(SpinnerTerminalTest, NothingOnADumbTerminalOrAFile) {
  EXPECT_EQ(run_on_pty({"spinner", "finish"}, base_env({{"TERM", "dumb"}})), "");
  auto piped = run_process({demo(), "spinner", "finish"}, base_env());
  EXPECT_EQ(piped.exit_code, 0);
  EXPECT_EQ(piped.err, "");
  EXPECT_EQ(piped.out, "");
}

// On the terminal each \n reaches the output as \r\n. The warning's second line gets no prefix,
// and the hint is indented by two spaces. NO_COLOR removes the styles even on a terminal.
TEST(StatusLinesTest, ColouredOnATerminalPlainOnAPipe) {
  std::string colored = run_on_pty({"status"}, base_env());
  EXPECT_EQ(colored,
            "\x1b[32m✔\x1b[0m Logged out\r\n"
            "\x1b[1m\x1b[33mwarning:\x1b[0m careful\r\nsecond part\r\n"
            "  \x1b[1m\x1b[36mhint:\x1b[0m \x1b[2mrun it again\x1b[0m\r\n");
  auto piped = run_process({demo(), "status"}, base_env());
  EXPECT_EQ(piped.err, "✔ Logged out\nwarning: careful\nsecond part\n  hint: run it again\n");
  EXPECT_EQ(run_on_pty({"status"}, base_env({{"NO_COLOR", "1"}})),
            "✔ Logged out\r\nwarning: careful\r\nsecond part\r\n  hint: run it again\r\n");
}

// Exit status 1 either way. The "caused by" line appears only with --verbose, so the coloured run,
// which has no --verbose, ends after the hints.
TEST(ErrorRenderTest, PlainInAFileColouredOnATerminal) {
  auto piped = run_process({demo(), "error", "--verbose"}, base_env());
  EXPECT_EQ(piped.exit_code, 1);
  EXPECT_EQ(piped.err,
            "error: Failed to run npm install\n  hint: Install npm\n  hint: or fix PATH\n"
            "  caused by: No such file or directory (os error 2)\n");
  auto quiet = run_process({demo(), "error"}, base_env());
  EXPECT_EQ(quiet.err, "error: Failed to run npm install\n  hint: Install npm\n  hint: or fix PATH\n");
  std::string colored = run_on_pty({"error"}, base_env());
  EXPECT_EQ(colored,
            "\x1b[1m\x1b[31merror:\x1b[0m Failed to run npm install\r\n"
            "  \x1b[1m\x1b[36mhint:\x1b[0m \x1b[2mInstall npm\x1b[0m\r\n"
            "  \x1b[1m\x1b[36mhint:\x1b[0m \x1b[2mor fix PATH\x1b[0m\r\n");
}

TEST(HyperlinkTerminalTest, RegisteredLinkSurvivesStrippingOnce) {
  const std::string url = "https://example.com/login?code=1";
  // CLICOLOR=0 turns colours off, but with WT_SESSION set the first printing of the URL still
  // comes out as an unstyled link, and the second one comes out as the bare URL.
  std::string out = run_on_pty({"url", url}, base_env({{"CLICOLOR", "0"}, {"WT_SESSION", "1"}}));
  EXPECT_EQ(out, "Open " + output::hyperlink_unstyled(url) + "\r\nAgain " + url + "\r\n");
}

TEST(HyperlinkTerminalTest, StyledOnAColourTerminalPlainWhenUnsupported) {
  const std::string url = "https://example.com/x";
  // With TERM_PROGRAM=vscode, both printings are styled links. With TERM=xterm-256color alone,
  // neither is a link.
  std::string styled = run_on_pty({"url", url}, base_env({{"TERM_PROGRAM", "vscode"}}));
  EXPECT_EQ(styled, "Open " + output::hyperlink_styled(url) + "\r\nAgain " + output::hyperlink_styled(url) + "\r\n");
  EXPECT_EQ(run_on_pty({"url", url}, base_env()), "Open " + url + "\r\nAgain " + url + "\r\n");
  // Forced on a pipe: colours are off, the link is registered and passes once.
  auto piped = run_process({demo(), "url", url}, base_env({{"FORCE_HYPERLINK", "1"}}));
  EXPECT_EQ(piped.err, "Open " + output::hyperlink_unstyled(url) + "\nAgain " + url + "\n");
}

TEST(CursorTest, ShowCursorSequence) {
  // The show-cursor sequence is written even when standard error is a pipe.
  auto piped = run_process({demo(), "cursor"}, base_env());
  EXPECT_EQ(piped.err, "\x1b[?25h");
}

// Each test gets its own directory of fake programs. env() puts that directory ahead of the usual
// PATH, so PAGER names resolve to fakes that log their calls.
class PagerTest : public ::testing::Test {
protected:
  FakePrograms fakes_;
  EnvMap env(const EnvOverrides& overrides = {}) {
    return apply_overrides(base_env({{"PATH", fakes_.path_with("/usr/local/bin:/usr/bin:/bin")}}), overrides);
  }
};

TEST_F(PagerTest, ArgumentsOfLess) {
  fakes_.add("less", FakeBehavior().prints("paged\n"));
  fakes_.add("more");
  struct Case {
    std::optional<std::string> pager;
    std::string program;
    std::vector<std::string> argv;
  };
  const std::string full_path = (fakes_.bin_dir() / "less").string();
  // With PAGER unset, less gets -R. An explicit -FRX is kept as given. "less -S" gets -R appended.
  // A full path to less with -S gets nothing added. more gets no arguments.
  const Case cases[] = {
      {std::nullopt, "less", {"-R"}},
      {"less -FRX", "less", {"-FRX"}},
      {"less -S", "less", {"-S", "-R"}},
      {full_path + " -S", "less", {"-S"}},
      {"more", "more", {}},
  };
  std::size_t seen_less = 0;
  for (const auto& c : cases) {
    auto result = run_process({demo(), "pager-text", "some text\n"}, env({{"PAGER", c.pager}}));
    EXPECT_EQ(result.exit_code, 0);
    auto calls = fakes_.calls(c.program);
    // The "less" log grows across cases, so each less case reads the call at its own rank: 0 for
    // unset, 1 for -FRX, 2 for -S and 3 for the full path. more is called only once.
    std::size_t index = c.program == "less" ? seen_less++ : 0;
    ASSERT_GT(calls.size(), index) << c.pager.value_or("<unset>");
    EXPECT_EQ(calls[index].argv, c.argv) << c.pager.value_or("<unset>");
    EXPECT_EQ(calls[index].stdin_text, "some text\n");
    if (c.program == "less") {
      EXPECT_EQ(result.out, "paged\n");  // the pager owns standard output
    }
  }
}

TEST_F(PagerTest, NoUsablePagerPrintsTheTextItself) {
  // An empty, blank or unfound PAGER makes the demo print the text itself, byte for byte, with no
  // newline added.
  for (std::string pager : {"", "   ", "no-such-pager-anywhere -x"}) {
    auto result = run_process({demo(), "pager-text", "exact text"}, env({{"PAGER", pager}}));
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, "exact text") << "PAGER='" << pager << "'";
    EXPECT_EQ(result.err, "");
    // Printed itself, the text that cannot be written is a failure.
    auto lost = run_process({"/bin/sh", "-c", "exec \"$0\" pager-text 'exact text' >/dev/full", demo()},
                            env({{"PAGER", pager}}));
    EXPECT_EQ(lost.exit_code, 1) << "PAGER='" << pager << "'";
    EXPECT_EQ(lost.err, "pager text not shown\n");
  }
}

TEST_F(PagerTest, PagerThatQuitsAtOnceOnAMegabyte) {
  // The pager quits without reading the megabyte, yet the demo still exits 0 and goes on to print
  // "after pager".
  fakes_.add("quitter", FakeBehavior().ignores_stdin());
  auto result = run_process({demo(), "pager", "1048576"}, env({{"PAGER", "quitter"}}));
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.err, "after pager\n");
  EXPECT_EQ(fakes_.calls("quitter").size(), 1u);
}

TEST_F(PagerTest, PagerReadingAMegabyteGetsItAll) {
  fakes_.add("reader");
  auto result = run_process({demo(), "pager", "1048576"}, env({{"PAGER", "reader"}}));
  EXPECT_EQ(result.exit_code, 0);
  auto calls = fakes_.calls("reader");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].stdin_text.size(), 1048576u);
  EXPECT_EQ(calls[0].stdin_text.rfind("line 0\nline 1\n", 0), 0u);
}

TEST_F(PagerTest, UserQuitsARealLessOnTheTerminal) {
  if (find_program("less", "/usr/bin:/bin").empty()) GTEST_SKIP() << "less is not installed";
  auto pty = PtyProcess::start({demo(), "pager", "1048576"}, base_env());
  ASSERT_TRUE(pty);
  ASSERT_TRUE(pty->wait_for("line 5"));
  pty->send("q");
  EXPECT_EQ(pty->wait_exit(), 0);
  EXPECT_NE(pty->output().find("after pager"), std::string::npos);
}

}  // namespace
}  // namespace brv::testing
