/*
 * Checks that data_source_url appends "/ds/" and the ID to the base URL as given, keeping a
 * trailing slash and leaving spaces unescaped.
 */
#include "commands/workers/data_source_link.h"

#include <gtest/gtest.h>

namespace brv::commands::workers {
namespace {

TEST(DataSourceLinkTest, JoinsWithoutTouchingSlashes) {
  EXPECT_EQ(data_source_url("https://brivel.example", "ds-1"), "https://brivel.example/ds/ds-1");
  EXPECT_EQ(data_source_url("https://brivel.example/", "a b"), "https://brivel.example//ds/a b");
}

}  // namespace
}  // namespace brv::commands::workers
