// Completion as a person types it, in real interactive shells under tmux:
// each case types a line, presses Tab, then Enter, and reads back the words
// the shell handed the command. `brv` is a shell function there that prints
// its arguments one per line in brackets (the script itself calls the built
// program by its absolute path), so what Tab put on the line is checked as
// the shell reads it: quoted candidates come back literally and run nothing.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "support/brv_runner.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"
#include "support/wait_for.h"

namespace brv::testing {
namespace {

constexpr const char* kTypingWorker = "0f8fad5b-d9cb-469f-a165-70867728950e";

// How long a step may take on a loaded machine before the test gives up.
constexpr std::chrono::seconds kTypingWait{60};

struct ShellSetup {
  const char* name;
  const char* start;  // replaces the tmux shell
  const char* load;   // sources $BRV_SCRIPT, defines the brv function, echoes LOADED
};

const ShellSetup kTypingShells[] = {
    {"bash", "exec bash --norc --noprofile",
     "PS1='$ '; source \"$BRV_SCRIPT\"; brv() { printf '[%s]\\n' \"$@\"; }; echo LOADED"},
    {"zsh", "exec zsh -f",
     "PS1='$ '; autoload -Uz compinit && compinit -u -D && source \"$BRV_SCRIPT\" && "
     "brv() { printf '[%s]\\n' \"$@\"; } && echo LOADED"},
    {"fish", "exec fish --no-config",
     "set -g fish_autosuggestion_enabled 0; source $BRV_SCRIPT; function brv; printf '[%s]\\n' $argv; end; "
     "echo LOADED"},
    {"elvish", "exec elvish -norc",
     "eval (slurp < $E:BRV_SCRIPT); fn brv {|@a| for x $a { echo '['$x']' } }; echo LOADED"},
};

struct TypingCase {
  const char* line;   // typed before the first Tab
  int tabs;           // Tab presses
  const char* words;  // the words after the command's first ones, as the function prints them
};

// `--data @f`, `--env=s`, a value holding ":", a file name with a blank, a
// directory and a file inside it, a directory with a blank, a path argument,
// and a cached key that would be a command substitution if unquoted.
const TypingCase kTypingCases[] = {
    {"brv apps workflows get ", 1, "[get]\n[$(touch${IFS}pwned)]"},
    {"brv api v1/x --data @b", 1, "[--data]\n[@body.json]"},
    {"brv --env=s", 1, "[--env=stg]"},
    {"brv apps workflows runs get run:", 1, "[get]\n[run:2024:a]"},
    {"brv ravo rows import t fi", 1, "[t]\n[file one.txt]"},
    {"brv brivel-as-code apply pl", 2, "[apply]\n[plain/inner.txt]"},
    {"brv brivel-as-code apply su", 2, "[apply]\n[sub dir/deep.json]"},
    {"brv brivel-as-code apply in", 1, "[apply]\n[intents.json]"},
    {"brv workers download --dir pl", 1, "[--dir]\n[plain/]"},
};

// Presses Tab and waits until the screen shows its answer. Elvish shows a
// candidate that does not extend the typed text literally (a quoted one) in
// its completion mode, where Enter accepts it, as a person would press it.
bool press_tab(TmuxSession& tmux) {
  const std::string before = tmux.screen();
  tmux.keys({"Tab"});
  if (!wait_for([&] { return tmux.screen() != before; }, kTypingWait, std::chrono::milliseconds(50))) {
    return false;
  }
  if (tmux.screen().find(" COMPLETING ") == std::string::npos) return true;
  tmux.keys({"Enter"});
  return tmux.wait_until_gone(" COMPLETING ", kTypingWait);
}

class ShellTypingTest : public ::testing::TestWithParam<ShellSetup> {
protected:
  ShellTypingTest() {
    const std::filesystem::path bin = sandbox_.root() / "bin";
    std::filesystem::create_directories(bin);
    std::filesystem::create_symlink(brv_binary(), bin / "brv");
    const std::filesystem::path work = sandbox_.work();
    write_file(work / "body.json", "{}");
    write_file(work / "file one.txt", "a,b\n");
    write_file(work / "intents.json", "{}");
    write_file(work / "plain" / "inner.txt", "");
    write_file(work / "sub dir" / "deep.json", "{}");
    write_file(work / "app.json", std::string(R"({"version":"1","environment":"prod","workerId":")") + kTypingWorker +
                                      "\"}");
    const std::filesystem::path apps = sandbox_.brivel_home() / "cache" / "apps";
    write_file(apps / fmt::format("workflow-keys-prod-{}.json", kTypingWorker), R"json(["$(touch${IFS}pwned)"])json");
    write_file(apps / fmt::format("workflow-run-ids-prod-{}.json", kTypingWorker), R"(["run:2024:a"])");
    // Started by its path, the script calls that path, not the function.
    ProcessResult out = run_process({(bin / "brv").string(), "completions", GetParam().name},
                                    sandbox_.environment(), sandbox_.root());
    EXPECT_EQ(out.exit_code, 0) << out.err;
    script_ = sandbox_.root() / "completion-script";
    write_file(script_, out.out);
  }

  BrvSandbox sandbox_;
  std::filesystem::path script_;
};

TEST_P(ShellTypingTest, TabInsertsWhatOneWouldTypeByHand) {
  BrvRunOptions options;
  options.env = {{"BRV_SCRIPT", script_.string()}, {"BRIVEL_CLI_EXPERIMENTS", "apps"}};
  const EnvMap env = sandbox_.environment(options);
  TmuxSession tmux(env, "cd '" + sandbox_.work().string() + "' && " + GetParam().start, 160, 50);
  ASSERT_TRUE(tmux.started());
  tmux.type(GetParam().load);
  tmux.keys({"Enter"});
  // zsh's compinit alone takes seconds on a busy machine.
  ASSERT_TRUE(tmux.wait_for("\nLOADED", kTypingWait)) << tmux.screen();
  for (const TypingCase& c : kTypingCases) {
    tmux.type(c.line);
    // The screen keeps no blanks at the end of a row.
    std::string typed = c.line;
    while (typed.back() == ' ') typed.pop_back();
    ASSERT_TRUE(tmux.wait_for(typed, kTypingWait)) << tmux.screen();
    for (int i = 0; i < c.tabs; ++i) EXPECT_TRUE(press_tab(tmux)) << c.line << "\n" << tmux.screen();
    tmux.keys({"Enter"});
    EXPECT_TRUE(tmux.wait_for(c.words, kTypingWait)) << c.line << "\n" << tmux.screen();
  }
  EXPECT_FALSE(std::filesystem::exists(sandbox_.work() / "pwned"));
}

INSTANTIATE_TEST_SUITE_P(Shells, ShellTypingTest, ::testing::ValuesIn(kTypingShells),
                         [](const ::testing::TestParamInfo<ShellSetup>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brv::testing
