/*
 * Tests the part size and part count chosen for a multipart upload, and the order in which the
 * upload's content type is decided.
 */
#include "public_api/multipart_upload.h"

#include <gtest/gtest.h>

#include "error/cli_error.h"
#include "public_api/upload_content_type.h"

namespace brv::public_api {
namespace {

TEST(MultipartPartsTest, PartSizesFollowTheFileSize) {
  struct Case {
    std::uint64_t size;
    std::uint64_t part;
    std::uint64_t count;
  };
  // A zero-byte file still takes one part. 6000000000 bytes spread over 1000 parts gives parts of
  // exactly 6000000, and 5242881 bytes needs a second part.
  const Case cases[] = {
      {0, 5242880, 1},
      {4000000, 5242880, 1},
      {6000000000ull, 6000000, 1000},
      {5242881, 5242880, 2},
  };
  for (const Case& c : cases) {
    auto part = multipart_part_size(c.size);
    ASSERT_TRUE(part) << c.size;
    EXPECT_EQ(*part, c.part) << c.size;
    EXPECT_EQ(multipart_part_count(c.size, *part), c.count) << c.size;
  }
  // 21000000000 bytes cannot fit in 1000 parts of the allowed size, so it is refused with exit
  // code 5.
  auto refused = multipart_part_size(21000000000ull);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "This upload would require more than 1000 multipart requests.");
  EXPECT_EQ(exit_code(refused.error()), 5);
}

TEST(UploadContentTypeTest, ExplicitThenBytesThenExtensionThenText) {
  // An explicit type wins even when the bytes suggest another.
  EXPECT_EQ(resolve_upload_content_type("a/b", "x.zip", "PK\x03\x04"), "a/b");
  EXPECT_EQ(resolve_upload_content_type(std::nullopt, "skill-files.zip", std::string("PK\x03\x04\x14\0", 6)),
            "application/zip");
  // The leading bytes outrank the file extension, so PDF content in a file named .txt is
  // application/pdf.
  EXPECT_EQ(resolve_upload_content_type(std::nullopt, "x.txt", "%PDF-1.7"), "application/pdf");
  // With no extension, readable text falls back to text/plain, and bytes that are not text fall
  // back to application/octet-stream.
  EXPECT_EQ(resolve_upload_content_type(std::nullopt, "noext", "plain words"), "text/plain");
  EXPECT_EQ(resolve_upload_content_type(std::nullopt, "noext", std::string("\xff\xfe\0\1", 4)),
            "application/octet-stream");
}

}  // namespace
}  // namespace brv::public_api
