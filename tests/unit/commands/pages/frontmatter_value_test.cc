#include "commands/pages/frontmatter_value.h"

#include <gtest/gtest.h>

namespace brv::commands::pages {
namespace {

FrontmatterValue boxed_leaf_value(std::string leaf) {
  FrontmatterMapping inner;
  inner.emplace_back("k", FrontmatterValue{FrontmatterList{FrontmatterValue{std::move(leaf)}, FrontmatterValue{}}});
  return FrontmatterValue{FrontmatterList{FrontmatterValue{std::move(inner)}}};
}

// Lists and mappings are held apart from the value, yet a value copies and
// compares by what it holds, at every depth.
TEST(FrontmatterValueTest, CopiesAndComparesByContent) {
  const FrontmatterValue original = boxed_leaf_value("leaf");
  FrontmatterValue copy = original;
  EXPECT_EQ(copy, original);
  EXPECT_EQ(copy, boxed_leaf_value("leaf"));
  EXPECT_NE(original, boxed_leaf_value("other"));
  EXPECT_NE(FrontmatterValue{FrontmatterList{}}, FrontmatterValue{FrontmatterMapping{}});
  EXPECT_NE(FrontmatterValue{std::int64_t{1}}, FrontmatterValue{std::uint64_t{1}});

  copy = boxed_leaf_value("changed");
  EXPECT_EQ(original, boxed_leaf_value("leaf"));
  ASSERT_NE(original.list(), nullptr);
  EXPECT_EQ(original.mapping(), nullptr);
  ASSERT_NE((*original.list())[0].mapping(), nullptr);
  EXPECT_EQ((*original.list())[0].mapping()->front().first, "k");

  // A value moved from still reads as an empty collection.
  FrontmatterValue moved = std::move(copy);
  EXPECT_EQ(moved, boxed_leaf_value("changed"));
  ASSERT_NE(copy.list(), nullptr);  // NOLINT(bugprone-use-after-move)
  EXPECT_TRUE(copy.list()->empty());
  EXPECT_EQ(copy, FrontmatterValue{FrontmatterList{}});
}

}  // namespace
}  // namespace brv::commands::pages
