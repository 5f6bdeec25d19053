#include "commands/ravo/rows_import/key_hashes.h"

#include <string>

#include <gtest/gtest.h>

namespace brv::commands::ravo::rows_import {
namespace {

// With no guess of the count, a guess on the low side, a right one and one
// far too high, the slots grow along different paths.
TEST(SeenKeyHashes, FindsEveryRepeatAcrossGrowthAndChunks) {
  constexpr int kKeys = 150'000;  // several chunks, many growths of the slots
  for (const std::size_t expected : {0, 40'000, kKeys, 1'000'000}) {
    SeenKeyHashes seen;
    seen.expect(expected);
    for (int i = 0; i < kKeys; ++i) {
      ASSERT_TRUE(seen.insert(hash_key_text(R"([["id","number:)" + std::to_string(i) + R"("]])"))) << i;
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kKeys));
    for (int i = 0; i < kKeys; i += 997) {
      EXPECT_FALSE(seen.insert(hash_key_text(R"([["id","number:)" + std::to_string(i) + R"("]])"))) << i;
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kKeys));
  }
}

TEST(SeenKeyHashes, HashesTellNearKeysApart) {
  EXPECT_EQ(hash_key_text("a"), hash_key_text("a"));
  EXPECT_FALSE(hash_key_text("a") == hash_key_text("b"));
  EXPECT_FALSE(hash_key_text("") == hash_key_text(std::string(1, '\0')));
  // Equal low halves alone do not make two hashes one.
  SeenKeyHashes seen;
  EXPECT_TRUE(seen.insert(KeyHash{1, 42}));
  EXPECT_TRUE(seen.insert(KeyHash{2, 42}));
  EXPECT_FALSE(seen.insert(KeyHash{1, 42}));
}

}  // namespace
}  // namespace brv::commands::ravo::rows_import
