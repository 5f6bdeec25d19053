/*
 * Table-driven checks of three upload naming helpers: the file name taken from an HTTPS URL, the
 * content type of an external upload, and the default name of an upload. The type tests each parse
 * a small MediaTypeTable whose lines hold a media type followed by its extensions.
 */
#include "commands/files/upload_names.h"

#include <gtest/gtest.h>

namespace brv::commands::files {
namespace {

TEST(ExternalUrlFileNameTest, TakesTheLastNonEmptySegmentOfAnHttpsUrl) {
  struct Case {
    const char* url;
    std::optional<std::string> name;
  };
  // Only the https scheme is accepted, in any letter case. The query and fragment are dropped,
  // trailing and doubled slashes are skipped, existing percent escapes are kept, and a raw space
  // becomes %20. A URL with no path segment gives no name.
  const Case cases[] = {
      {"https://h/a/b/photo.jpg", "photo.jpg"},
      {"https://h/a/dir/", "dir"},
      {"https://h/a/dir//?q=1#f", "dir"},
      {"HTTPS://h/x%20y.png?download=1", "x%20y.png"},
      {"https://h/a b.png", "a%20b.png"},
      {"https://h/", std::nullopt},
      {"https://h", std::nullopt},
      {"http://h/a/photo.jpg", std::nullopt},
      {"ftp://h/a/photo.jpg", std::nullopt},
      {"photo.jpg", std::nullopt},
      {"https://", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(external_url_file_name(c.url), c.name) << c.url;
}

TEST(ExternalUploadContentTypeTest, ExplicitThenTheExtensionElseNone) {
  const auto table = public_api::MediaTypeTable::parse("image/jpeg jpeg jpg\n");
  EXPECT_EQ(external_upload_content_type(std::string("a/b"), std::string("x.jpg"), table), "a/b");
  // A blank explicit type counts as none, so the extension decides, and it matches whatever its
  // letter case.
  EXPECT_EQ(external_upload_content_type(std::string(" "), std::string("x.JPG"), table), "image/jpeg");
  EXPECT_EQ(external_upload_content_type(std::nullopt, std::string("x.zzz"), table), std::nullopt);
  EXPECT_EQ(external_upload_content_type(std::nullopt, std::nullopt, table), std::nullopt);
}

TEST(DefaultUploadFileNameTest, AGivenNameWinsElseTheDetectedType) {
  const auto table = public_api::MediaTypeTable::parse("image/png png\ntext/plain txt\n");
  EXPECT_EQ(default_upload_file_name(std::string("a.bin"), "\x89PNG\r\n\x1a\n", table), "a.bin");
  // With no given name, the extension is the first one listed for the detected type; content that
  // matches no type gives upload.bin.
  EXPECT_EQ(default_upload_file_name(std::nullopt, "\x89PNG\r\n\x1a\n", table), "upload.png");
  EXPECT_EQ(default_upload_file_name(std::nullopt, "text", table), "upload.txt");
  EXPECT_EQ(default_upload_file_name(std::nullopt, "\xff\xfe", table), "upload.bin");
}

}  // namespace
}  // namespace brv::commands::files
