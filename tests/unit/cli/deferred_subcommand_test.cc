// Subcommands added by their build steps are built when first reached, and
// then exactly as an eagerly built one.
#include <gtest/gtest.h>

#include "cli/command.h"

namespace brv::cli {
namespace {

int deferred_builds = 0;

Command declare_deferred_leaf(Command c) { return std::move(c).arg(Arg::flag("json")); }
Command build_deferred_leaf(Command c) {
  ++deferred_builds;
  return std::move(c).about("A leaf").alias("lf");
}

TEST(DeferredSubcommandTest, BuiltOnFirstAccessAndOnlyOnce) {
  deferred_builds = 0;
  Command root("brv");
  root.deferred_subcommand("leaf", &declare_deferred_leaf, &build_deferred_leaf)
      .deferred_subcommand("other", nullptr, &build_deferred_leaf);
  const Command copy = root;
  EXPECT_EQ(deferred_builds, 0);

  const Command* leaf = root.find_subcommand("lf");  // an alias set by the build step
  ASSERT_NE(leaf, nullptr);
  EXPECT_EQ(leaf->name(), "leaf");
  EXPECT_EQ(leaf->about(), "A leaf");
  EXPECT_NE(leaf->find_arg("json"), nullptr);
  EXPECT_EQ(root.find_subcommand("other")->find_arg("json"), nullptr);
  EXPECT_EQ(deferred_builds, 2);
  (void)root.subcommands();
  EXPECT_EQ(deferred_builds, 2);

  // A copy taken before keeps its own pending steps.
  EXPECT_EQ(copy.subcommands().size(), 2U);
  EXPECT_EQ(deferred_builds, 4);
}

}  // namespace
}  // namespace brv::cli
