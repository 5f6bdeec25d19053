/*
 * Tests three things: the media type table parsed from lines of a type followed by its extensions,
 * guessing a content type from a file path through that table, and validating a Content-Type
 * value. media_type_error returns nullopt for a valid value and a message otherwise.
 */
#include "public_api/media_type.h"

#include <gtest/gtest.h>

namespace brv::public_api {
namespace {

TEST(MediaTypeTableTest, ReadsTheTableFormatAndKeepsTheFirstTypeOfAnExtension) {
  // Fields split on tabs or spaces, and # starts a comment anywhere on a line. A trailing \r is
  // dropped, and a type with no extensions adds nothing.
  auto table = MediaTypeTable::parse(
      "# comment png\n"
      "image/png\t\t\tpng\n"
      "application/x-first  dup # trailing comment\n"
      "application/x-second dup other\r\n"
      "application/no-extensions\n");
  EXPECT_EQ(table.lookup("png"), "image/png");
  // Lookup ignores case.
  EXPECT_EQ(table.lookup("PNG"), "image/png");
  // For a repeated extension, the type on the first line wins.
  EXPECT_EQ(table.lookup("dup"), "application/x-first");
  EXPECT_EQ(table.lookup("other"), "application/x-second");
  EXPECT_EQ(table.lookup("comment"), std::nullopt);
  EXPECT_EQ(table.lookup("trailing"), std::nullopt);
}

TEST(GuessContentTypeTest, UsesTheExtensionOfTheLastComponentOnly) {
  auto table = MediaTypeTable::parse("image/png png\napplication/gzip gz\ntext/plain txt env\n");
  struct Case {
    const char* path;
    const char* type;
  };
  // Only the text after the last dot of the last path component counts. A leading dot as in .env,
  // a trailing dot, a dot only in a directory name, .., and unknown or non-ASCII extensions all
  // fall back to application/octet-stream.
  for (Case c : {Case{"shot.png", "image/png"}, Case{"dir/archive.tar.gz", "application/gzip"},
                 Case{"SHOT.PNG", "image/png"}, Case{".env", "application/octet-stream"},
                 Case{"README", "application/octet-stream"}, Case{"name.", "application/octet-stream"},
                 Case{"dir.txt/README", "application/octet-stream"}, Case{"a/..", "application/octet-stream"},
                 Case{"x.unknown", "application/octet-stream"}, Case{"x.\xff", "application/octet-stream"}}) {
    EXPECT_EQ(guess_content_type(c.path, table), c.type) << c.path;
  }
}

TEST(GuessContentTypeTest, TheSystemTableKnowsCommonTypes) {
  // The one-argument form relies on its own table knowing png and json.
  EXPECT_EQ(guess_content_type("a/photo.png"), "image/png");
  EXPECT_EQ(guess_content_type("data.json"), "application/json");
  EXPECT_EQ(guess_content_type("notes"), "application/octet-stream");
}

TEST(MediaTypeErrorTest, AcceptsTypeSubtypeAndParameters) {
  for (const char* ok : {"text/plain", "application/vnd.api+json", "text/plain; charset=utf-8",
                         "multipart/form-data;boundary=\"a b\"", "text/plain ;a=b; c=\"d\\\"e\""}) {
    EXPECT_EQ(media_type_error(ok), std::nullopt) << ok;
  }
  // Each of these is rejected: empty text, a missing or empty half, extra tokens, a parameter with
  // no = or no name, an unclosed quote, a CR LF inside the value, and a space inside the type.
  for (const char* bad : {"", "textplain", "text/", "/plain", "text/plain extra", "text/plain; charset",
                          "text/plain; =x", "text/plain; a=\"open", "text/pl\r\nX-Injected: 1", "te xt/plain"}) {
    EXPECT_NE(media_type_error(bad), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace brv::public_api
