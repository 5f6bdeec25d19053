/*
 * Builds a small command tree and parses word lists against it. In this tree, auth token and
 * update take their output switches from AuthTokenArgs and UpdateArgs, while get declares
 * json_only_arg beside an unrelated plain flag. The tests check that --json and --plain conflict
 * in either order with exit code 2, and that read_args fills the structs. They also check that the
 * switches are accepted only on the leaf and refuse an attached value, and that json_only_arg
 * alone sets up no conflict.
 */
#include "commands/shared/output_mode_args.h"

#include <gtest/gtest.h>

#include "support/command_line.h"

namespace brv::commands::shared {
namespace {

cli::Command tree() {
  return cli::Command("brv")
      .subcommand(cli::Command("auth").subcommand(cli::declare_args<AuthTokenArgs>(cli::Command("token"))))
      .subcommand(cli::declare_args<UpdateArgs>(cli::Command("update")))
      .subcommand(cli::Command("get").arg(json_only_arg()).arg(cli::Arg::flag("plain")));
}

TEST(OutputModeArgsTest, PairConflictsInBothOrders) {
  cli::Command root = tree();
  for (auto words : {std::vector<std::string>{"auth", "token", "--plain", "--json"},
                     std::vector<std::string>{"auth", "token", "--json", "--plain"},
                     std::vector<std::string>{"update", "--json", "--plain"}}) {
    auto parsed = testing::CommandLine(root).parse(words);
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error().kind(), cli::ErrorKind::ArgumentConflict);
    EXPECT_EQ(parsed.error().exit_code(), 2);
  }
}

TEST(OutputModeArgsTest, ReadersAndPlacement) {
  cli::Command root = tree();
  auto update = testing::CommandLine(root).parse({"update", "--force", "--json"});
  ASSERT_TRUE(update.ok()) << testing::stop_text(update);
  // UpdateArgs is compared whole, so force and the json switch must both be read from the update
  // matches.
  EXPECT_EQ(*cli::read_args<UpdateArgs>(testing::matches_at(*update, {"update"})), (UpdateArgs{.output = {.json = true}, .force = true}));

  auto none = testing::CommandLine(root).parse({"auth", "token"});
  ASSERT_TRUE(none.ok());
  EXPECT_EQ(*cli::read_args<AuthTokenArgs>(testing::matches_at(*none, {"auth", "token"})), (AuthTokenArgs{}));

  // The switches belong to the leaf, not to its parent, and take no value.
  auto on_parent = testing::CommandLine(root).parse({"auth", "--json", "token"});
  ASSERT_FALSE(on_parent.ok());
  EXPECT_EQ(on_parent.error().kind(), cli::ErrorKind::UnknownArgument);
  auto attached = testing::CommandLine(root).parse({"update", "--json=true"});
  ASSERT_FALSE(attached.ok());
  EXPECT_EQ(attached.error().kind(), cli::ErrorKind::UnexpectedValue);

  // A lone --json has nothing to conflict with.
  auto lone = testing::CommandLine(root).parse({"get", "--json", "--plain"});
  EXPECT_TRUE(lone.ok()) << testing::stop_text(lone);
}

}  // namespace
}  // namespace brv::commands::shared
