/*
 * Checks the help and usage texts rendered for the shared sample tree. expect_help renders the
 * help at a command path in short or long mode and compares it with a golden file, so layout
 * changes show up as golden differences. render_usage is checked on command chains found step by
 * step, and the epilogue helpers env_section, text_section and join_sections are checked byte for
 * byte, terminal escape codes included.
 */
#include "cli/help.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/epilogue.h"
#include "sample_tree.h"
#include "support/command_line.h"
#include "support/golden.h"

namespace brv::cli {
namespace {

using testing::sample_tree;

using brv::testing::help_at;

// The whole texts are kept byte for byte in tests/golden/cli_help/.
void expect_help(const Command& tree, const std::vector<std::string>& path, HelpMode mode, const std::string& golden) {
  // The golden path is relative and built from the case name, so each name must match a file under
  // golden/cli_help/.
  test::expect_matches_golden("golden/cli_help/" + golden + ".golden", help_at(tree, path, mode), golden);
}

TEST(Help, RootShortHelpLeavesOutHiddenItemsAndTheEpilogue) {
  expect_help(sample_tree(), {}, HelpMode::Short, "root.short");
}

TEST(Help, RootLongHelpEndsWithTheEpilogue) {
  expect_help(sample_tree(), {}, HelpMode::Long, "root.long");
}

TEST(Help, GroupListsAliasesAndNoLongHelpPointer) {
  Command tree = sample_tree();
  // workers env has aliases to list but no long texts, so its short help is the only golden
  // needed.
  expect_help(tree, {"workers", "env"}, HelpMode::Short, "workers_env.short");
  // Without long texts the long help is the short help.
  EXPECT_EQ(help_at(tree, {"workers", "env"}, HelpMode::Long), help_at(tree, {"workers", "env"}, HelpMode::Short));
}

TEST(Help, PositionalsDefaultsAndThePassThrough) {
  Command tree = sample_tree();
  expect_help(tree, {"workers", "customblocks", "dev"}, HelpMode::Short, "workers_customblocks_dev.short");
  expect_help(tree, {"workers", "customblocks", "dev"}, HelpMode::Long, "workers_customblocks_dev.long");
}

TEST(Help, LongArgumentHelpUsesOneBlockPerArgument) {
  Command tree = sample_tree();
  expect_help(tree, {"tokens", "rotate"}, HelpMode::Short, "tokens_rotate.short");
  expect_help(tree, {"tokens", "rotate"}, HelpMode::Long, "tokens_rotate.long");
}

TEST(Help, DisabledHelpFlagAndTwoLineUsage) {
  expect_help(sample_tree(), {"tools", "call"}, HelpMode::Short, "tools_call.short");
}

TEST(Help, UsageLines) {
  Command tree = sample_tree();
  auto usage = [&](std::initializer_list<std::string_view> path) {
    // Each step must exist: find_subcommand's result is pushed without a check, so a misspelt step
    // would put null in the chain.
    CommandChain chain{&tree};
    for (std::string_view step : path) chain.push_back(chain.back()->find_subcommand(step));
    return render_usage(chain);
  };
  // A required positional shows as <TEMPLATE>, an optional one as [DIRECTORY], a multiple one gets
  // "...", and a group that needs a subcommand ends in <COMMAND>.
  EXPECT_EQ(usage({"workers", "customblocks", "quickstart"}),
            "brv workers customblocks quickstart [OPTIONS] <TEMPLATE> [DIRECTORY]");
  EXPECT_EQ(usage({"workers", "env", "set"}), "brv workers env set [OPTIONS] <VARS>...");
  EXPECT_EQ(usage({"workers", "databases"}), "brv workers databases [OPTIONS] <COMMAND>");
  // A command built by hand: the required --name is spelled out, and since poll is not required it
  // shows as [COMMAND].
  Command bare = Command("login").arg(Arg::option("name").required()).subcommand(Command("poll"));
  EXPECT_EQ(render_usage({&bare}), "login --name <NAME> [COMMAND]");
}

TEST(Help, HiddenCommandsHaveTheirOwnHelp) {
  Command tree = sample_tree();
  std::string text = help_at(tree, {"workers", "customblocks"}, HelpMode::Short);
  // rfind with position 0 only matches at the start, so this checks the help begins with the about
  // line and usage of a command hidden from listings.
  EXPECT_EQ(text.rfind("Manage custom blocks\n\nUsage: brv workers customblocks [OPTIONS] <COMMAND>\n", 0), 0u) << text;
  // An unknown step gives no help at all rather than the parent's.
  EXPECT_EQ(render_help_at(tree, {"workers", "nope"}, HelpMode::Short), std::nullopt);
}

TEST(Epilogue, EnvironmentSectionBytes) {
  // With width 28 the widest name, BRIVEL_WORKERS_CONFIG_FILE at 26 characters, gets two spaces of
  // padding, and BRIVEL_API_TOKEN at 16 gets twelve.
  std::string text = env_section("Environment Variables:",
                                 {{"BRIVEL_API_TOKEN", "API token for authentication (overrides keychain)"},
                                  {"BRIVEL_WORKERS_CONFIG_FILE", "Path to workers.json config file"}},
                                 28);
  EXPECT_EQ(text,
            "\x1b[1;4mEnvironment Variables:\x1b[0m\n"
            "  BRIVEL_API_TOKEN            API token for authentication (overrides keychain)\n"
            "  BRIVEL_WORKERS_CONFIG_FILE  Path to workers.json config file");
  // Descriptions start at column 31 for width 28 (and 26 for width 23).
  std::size_t row = text.find("  BRIVEL_API_TOKEN");
  // Two spaces of indent plus the 28-wide field put the description 30 bytes after the row start.
  EXPECT_EQ(text.find("API token", row) - row, 30u);
  std::string narrow = env_section("Environment Variables:", {{"BRIVEL_ENV", "Environment"}}, 23);
  // Width 23 gives 2 + 23 = 25, so BRIVEL_ENV at 10 characters is padded with 13 spaces.
  EXPECT_EQ(narrow, "\x1b[1;4mEnvironment Variables:\x1b[0m\n  BRIVEL_ENV             Environment");
  EXPECT_EQ(narrow.substr(narrow.find("  BRIVEL_ENV")).find("Environment"), 25u);
  // A name as wide as the field runs into its description, as a padded field does.
  EXPECT_EQ(env_section("H", {{"ABCD", "x"}}, 4), "\x1b[1;4mH\x1b[0m\n  ABCDx");
}

TEST(Epilogue, TextSectionsAndJoining) {
  // Each line of a section gets two spaces of indent, keeping its own, and an empty line stays
  // empty without trailing spaces; sections are joined by one blank line, with no newline after
  // the last.
  std::string text = join_sections({text_section("Alpha Access:", {"Enable it:", "", "  brv experiments enable ravo"}),
                                    text_section("Output:", {"Data goes to stdout."})});
  EXPECT_EQ(text,
            "\x1b[1;4mAlpha Access:\x1b[0m\n"
            "  Enable it:\n"
            "\n"
            "    brv experiments enable ravo\n"
            "\n"
            "\x1b[1;4mOutput:\x1b[0m\n"
            "  Data goes to stdout.");
}

}  // namespace
}  // namespace brv::cli
