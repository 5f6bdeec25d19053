// Children that share the terminal in the foreground (the custom block dev
// shell, the pages editor, the pager) on a pseudo-terminal: Ctrl+C reaches
// the child and brv alike, as a terminal sends it to its foreground process
// group. brv lets the child handle it, waits for the child to end and then
// reports its exit; nothing of the child prints after brv has returned.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/brv_runner.h"
#include "support/fake_brivel.h"
#include "support/fake_programs.h"
#include "support/pty_process.h"

namespace brv::testing {
namespace {

namespace fs = std::filesystem;

// A child that catches the interrupt, goes on for a second and ends with 7.
constexpr const char* kInterruptedChildScript = R"(trap 'echo "child interrupted"; sleep 1; echo "child done"; exit 7' INT
echo "child ready"
while :; do sleep 0.1; done
)";

std::string terminal_children_text(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c != '\r') out.push_back(c);
  }
  return out;
}

class TerminalChildrenTest : public ::testing::Test {
protected:
  TerminalChildrenTest() {
    fakes_.add_script("npx", kInterruptedChildScript);
    fakes_.add_script("child-program", kInterruptedChildScript);
    fs::create_directories(worker_dir() / ".git");
    fs::create_directories(temp_dir());
  }

  fs::path worker_dir() const { return sandbox_.work() / "w"; }
  fs::path temp_dir() const { return sandbox_.root() / "tmp"; }

  EnvMap environment() const {
    BrvRunOptions options;
    options.env = {{"PATH", fakes_.path_with("/usr/local/bin:/usr/bin:/bin")},
                   {"NO_COLOR", "1"},
                   {"TMPDIR", temp_dir().string()},
                   {"BRIVEL_API_TOKEN", "tok_pages"},
                   {"BRIVEL_API_VERSION", "2026-03-11"},
                   {"BRIVEL_API_BASE_URL", server_.base_url()},
                   {"VISUAL", "child-program"},
                   {"PAGER", "child-program"},
                   {"TERM", "xterm-256color"}};
    return sandbox_.environment(options);
  }

  BrvSandbox sandbox_;
  FakeBrivel server_;
  FakePrograms fakes_;
};

TEST_F(TerminalChildrenTest, CtrlCIsTheChildsToHandleAndItsExitIsReported) {
  struct Case {
    std::string name;
    std::vector<std::string> argv;
    int exit_code;
    std::string last_lines;  // what follows the child's last line, to the end
  };
  const Case cases[] = {
      // The dev shell's exit code becomes brv's, without a word.
      {"dev shell", {brv_binary(), "workers", "customblocks", "dev", worker_dir().string()}, 7, ""},
      {"editor",
       {brv_binary(), "pages", "create"},
       5,
       "error: Editor `child-program` exited with status 7.\n"
       "  hint: Set $VISUAL or $EDITOR to your preferred editor.\n"},
      // The pager's exit status is ignored: the program goes on after it.
      {"pager", {test_tool("spinner_demo"), "pager", "64"}, 0, "after pager\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto pty = PtyProcess::start(c.argv, environment(), sandbox_.work());
    ASSERT_TRUE(pty);
    ASSERT_TRUE(pty->wait_for("child ready")) << pty->output();
    pty->send("\x03");
    EXPECT_EQ(pty->wait_exit(), c.exit_code) << pty->output();
    const std::string out = terminal_children_text(pty->output());
    const std::string tail = "child interrupted\nchild done\n" + c.last_lines;
    ASSERT_GE(out.size(), tail.size()) << out;
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail) << out;
    EXPECT_TRUE(fs::is_empty(temp_dir()));
  }
  EXPECT_TRUE(server_.requests().empty());
}

}  // namespace
}  // namespace brv::testing
