/*
 * Checks how the brivel-as-code group reads argument words into AsCodeCommand values, which word
 * lists it refuses as usage errors, and what its help texts hold. as_code_line attaches the group
 * under a root brv command and fixes brivel-as-code as the leading word, so every case lists only
 * the words after it. Each test drives that one shared line through expect_reads,
 * expect_usage_errors or stop_text.
 */
#include "commands/brivel_as_code/as_code_tree.h"

#include <gtest/gtest.h>

#include "support/command_line.h"

namespace brv::commands::brivel_as_code {
namespace {

using cli::ErrorKind;

// Function-local static, built on first use and shared by all three tests.
const testing::CommandLine& as_code_line() {
  static const testing::CommandLine line(
      cli::Command("brv").subcommand(
          as_code_command_augment(cli::Command("brivel-as-code").about("Manage Brivel-as-Code projects (beta)"))),
      {"brivel-as-code"});
  return line;
}

// Wraps state-subcommand args as the state form of AsCodeCommand. Top-level list and ls read as
// bare StateListArgs, while state list and state ls read through this wrapper.
AsCodeCommand state(AsCodeStateCommand command) { return AsCodeCommand(std::move(command)); }

// create reads like new, and ls reads like list. A third element supplies environment variables:
// BRIVEL_API_VERSION fills brivel_version, and an explicit --brivel-version overrides it. The name
// is taken as given, spaces and slashes included.
TEST(AsCodeArgsTest, ReadsEachSubcommand) {
  as_code_line().expect_reads<decltype(&as_code_commands_from_matches), AsCodeCommand>(
      &as_code_commands_from_matches,
      {
          {{"new"}, new_::Args{}},
          {{"create", "my-project", "--force"}, new_::Args{.directory = "my-project", .project = {.force = true}}},
          {{"new", "--git", "--no-install"}, new_::Args{.project = {.git = true, .no_install = true}}},
          {{"apply", "./my-project"}, ApplyArgs{.script = "./my-project"}},
          // The default name stands beside an explicit state file.
          {{"apply", "intents.json", "--state", "./state.json"},
           ApplyArgs{.script = "intents.json", .name = "default", .state = "./state.json"}},
          {{"apply", "x", "--name", "deploy 1/a", "--json"}, ApplyArgs{.script = "x", .name = "deploy 1/a", .json = true}},
          {{"apply", "x"}, ApplyArgs{.script = "x", .brivel_version = "env"}, {{"BRIVEL_API_VERSION", "env"}}},
          {{"apply", "x", "--brivel-version", "opt"}, ApplyArgs{.script = "x", .brivel_version = "opt"},
           {{"BRIVEL_API_VERSION", "env"}}},
          {{"list"}, StateListArgs{}},
          {{"ls", "--all-workspaces", "--json"}, StateListArgs{.all_workspaces = true, .output = {.json = true}}},
          {{"state", "list", "--plain"}, state(StateListArgs{.output = {.plain = true}})},
          {{"state", "ls"}, state(StateListArgs{})},
          {{"state", "show", "a b/c", "--json"}, state(StateShowArgs{.name = "a b/c", .output = {.json = true}})},
          {{"state", "rm", "deploy1", "--yes"}, state(StateRmArgs{.name = "deploy1", .yes = true})},
      });
}

// --state and --name conflict in either order, and the expected text is the option that came
// first. apply takes no --plain, and the output modes, the git pair and the install pair each
// conflict. new takes one directory at most, and a bare group or bare state asks for help.
TEST(AsCodeArgsTest, UsageErrors) {
  as_code_line().expect_usage_errors({
      {"state then name", {"apply", "x", "--state", "s", "--name", "n"}, ErrorKind::ArgumentConflict, "--state"},
      {"name then state", {"apply", "x", "--name", "n", "--state", "s"}, ErrorKind::ArgumentConflict, "--name"},
      {"apply without script", {"apply"}, ErrorKind::MissingRequiredArgument, "<SCRIPT>"},
      {"apply has no plain", {"apply", "x", "--plain"}, ErrorKind::UnknownArgument, "--plain"},
      {"list both modes", {"list", "--json", "--plain"}, ErrorKind::ArgumentConflict, ""},
      {"state list both modes", {"state", "list", "--json", "--plain"}, ErrorKind::ArgumentConflict, ""},
      {"show both modes", {"state", "show", "n", "--json", "--plain"}, ErrorKind::ArgumentConflict, ""},
      {"show without name", {"state", "show"}, ErrorKind::MissingRequiredArgument, "<NAME>"},
      {"rm without name", {"state", "rm"}, ErrorKind::MissingRequiredArgument, "<NAME>"},
      {"git both ways", {"new", "--no-git", "--git"}, ErrorKind::ArgumentConflict, ""},
      {"install both ways", {"new", "--install", "--no-install"}, ErrorKind::ArgumentConflict, ""},
      {"two directories", {"new", "a", "b"}, ErrorKind::UnknownArgument, ""},
      {"bare group", {}, ErrorKind::DisplayHelpOnMissingArgumentOrSubcommand, ""},
      {"bare state", {"state"}, ErrorKind::DisplayHelpOnMissingArgumentOrSubcommand, ""},
  });
}

// The after-help text follows two newlines at the end of the group's own help, the bare group
// included, and at the end of apply's help. The other helps checked contain no occurrence of the
// searched escape sequence. The state help shows the ls alias, list's --json has no short form,
// and apply shows its default name and its environment variable.
TEST(AsCodeArgsTest, HelpTexts) {
  const std::string after = "\n\n" + as_code_after_help() + "\n";
  for (const testing::Words& words :
       std::vector<testing::Words>{{"-h"}, {"--help"}, {"apply", "-h"}, {"apply", "--help"}, {}}) {
    SCOPED_TRACE(testing::joined(words));
    EXPECT_TRUE(testing::ends_with(as_code_line().stop_text(words), after));
  }
  for (const testing::Words& words : std::vector<testing::Words>{
           {"new", "--help"}, {"list", "--help"}, {"state", "--help"}, {"state", "show", "--help"}, {"state"}}) {
    SCOPED_TRACE(testing::joined(words));
    EXPECT_EQ(as_code_line().stop_text(words).find("\x1b[1;4m"), std::string::npos);
  }
  const std::string state_help = as_code_line().stop_text({"state", "--help"});
  EXPECT_NE(state_help.find("\n  list  [aliases: ls]\n"), std::string::npos) << state_help;
  const std::string list_help = as_code_line().stop_text({"list", "--help"});
  EXPECT_NE(list_help.find("\n      --json\n"), std::string::npos) << list_help;
  const std::string apply_help = as_code_line().stop_text({"apply", "--help"});
  EXPECT_NE(apply_help.find("[default: default]"), std::string::npos) << apply_help;
  EXPECT_NE(apply_help.find("[env: BRIVEL_API_VERSION]"), std::string::npos) << apply_help;
}

}  // namespace
}  // namespace brv::commands::brivel_as_code
