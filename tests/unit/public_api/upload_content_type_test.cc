/*
 * Checks how an upload's content type is chosen and how a file name is made from a type, both
 * against a small media type table parsed from text. Resolution takes the first rule that applies:
 * a non-blank explicit type exactly as given, then a signature in the leading bytes, then the
 * extension of the file name's last component looked up in the table. After that comes text/plain
 * for bytes that are valid UTF-8, and application/octet-stream otherwise.
 */
#include "public_api/upload_content_type.h"

#include <gtest/gtest.h>

#include <string>

namespace brv::public_api {
namespace {

using namespace std::string_literals;

// Each line is a type followed by its extensions; the table is built once and shared by both
// tests. Some types the resolver returns, such as image/webp, audio/wav and text/html, are not
// listed, so those come from the signature rule alone.
const MediaTypeTable& upload_table() {
  static const MediaTypeTable table = MediaTypeTable::parse(
      "application/octet-stream bin deploy\n"
      "text/plain txt text\n"
      "image/png png\n"
      "image/jpeg jpeg jpg\n"
      "application/pdf pdf\n"
      "text/csv csv\n");
  return table;
}

TEST(ResolveUploadContentTypeTest, TakesTheFirstRuleThatApplies) {
  struct Case {
    const char* what;
    std::optional<std::string> explicit_type;
    std::optional<std::string> file_name;
    std::string leading;
    const char* type;
  };
  const Case cases[] = {
      {"explicit, untrimmed", " image/x-a ", "a.png", "\x89PNG\r\n\x1a\n"s, " image/x-a "},
      {"blank explicit is absent", " \t\u00a0", "a.csv", "a,b", "text/csv"},
      {"signature before extension", std::nullopt, "report.bin", "%PDF-1.4\n", "application/pdf"},
      {"png signature", std::nullopt, std::nullopt, "\x89PNG\r\n\x1a\n\0\0"s, "image/png"},
      {"jpeg signature", std::nullopt, std::nullopt, "\xff\xd8\xff\xe0"s, "image/jpeg"},
      {"riff webp", std::nullopt, std::nullopt, "RIFF\x10\0\0\0WEBPVP8 "s, "image/webp"},
      {"riff wave", std::nullopt, std::nullopt, "RIFF\x10\0\0\0WAVEfmt "s, "audio/wav"},
      {"iso media", std::nullopt, std::nullopt, "\0\0\0\x18" "ftypisom"s, "video/mp4"},
      {"tar header at 257", std::nullopt, std::nullopt, std::string(257, '\0') + "ustar\0", "application/x-tar"},
      {"html after white space", std::nullopt, std::nullopt, "\n  <!DOCTYPE HTML><html>", "text/html"},
      {"extension of the last component", std::nullopt, "dir.png/table.CSV", "a,b", "text/csv"},
      {"unknown extension, utf-8 text", std::nullopt, "x.unknownext", "héllo", "text/plain"},
      {"no name, not utf-8", std::nullopt, std::nullopt, "\xff\xfe\x01"s, "application/octet-stream"},
      {"short bytes match nothing", std::nullopt, std::nullopt, "\x89P"s, "application/octet-stream"},
  };
  // An explicit type keeps its surrounding spaces, but one made only of white space, including a
  // no-break space, counts as absent. report.bin with PDF leading bytes gives application/pdf
  // because signatures win over extensions. dir.png/table.CSV gives text/csv, since only the last
  // component's extension counts and case is ignored.
  for (const Case& c : cases) {
    EXPECT_EQ(resolve_upload_content_type(c.explicit_type, c.file_name, c.leading, upload_table()), c.type)
        << c.what;
  }
}

// The type lookup ignores case and the first listed extension wins, so image/jpeg gives
// upload.jpeg rather than upload.jpg; a type the table lacks comes out as upload.bin.
TEST(UploadFileNameForTypeTest, UsesTheFirstExtensionTheTableListsForTheType) {
  EXPECT_EQ(upload_file_name_for_type("image/jpeg", upload_table()), "upload.jpeg");
  EXPECT_EQ(upload_file_name_for_type("IMAGE/PNG", upload_table()), "upload.png");
  EXPECT_EQ(upload_file_name_for_type("text/plain", upload_table()), "upload.txt");
  EXPECT_EQ(upload_file_name_for_type("application/x-unknown", upload_table()), "upload.bin");
}

}  // namespace
}  // namespace brv::public_api
