// The registration scripts of `brv completions` loaded into real shells:
// bash and fish through their own completion entry points, zsh and elvish
// interactively under tmux (their completion exists only there). Each shell
// completes with brv started by a bare name on PATH, by a relative path, and
// from a directory whose name holds a space and a single quote.
#include <gtest/gtest.h>

#include "support/brv_runner.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace brv::testing {
namespace {

// How brv was started when it wrote the script.
enum class Launch { BareName, RelativePath, QuotedDirectory };

class ShellCompletionTest : public ::testing::TestWithParam<Launch> {
protected:
  ShellCompletionTest() {
    const std::filesystem::path bin = sandbox_.root() / "bin";
    const std::filesystem::path odd = sandbox_.root() / "it's a dir";
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(odd);
    std::filesystem::create_symlink(brv_binary(), bin / "brv");
    std::filesystem::create_symlink(brv_binary(), odd / "brv");
    bin_ = bin;
    odd_ = odd;
    write_file(sandbox_.brivel_home() / "workspaces.json",
               R"({"version":"1","environments":{"dev":{"ws-2":{"id":"ws-2","name":"Beta"},)"
               R"("ws-1":{"id":"ws-1","name":"Alpha"}},"prod":{"ws-p":{"id":"ws-p","name":"Prod"}}}})");
  }

  // The environment the shells run in: brv on PATH only when it was started
  // by its bare name, so the other scripts must hold the path themselves.
  EnvMap shell_env(EnvOverrides extra = {}) const {
    BrvRunOptions options;
    options.env = std::move(extra);
    EnvMap env = sandbox_.environment(options);
    if (GetParam() == Launch::BareName) env["PATH"] = bin_.string() + ":" + env["PATH"];
    return env;
  }

  // `brv completions <shell>` as GetParam() starts it, saved to a file.
  std::filesystem::path script(const std::string& shell) const {
    EnvMap env = shell_env();
    std::string command;
    std::filesystem::path cwd;
    switch (GetParam()) {
      case Launch::BareName:
        command = "brv completions " + shell;
        cwd = sandbox_.work();
        break;
      case Launch::RelativePath:
        command = "bin/brv completions " + shell;
        cwd = sandbox_.root();
        break;
      case Launch::QuotedDirectory:
        command = "./brv completions " + shell;
        cwd = odd_;
        break;
    }
    ProcessResult out = run_process({"/bin/sh", "-c", command}, env, cwd);
    EXPECT_EQ(out.exit_code, 0) << out.err;
    // Started by a path, the script holds the absolute path.
    if (GetParam() != Launch::BareName) {
      EXPECT_NE(out.out.find(sandbox_.root().string() + "/"), std::string::npos) << out.out;
    }
    const std::filesystem::path file = sandbox_.root() / (shell + "-completion");
    write_file(file, out.out);
    return file;
  }

  // COMPREPLY of the script's function for the line of `words` joined by
  // blanks, the cursor at its end (the last word is completed).
  std::vector<std::string> bash_complete(const std::filesystem::path& file, const std::vector<std::string>& words,
                                         EnvOverrides extra = {}) const {
    std::vector<std::string> argv = {
        "bash", "--norc", "--noprofile", "-c",
        "source \"$1\"; shift; COMP_LINE=\"$*\"; COMP_POINT=${#COMP_LINE}; _brv_complete; "
        "printf '%s\\n' \"${COMPREPLY[@]}\"",
        "bash", file.string()};
    argv.insert(argv.end(), words.begin(), words.end());
    ProcessResult out = run_process(argv, shell_env(std::move(extra)), sandbox_.work());
    EXPECT_EQ(out.exit_code, 0) << out.err;
    return lines_of(out.out);
  }

  // `complete -C <line>` in fish with the script sourced.
  std::vector<std::string> fish_complete(const std::filesystem::path& file, const std::string& line,
                                         EnvOverrides extra = {}) const {
    extra.emplace_back("BRV_TEST_SCRIPT", file.string());
    extra.emplace_back("BRV_TEST_LINE", line);
    ProcessResult out = run_process({"fish", "--no-config", "-c", "source $BRV_TEST_SCRIPT; complete -C $BRV_TEST_LINE"},
                                    shell_env(std::move(extra)), sandbox_.work());
    EXPECT_EQ(out.exit_code, 0) << out.err;
    return lines_of(out.out);
  }

  static std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      out.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    if (out.size() == 1 && out.front().empty()) out.clear();
    return out;
  }

  // Clears the line being edited (every case below has at most one
  // candidate, which both shells insert without a menu).
  static void clear_line(TmuxSession& tmux) { tmux.keys({"C-u"}); }

  // Types `line`, presses Tab and waits for `expected` on the screen; the
  // line is cleared afterwards.
  static bool tab_shows(TmuxSession& tmux, const std::string& line, const std::string& expected) {
    tmux.type(line);
    tmux.keys({"Tab"});
    const bool shown = tmux.wait_for(expected);
    clear_line(tmux);
    return shown;
  }

  // Types `line`, presses Tab, then types a marker: the screen shows `line`
  // directly followed by the marker only when Tab inserted nothing.
  static bool tab_offers_nothing(TmuxSession& tmux, const std::string& line) {
    tmux.type(line);
    tmux.keys({"Tab"});
    tmux.type("@@");
    const bool nothing = tmux.wait_for(line + "@@");
    clear_line(tmux);
    return nothing;
  }

  // Loads `shell`'s script into an interactive session under tmux (with and
  // without the apps experiment) and completes with Tab; `prompt` is what
  // the shell shows before the line.
  void check_interactive_shell(const std::string& shell, const std::string& start, const std::string& load,
                               const std::string& prompt) {
    const std::filesystem::path file = script(shell);
    for (bool apps : {false, true}) {
      EnvOverrides extra = {{"BRV_SCRIPT", file.string()}};
      if (apps) extra.emplace_back("BRIVEL_CLI_EXPERIMENTS", "apps");
      TmuxSession tmux(shell_env(extra), "cd '" + sandbox_.work().string() + "' && " + start, 200, 40);
      ASSERT_TRUE(tmux.started());
      tmux.type(load);
      tmux.keys({"Enter"});
      // compinit alone can take many seconds on a loaded machine.
      ASSERT_TRUE(tmux.wait_for("\nLOADED", std::chrono::seconds(60) * kSanitizerSlowdown)) << tmux.screen();
      if (apps) {
        EXPECT_TRUE(tab_shows(tmux, "brv app", prompt + "brv apps")) << tmux.screen();
        // Two workspaces: the first Tab inserts what they share, the second
        // lists them with their names.
        tmux.type("brv apps link --env dev --workspace-id ");
        tmux.keys({"Tab"});
        EXPECT_TRUE(tmux.wait_for("--workspace-id ws-")) << tmux.screen();
        tmux.keys({"Tab"});
        EXPECT_TRUE(tmux.wait_for_rows({{"ws-1", "Alpha"}, {"ws-2", "Beta"}})) << tmux.screen();
        continue;
      }
      EXPECT_TRUE(tab_shows(tmux, "brv wor", prompt + "brv workers")) << tmux.screen();
      EXPECT_TRUE(tab_shows(tmux, "brv workers li", prompt + "brv workers list")) << tmux.screen();
      EXPECT_TRUE(tab_shows(tmux, "brv --env d", prompt + "brv --env dev")) << tmux.screen();
      EXPECT_TRUE(tab_offers_nothing(tmux, "brv app")) << tmux.screen();
    }
  }

  BrvSandbox sandbox_;
  std::filesystem::path bin_;
  std::filesystem::path odd_;
};

TEST_P(ShellCompletionTest, Bash) {
  const std::filesystem::path file = script("bash");
  EXPECT_EQ(bash_complete(file, {"brv", "wor"}), std::vector<std::string>{"workers"});
  EXPECT_EQ(bash_complete(file, {"brv", "workers", "li"}), std::vector<std::string>{"list"});
  EXPECT_EQ(bash_complete(file, {"brv", "--env", "d"}), std::vector<std::string>{"dev"});
  EXPECT_TRUE(bash_complete(file, {"brv", "app"}).empty());
  EXPECT_EQ(bash_complete(file, {"brv", "app"}, {{"BRIVEL_CLI_EXPERIMENTS", "apps"}}),
            std::vector<std::string>{"apps"});
  EXPECT_EQ(bash_complete(file, {"brv", "apps", "link", "--env", "dev", "--workspace-id", ""},
                          {{"BRIVEL_CLI_EXPERIMENTS", "apps"}}),
            (std::vector<std::string>{"ws-1", "ws-2"}));
}

TEST_P(ShellCompletionTest, Fish) {
  const std::filesystem::path file = script("fish");
  EXPECT_EQ(fish_complete(file, "brv wor"), std::vector<std::string>{"workers\tManage workers (Beta)"});
  EXPECT_EQ(fish_complete(file, "brv workers li"), std::vector<std::string>{"list\tList all workers in the current workspace"});
  EXPECT_EQ(fish_complete(file, "brv --env d"), std::vector<std::string>{"dev"});
  EXPECT_TRUE(fish_complete(file, "brv app").empty());
  EXPECT_EQ(fish_complete(file, "brv app", {{"BRIVEL_CLI_EXPERIMENTS", "apps"}}),
            std::vector<std::string>{"apps\tManage apps (experimental)"});
  EXPECT_EQ(fish_complete(file, "brv apps link --env dev --workspace-id ", {{"BRIVEL_CLI_EXPERIMENTS", "apps"}}),
            (std::vector<std::string>{"ws-1\tAlpha", "ws-2\tBeta"}));
}

TEST_P(ShellCompletionTest, Zsh) {
  check_interactive_shell("zsh", "exec zsh -f",
                          "PS1='zsh> '; autoload -Uz compinit && compinit -u -D && source \"$BRV_SCRIPT\" && echo LOADED",
                          "zsh> ");
}

TEST_P(ShellCompletionTest, Elvish) {
  check_interactive_shell("elvish", "exec elvish -norc", "eval (slurp < $E:BRV_SCRIPT); echo LOADED", "");
}

INSTANTIATE_TEST_SUITE_P(Launches, ShellCompletionTest,
                         ::testing::Values(Launch::BareName, Launch::RelativePath, Launch::QuotedDirectory),
                         [](const ::testing::TestParamInfo<Launch>& info) {
                           switch (info.param) {
                             case Launch::BareName:
                               return std::string("BareName");
                             case Launch::RelativePath:
                               return std::string("RelativePath");
                             case Launch::QuotedDirectory:
                               return std::string("QuotedDirectory");
                           }
                           return std::string("Unknown");
                         });

}  // namespace
}  // namespace brv::testing
