// Prompts and raw mode under a pseudo-terminal, driven through the
// prompt_demo program.
#include "output/prompt.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <termios.h>

#include "platform/spawn.h"
#include "pty_child.h"
#include "support/temp_dir.h"

namespace brv::output {
namespace {

using platform::test::PtyChild;

// The demo's path comes from the BRV_TEST_TOOLS_DIR macro set at build time.
const std::string kDemo = std::string(BRV_TEST_TOOLS_DIR) + "/prompt_demo";
// The marker drawn before the selected item, between a bold-green sequence and a reset.
const std::string kBoldGreenMarker = "\x1b[1;32m\xE2\x9D\xAF\x1b[0m";

// Puts the demo's path in front of its arguments, which gives the argv for PtyChild or run.
std::vector<std::string> demo(std::vector<std::string> args) {
  args.insert(args.begin(), kDemo);
  return args;
}

// The result line the demo prints after the prompt.
std::string result_line(const std::string& output) {
  // Each key is searched from the end, so the last result printed wins. The first key found
  // returns its line, up to the next CR or LF or to the end. Example: "x\r\nchosen=1\r\n" gives
  // "chosen=1".
  for (const char* key : {"answer=", "chosen=", "text=", "error="}) {
    auto at = output.rfind(key);
    if (at == std::string::npos) continue;
    auto end = output.find_first_of("\r\n", at);
    return output.substr(at, end == std::string::npos ? std::string::npos : end - at);
  }
  return "<no result>";
}

bool terminal_is_cooked(int master) {
  termios t {};
  if (::tcgetattr(master, &t) != 0) return false;
  // Cooked means echo, line input and signal keys are all on. Any one of them off counts as raw,
  // and a failed tcgetattr counts as not cooked.
  return (t.c_lflag & ECHO) && (t.c_lflag & ICANON) && (t.c_lflag & ISIG);
}

// Starts the demo, waits until `ready` is drawn, sends each key (waiting
// `pause` between them so a lone Esc is read as Esc), and returns the
// result line; `out` receives the whole terminal output.
std::string drive(const std::vector<std::string>& args, const std::string& ready, const std::vector<std::string>& keys,
                  std::string* out = nullptr, bool* restored = nullptr) {
  PtyChild child(demo(args));
  EXPECT_TRUE(child.started());
  EXPECT_TRUE(child.wait_for(ready)) << child.output();
  for (const auto& k : keys) {
    // Only output past this size counts, so the erase sequence from an earlier frame cannot end
    // the wait at once.
    const std::size_t before = child.output().size();
    child.send(k);
    // The wait's result is not checked, so a key that draws no new frame just costs the full 150
    // ms.
    child.wait_for("\x1b[J", std::chrono::milliseconds(150), before);  // next frame drawn
  }
  int status = child.finish();
  // The mode is read after the child has ended, so it shows what the demo left the terminal in.
  if (restored != nullptr) *restored = terminal_is_cooked(child.master());
  EXPECT_TRUE(WIFEXITED(status)) << child.output();
  if (out != nullptr) {
    // The terminal's own output processing turns "\n" into "\r\n".
    *out = child.output();
    // Example: "a\r\r\n" becomes "a\r\n". One CR is dropped per match until none is left.
    for (std::size_t at; (at = out->find("\r\r\n")) != std::string::npos;) out->erase(at, 1);
  }
  // The result comes from the raw output, not from *out.
  return result_line(child.output());
}

// A failed prompt prints error, cause, hint and exit joined by '|'. Esc then gives kQuit and
// Ctrl-C gives kInterrupted.
const std::string kFailed = "error=Prompt failed|cause=";
const std::string kQuit = kFailed + "Quit not allowed in this case|hint=|exit=1";
const std::string kInterrupted = kFailed + "Prompt interrupted|hint=|exit=1";

TEST(SelectPromptTest, KeysChooseItems) {
  struct Case {
    std::string name;
    std::string default_index;
    std::vector<std::string> keys;
    std::string result;
  };
  // The items Alpha, Beta and Gamma are 0 to 2. Movement wraps at both ends, and an out-of-range
  // default such as 9 starts at 0.
  const std::vector<Case> cases = {
      {"down then enter picks the second", "0", {"\x1b[B", "\r"}, "chosen=1"},
      {"enter keeps the default", "2", {"\r"}, "chosen=2"},
      {"up from the first wraps to the last", "0", {"\x1b[A", "\r"}, "chosen=2"},
      {"down from the last wraps to the first", "2", {"\x1b[B", "\r"}, "chosen=0"},
      {"j and k move too", "0", {"j", "j", "k", "\r"}, "chosen=1"},
      {"end then home", "1", {"\x1b[F", "\x1b[H", "\r"}, "chosen=0"},
      {"out-of-range default starts at the first", "9", {"\r"}, "chosen=0"},
      {"esc cannot quit", "0", {"\x1b"}, kQuit},
      {"ctrl-c fails the prompt", "1", {"\x03"}, kInterrupted},
  };
  for (const auto& c : cases) {
    bool restored = false;
    // The prompt counts as ready once the last item, Gamma, is drawn.
    EXPECT_EQ(drive({"select", "Select a workspace", c.default_index, "Alpha", "Beta", "Gamma"}, "Gamma", c.keys,
                    nullptr, &restored),
              c.result)
        << c.name;
    EXPECT_TRUE(restored) << c.name << ": terminal left in raw mode";
  }
}

TEST(SelectPromptTest, DrawsTitleMarkerOnDefaultAndSummary) {
  std::string out;
  ASSERT_EQ(drive({"select", "Select a workspace", "1", "Alpha", "Beta"}, "Beta", {"\r"}, &out), "chosen=1");
  EXPECT_NE(out.find("\x1b[1mSelect a workspace\x1b[0m"), std::string::npos);
  // Only the default item, Beta, carries the marker; the others are indented by two spaces.
  EXPECT_NE(out.find("  Alpha\r\n" + kBoldGreenMarker + " Beta"), std::string::npos) << out;
  // After Enter, the prompt is replaced by a summary of the title followed by the chosen label in
  // green.
  EXPECT_NE(out.find("Select a workspace\x1b[0m \x1b[32mBeta\x1b[0m\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\x1b[?25l"), std::string::npos);
  // The cursor is hidden while the prompt draws. The last show sequence must come after the first
  // hide.
  EXPECT_GT(out.rfind("\x1b[?25h"), out.find("\x1b[?25l")) << "cursor shown again";
}

TEST(SelectPromptTest, EscapeSequencesAndControlCharactersInLabelsAreNotDrawn) {
  std::string out;
  ASSERT_EQ(drive({"select", "T\x07itle", "0", "evil\x1b[2Jname", "ok"}, "ok", {"\r"}, &out), "chosen=0");
  // Neither the clear-screen sequence inside a label nor the bell byte in the title reaches the
  // terminal.
  EXPECT_EQ(out.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(out.find('\x07'), std::string::npos);
  EXPECT_NE(out.find("evilname"), std::string::npos);  // the whole sequence goes
}

TEST(SelectPromptTest, LongListScrollsWithinTheTerminal) {
  std::vector<std::string> args = {"select", "Pick", "0"};
  for (int i = 0; i < 30; ++i) args.push_back("item-" + std::to_string(i));
  // A 10-row terminal: rows minus 2 leaves 8 visible items, item-0 to item-7.
  PtyChild child(demo(args), 80, 10);
  ASSERT_TRUE(child.wait_for("item-7"));
  EXPECT_EQ(child.output().find("item-8"), std::string::npos) << "only rows-2 items are drawn";
  // 29 presses of Down from item-0 reach item-29 without wrapping.
  for (int i = 0; i < 29; ++i) child.send("\x1b[B");
  child.send("\r");
  child.finish();
  EXPECT_EQ(result_line(child.output()), "chosen=29");
}

TEST(ConfirmPromptTest, Answers) {
  struct Case {
    std::string default_answer;
    std::string key;
    std::string result;
  };
  // The prompt is ready when "]" closes the hint. Y counts as yes, Enter takes the default, and
  // Esc and Ctrl-C fail the prompt.
  const std::vector<Case> cases = {
      {"n", "y", "answer=yes"}, {"n", "Y", "answer=yes"}, {"y", "n", "answer=no"},
      {"n", "\r", "answer=no"}, {"y", "\r", "answer=yes"}, {"n", "\x1b", kQuit},
      {"y", "\x03", kInterrupted},
  };
  for (const auto& c : cases) {
    bool restored = false;
    EXPECT_EQ(drive({"confirm", "Remove all data?", c.default_answer}, "]", {c.key}, nullptr, &restored), c.result)
        << c.default_answer << " " << ::testing::PrintToString(c.key);
    EXPECT_TRUE(restored);
  }
}

TEST(ConfirmPromptTest, OtherKeysAreIgnoredAndDefaultIsShown) {
  std::string out;
  // x, an arrow key and a space are ignored, so the answer comes from the final y.
  ASSERT_EQ(drive({"confirm", "Remove?", "n"}, "]", {"x", "\x1b[A", " ", "y"}, &out), "answer=yes");
  EXPECT_NE(out.find("[y/N]"), std::string::npos);
  EXPECT_NE(out.find("Remove?\x1b[0m \x1b[32myes\x1b[0m\r\n"), std::string::npos) << out;
  // With a default of y, the hint capitalises Y as [Y/n].
  ASSERT_EQ(drive({"confirm", "Init?", "y"}, "]", {"\r"}, &out), "answer=yes");
  EXPECT_NE(out.find("[Y/n]"), std::string::npos);
}

// What the terminal shows of `output`: escape sequences removed, line
// breaks as single spaces.
std::string visible(const std::string& output) {
  std::string out;
  for (std::size_t i = 0; i < output.size(); ++i) {
    // A sequence from ESC [ through its first byte in 0x40 to 0x7e is skipped whole, so "\x1b[4A"
    // drops all four bytes.
    if (output[i] == '\x1b' && i + 1 < output.size() && output[i + 1] == '[') {
      i += 2;
      while (i < output.size() && !(output[i] >= 0x40 && output[i] <= 0x7e)) ++i;
      continue;
    }
    // CR is dropped and LF becomes a space, so rows split by wrapping read as one text again.
    if (output[i] == '\r') continue;
    out += output[i] == '\n' ? ' ' : output[i];
  }
  return out;
}

// A question wider than the terminal is wrapped at spaces over as many rows
// as it needs, all of them replaced by the summary; nothing of it is cut.
TEST(ConfirmPromptTest, ALongQuestionWrapsAndIsNeverCut) {
  const std::string question =
      "Attach data source 0193b4a2-1111-7222-8333-444455556666 to worker 7c9e6679-7425-40de-944b-e07fc1f90ae7 "
      "as 'a_rather_long_database_key'?";
  // A red sequence is appended to the question, and the check below needs it stripped before
  // drawing.
  PtyChild child(demo({"confirm", question + "\x1b[31m", "n"}), 40, 24);
  ASSERT_TRUE(child.wait_for("[y/N]")) << child.output();
  child.send("y");
  const int status = child.finish();
  ASSERT_TRUE(WIFEXITED(status)) << child.output();
  const std::string out = child.output();
  EXPECT_EQ(out.find("\xE2\x80\xA6"), std::string::npos) << out;  // no ellipsis
  EXPECT_EQ(out.find("[31m"), std::string::npos) << out;
  // Five rows at 40 columns (a UUID does not fit beside "worker"): the
  // summary goes up four of them and erases them first.
  EXPECT_NE(out.find("\r\x1b[4A\x1b[J"), std::string::npos) << out;
  // Rows never reach the last column.
  std::size_t row_start = 0;
  // Each CR or LF ends a row. Each row's visible width must stay below the terminal's 40 columns.
  for (std::size_t at; (at = out.find_first_of("\r\n", row_start)) != std::string::npos; row_start = at + 1) {
    EXPECT_LT(visible(out.substr(row_start, at - row_start)).size(), 40u) << out.substr(row_start, at - row_start);
  }
  // The summary puts the whole question, unwrapped, before the answer.
  EXPECT_NE(visible(out).find(question + " yes"), std::string::npos) << visible(out);
  EXPECT_EQ(result_line(out), "answer=yes");
}

TEST(ConfirmPromptTest, RedirectedStandardOutputStillPrompts) {
  brv::testing::TempDir dir;
  const auto file = dir / "out.txt";
  // sh sends the demo's standard output to the file, with $0 as the demo and $1 as the file.
  // Standard input and error stay on the pty, so the prompt is still drawn and only the result
  // line reaches the file.
  PtyChild child({"/bin/sh", "-c", "exec \"$0\" confirm 'Go?' n > \"$1\"", kDemo, file.string()});
  ASSERT_TRUE(child.wait_for("[y/N]"));
  child.send("y");
  int status = child.finish();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(brv::testing::read_file(file), "answer=yes\n");
}

TEST(TextPromptTest, TypingEditingAndDefaults) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> keys;
    std::string result;
  };
  // Backspace removes one whole character, even a multi-byte one. A default is taken only when
  // Enter comes first, and any typing replaces it.
  const std::vector<Case> cases = {
      {{"text", "Worker name", "-", "show"}, {"a", "b", "c", "\x7f", "d", "\r"}, "text=abd"},
      {{"text", "Worker name", "my-dir", "show"}, {"\r"}, "text=my-dir"},
      {{"text", "Worker name", "my-dir", "show"}, {"x", "\r"}, "text=x"},
      {{"text", "Directory (/tmp)", ".", "hide"}, {"\r"}, "text=."},
      {{"text", "Name", "-", "show"}, {"\xc3\xa9", "\xe2\x9d\xaf", "\x7f", "\r"}, "text=\xc3\xa9"},
      {{"text", "Name", "-", "show"}, {"a", "\x1b[D", "\x01", "b", "\r"}, "text=ab"},
      {{"text", "Name", "-", "show"}, {"\r"}, "text="},
      {{"text", "Name", "d", "show"}, {"a", "\x1b"}, kQuit},
      {{"text", "Name", "d", "show"}, {"\x03"}, kInterrupted},
  };
  for (const auto& c : cases) {
    bool restored = false;
    EXPECT_EQ(drive(c.args, ": ", c.keys, nullptr, &restored), c.result) << c.args[1];
    EXPECT_TRUE(restored);
  }
}

TEST(TextPromptTest, DefaultShownOnlyWhenAsked) {
  std::string out;
  drive({"text", "Worker name", "my-dir", "show"}, ": ", {"\r"}, &out);
  EXPECT_NE(out.find("Worker name\x1b[0m \x1b[2m[my-dir]\x1b[0m: "), std::string::npos) << out;
  drive({"text", "Directory (/tmp)", ".", "hide"}, ": ", {"\r"}, &out);
  EXPECT_EQ(out.find("[.]"), std::string::npos) << out;
}

TEST(PromptWithoutTerminalTest, EachPromptFailsItsOwnWay) {
  struct Case {
    std::vector<std::string> args;
    std::string result;
  };
  const std::vector<Case> cases = {
      {{"confirm", "Q?", "n"},
       "error=Cannot confirm in a non-interactive environment.|cause=|hint=Use --yes to skip the confirmation "
       "prompt.|exit=1"},
      {{"select", "T", "0", "a", "b"}, kFailed + "not a terminal|hint=|exit=1"},
      {{"text", "Name", "-", "show"}, kFailed + "not a terminal|hint=|exit=1"},
  };
  for (const auto& c : cases) {
    platform::SpawnOptions options;
    options.argv = demo(c.args);
    // Standard input is null and the other two streams are pipes, so none of the three is a
    // terminal.
    options.stdin_mode = platform::Stdio::Null;
    options.stdout_mode = platform::Stdio::Pipe;
    options.stderr_mode = platform::Stdio::Pipe;
    auto out = platform::run(options);
    ASSERT_TRUE(out && out->started());
    EXPECT_EQ(out->status.code, 1);
    EXPECT_EQ(out->stdout_text, c.result + "\n");
    EXPECT_EQ(out->stderr_text, "") << "nothing is drawn";
  }
}

TEST(PromptWithoutTerminalTest, InjectedProbeDecides) {
  // With only the middle flag true, prompts are not interactive. Each prompt then fails without
  // drawing: confirm with a user error, select with "Prompt failed".
  platform::FixedTerminalProbe stdout_only(false, true, false);
  PromptTerminal terminal;
  terminal.probe = &stdout_only;
  EXPECT_FALSE(prompt_is_interactive(terminal));
  auto answer = confirm("Q?", true, terminal);
  ASSERT_FALSE(answer);
  EXPECT_TRUE(answer.error().is(CliError::Kind::User));
  auto chosen = select("T", {"a"}, 0, terminal);
  ASSERT_FALSE(chosen);
  EXPECT_EQ(chosen.error().message(), "Prompt failed");

  // With the first and last flags true and the middle one false, prompts are interactive, in
  // agreement with stdin_and_stderr_are_terminals.
  platform::FixedTerminalProbe both(true, false, true);
  terminal.probe = &both;
  EXPECT_TRUE(prompt_is_interactive(terminal));
  EXPECT_TRUE(platform::stdin_and_stderr_are_terminals(both));
  EXPECT_FALSE(platform::stdin_and_stderr_are_terminals(stdout_only));
}

// Run once for each of SIGINT, SIGTERM and SIGHUP.
class RawModeSignalTest : public ::testing::TestWithParam<int> {};

TEST_P(RawModeSignalTest, SignalRestoresTerminalAndCursorThenKills) {
  PtyChild child(demo({"raw-wait"}));
  ASSERT_TRUE(child.wait_for("ready"));
  EXPECT_FALSE(terminal_is_cooked(child.master())) << "raw mode is on while waiting";
  EXPECT_NE(child.output().find("\x1b[?25l"), std::string::npos);
  // The show-cursor sequence must appear after this point, so it is written in response to the
  // signal.
  const std::size_t before = child.output().size();
  ::kill(child.pid(), GetParam());
  int status = child.finish();
  ASSERT_TRUE(WIFSIGNALED(status)) << "the signal still ends the process";
  EXPECT_EQ(WTERMSIG(status), GetParam());
  EXPECT_NE(child.output().find("\x1b[?25h", before), std::string::npos) << "cursor shown again";
  EXPECT_TRUE(terminal_is_cooked(child.master()));
}

INSTANTIATE_TEST_SUITE_P(Signals, RawModeSignalTest, ::testing::Values(SIGINT, SIGTERM, SIGHUP));

TEST(RawModeTest, ExitRestoresTerminalAndCursor) {
  PtyChild child(demo({"raw-exit"}));
  ASSERT_TRUE(child.wait_for("ready"));
  int status = child.finish();
  ASSERT_TRUE(WIFEXITED(status));
  // raw-exit ends with status 3 of its own accord, and that exit must still restore the cooked
  // mode and show the cursor.
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_NE(child.output().find("\x1b[?25h"), std::string::npos);
  EXPECT_TRUE(terminal_is_cooked(child.master()));
}

// A program that outlives the wait fails the test instead of holding the
// test program, and is gone afterwards.
TEST(PtyChildTest, AProgramStillRunningAtTheDeadlineIsKilledAndFailsTheTest) {
  PtyChild child({"/bin/sh", "-c", "echo ready; exec sleep 60"});
  ASSERT_TRUE(child.wait_for("ready"));
  int status = 0;
  // finish stops waiting after 300 ms, kills the program with SIGKILL and records a nonfatal
  // failure. EXPECT_NONFATAL_FAILURE catches that failure and checks its text.
  EXPECT_NONFATAL_FAILURE(status = child.finish(std::chrono::milliseconds(300)), "did not end within 300 ms");
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  // Signal 0 sends nothing; -1 shows that no process with that pid is left.
  EXPECT_EQ(::kill(child.pid(), 0), -1);
}

}  // namespace
}  // namespace brv::output
