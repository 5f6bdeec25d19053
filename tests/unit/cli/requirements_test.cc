// The "requires" relation, its suspension by a subcommand, and the
// after-help text that every help of a command shows.
#include <gtest/gtest.h>

#include "cli/help.h"
#include "cli/parser.h"
#include "sample_tree.h"
#include "support/command_line.h"

namespace brv::cli::requirements_test {
namespace {

using brv::testing::env_of;

// `call [PATH] [--version <V>] [--method <M>] [--help]` with a subcommand
// `ls`, shaped like a command that handles its own help.
Command tree() {
  // Built-in help is turned off and replaced by an ordinary "help" flag, so `--help` parses like
  // any other flag. A bare `call` still fails through arg_required_else_help, and naming `ls`
  // lifts every requires relation.
  Command call = Command("call")
                     .about("Call something")
                     .disable_help_flag()
                     .arg_required_else_help()
                     .subcommand_negates_reqs()
                     .after_help("Shown by every help")
                     .subcommand(Command("ls").about("List"))
                     .arg(Arg::positional("path").value_name("PATH"))
                     .arg(Arg::option("version").env("CALL_VERSION").requires_arg("path"))
                     .arg(Arg::option("token").env("CALL_TOKEN"))
                     .arg(Arg::option("method").short_name('X').requires_arg("path").requires_arg("token"))
                     .arg(Arg::flag("help").short_name('h'));
  return Command("brv").version("1.0").subcommand(std::move(call));
}

// `brv call …`
std::vector<std::string> line(const std::vector<std::string>& words) {
  // Built from its own tree on the first call and reused afterwards. Each case lists only the
  // words after the `call` prefix.
  static const brv::testing::CommandLine call(tree(), {"call"});
  return call.argv(words);
}

TEST(Requirements, OnlyCommandLineValuesBringThemIntoForceOrMeetThem) {
  struct Case {
    const char* name;
    std::vector<std::string> argv;
    std::map<std::string, std::string> env;
    bool parses;
  };
  // `--version x` alone fails because version requires PATH. CALL_VERSION=x with `--help` passes,
  // since an environment value does not bring the relation into force, but `--version y` on the
  // line does. CALL_TOKEN does not meet -X's need for token, while `--token t` does.
  const Case cases[] = {
      {"option without its requirement", line({"--version", "x"}), {}, false},
      {"option with it", line({"/p", "--version", "x"}), {}, true},
      {"value from the environment alone", line({"--help"}), {{"CALL_VERSION", "x"}}, true},
      {"environment and option", line({"--version", "y"}), {{"CALL_VERSION", "x"}}, false},
      {"a requirement met only by the environment", line({"/p", "-X", "GET"}), {{"CALL_TOKEN", "t"}}, false},
      {"the same met on the command line", line({"/p", "-X", "GET", "--token", "t"}), {}, true},
      {"a subcommand suspends them", line({"--version", "x", "-X", "GET", "ls"}), {}, true},
  };
  const Command root = tree();
  for (const Case& c : cases) {
    auto result = parse(root, c.argv, env_of(c.env));
    EXPECT_EQ(result.ok(), c.parses) << c.name;
    // Kind and exit code are checked only for expected failures, so an unexpected error is
    // reported once, by the check above.
    if (!result.ok() && !c.parses) {
      EXPECT_EQ(result.error().kind(), ErrorKind::MissingRequiredArgument) << c.name;
      EXPECT_EQ(result.error().exit_code(), 2) << c.name;
    }
  }
  // The missing positional is named in its usage form [PATH], followed by a usage line that
  // includes the subcommand slot.
  auto missing = parse(root, line({"--version", "x"}), env_of({}));
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().text(),
            "error: the following required arguments were not provided:\n  [PATH]\n\n"
            "Usage: brv call [OPTIONS] [PATH] [COMMAND]\n\nFor more information, try '--help'.\n");
  // Though it brought no requirement into force, the environment value is still the option's
  // value.
  auto from_env = parse(root, line({"--help"}), env_of({{"CALL_VERSION", "x"}}));
  ASSERT_TRUE(from_env.ok());
  EXPECT_EQ(from_env->subcommand_matches("call")->get_string("version"), "x");
}

TEST(AfterHelp, ShownByShortAndLongHelpAndForMissingArguments) {
  const Command root = tree();
  auto bare = parse(root, {"brv", "call"}, env_of({}));
  ASSERT_FALSE(bare.ok());
  EXPECT_EQ(bare.error().kind(), ErrorKind::DisplayHelpOnMissingArgumentOrSubcommand);
  EXPECT_EQ(bare.error().exit_code(), 2);
  const std::string& text = bare.error().text();
  // Comparing the tail shows that the after-help text is printed last.
  EXPECT_EQ(text.substr(text.size() - std::string("\nShown by every help\n").size()), "\nShown by every help\n");

  for (HelpMode mode : {HelpMode::Short, HelpMode::Long}) {
    const std::string help = *render_help_at(root, {"call"}, mode);
    EXPECT_NE(help.find("\nShown by every help\n"), std::string::npos);
  }

  // With after_long_help set, long help shows it in place of after_help, while short help keeps
  // the after_help text.
  Command with_long = tree();
  with_long.find({"call"})->after_long_help("Only with --help");
  EXPECT_NE(render_help_at(with_long, {"call"}, HelpMode::Long)->find("Only with --help"), std::string::npos);
  EXPECT_EQ(render_help_at(with_long, {"call"}, HelpMode::Long)->find("Shown by every help"), std::string::npos);
  EXPECT_NE(render_help_at(with_long, {"call"}, HelpMode::Short)->find("Shown by every help"), std::string::npos);
}

}  // namespace
}  // namespace brv::cli::requirements_test
