/*
 * Passes only when stat finds a file at the BRV_BINARY path.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

TEST(SmokeTest, BinaryIsBuilt) {
  struct stat st {};
  ASSERT_EQ(::stat(BRV_BINARY, &st), 0);
}
