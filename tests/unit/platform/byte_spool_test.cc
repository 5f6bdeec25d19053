#include "platform/byte_spool.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace brv::platform {
namespace {

// Uneven appends over a small limit: the file only ever takes whole
// multiples of the limit (the rest stays held, less than the limit), and
// every byte reads back in order from anywhere, across the line between
// the file and memory.
TEST(ByteSpoolTest, FileTakesWholeMultiplesOfTheLimitAndEverythingReadsBack) {
  brv::testing::TempDir dir;
  constexpr std::size_t kLimit = 4096;
  ByteSpool spool(dir.path(), kLimit);
  std::string expected;
  for (std::size_t piece : {100u, 4000u, 5000u, 1u, 13000u, 4096u, 777u, 9000u}) {
    std::string bytes(piece, '\0');
    for (char& c : bytes) c = static_cast<char>('a' + expected.size() % 23 + (&c - bytes.data()) % 3);
    ASSERT_TRUE(spool.append(bytes));
    expected += bytes;
    ASSERT_EQ(spool.size(), expected.size());
    EXPECT_EQ(spool.file_size() % kLimit, 0u);
    EXPECT_LT(spool.held().size(), kLimit);
    EXPECT_EQ(spool.file_size() + spool.held().size(), expected.size());
  }
  ASSERT_GE(spool.file_descriptor(), 0);
  EXPECT_EQ(static_cast<std::uint64_t>(::lseek(spool.file_descriptor(), 0, SEEK_END)), spool.file_size());
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));  // the file has no name

  std::string whole(expected.size(), '\0');
  ASSERT_TRUE(spool.read(0, whole.size(), whole.data()));
  EXPECT_TRUE(whole == expected);
  // A stretch that starts in the file and ends in memory.
  const std::uint64_t from = spool.file_size() - 10;
  std::string across(spool.held().size() + 10, '\0');
  ASSERT_TRUE(spool.read(from, across.size(), across.data()));
  EXPECT_EQ(across, expected.substr(static_cast<std::size_t>(from)));
}

}  // namespace
}  // namespace brv::platform
