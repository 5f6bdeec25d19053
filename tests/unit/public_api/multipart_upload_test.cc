/*
 * Tests the bounds of multipart part sizing. Parts stay at least 5242880 bytes and grow so the
 * upload fits in 1000 parts. An upload that would need parts larger than 20971520 bytes is
 * refused.
 */
#include "public_api/multipart_upload.h"

#include <gtest/gtest.h>

namespace brv::public_api {
namespace {

TEST(MultipartPartSizeTest, GrowsWithTheUploadBetweenFiveAndTwentyMebibytes) {
  struct Case {
    std::uint64_t total;
    std::uint64_t part_size;
    std::uint64_t parts;
  };
  // The rows agree with taking the larger of 5242880 and the total divided by 1000, rounded up.
  // For example, 5242880001 / 1000 = 5242880.001, which rounds up to 5242881 and still gives 1000
  // parts.
  const Case cases[] = {
      {1, 5'242'880, 1},
      {5'242'880, 5'242'880, 1},
      {5'242'881, 5'242'880, 2},
      {5'242'880'000, 5'242'880, 1000},
      {5'242'880'001, 5'242'881, 1000},
      {20'971'520'000, 20'971'520, 1000},
  };
  for (const Case& c : cases) {
    Result<std::uint64_t> size = multipart_part_size(c.total);
    ASSERT_TRUE(size) << c.total;
    EXPECT_EQ(*size, c.part_size) << c.total;
    EXPECT_EQ(multipart_part_count(c.total, *size), c.parts) << c.total;
  }
}

TEST(MultipartPartSizeTest, RefusesAnUploadThatNeedsMoreThanAThousandParts) {
  // One byte past 1000 parts of 20971520 is refused, and UINT64_MAX is refused the same way rather
  // than accepted.
  for (std::uint64_t total : {std::uint64_t{20'971'520'001}, UINT64_MAX}) {
    Result<std::uint64_t> size = multipart_part_size(total);
    ASSERT_FALSE(size) << total;
    EXPECT_EQ(size.error().message(), "This upload would require more than 1000 multipart requests.");
    EXPECT_EQ(size.error().hint(),
              "Try a smaller file, or use the raw public API if you need a custom multipart strategy.");
    EXPECT_EQ(error::exit_code(size.error()), 5);
  }
}

}  // namespace
}  // namespace brv::public_api
