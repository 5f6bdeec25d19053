// A run log left in its spooled body is decoded piece by piece into exactly
// the text the reader decodes, whatever escape the end of a piece cuts, from
// memory and from a file alike.

#include "api/run_log_text.h"

#include <string>

#include <gtest/gtest.h>

#include "json/reader.h"
#include "support/temp_dir.h"

namespace brv::api {
namespace {

// A log whose raw text puts an escape across every 64 KiB piece end (each
// kind, cut after each of its bytes in turn), with plain, multi-byte and
// escaped text between.
std::string straddling_raw_text() {
  constexpr std::size_t kPiece = 64 * 1024;
  const std::string escapes[] = {"\\n", "\\\"", "\\u00e9", "\\u20AC", "\\ud83d\\ude00"};
  std::string raw;
  for (std::size_t k = 1; k <= 40; ++k) {
    const std::string& escape = escapes[k % 5];
    const std::size_t before = 1 + (k / 5) % (escape.size() - 1);  // bytes of it before the piece end
    while (raw.size() < k * kPiece - before) raw += (raw.size() % 97 == 0) ? "caf\xC3\xA9\\t" : "x";
    raw.resize(k * kPiece - before);
    // The filler may itself end inside an escape or a character: end it on plain text.
    while (!raw.empty() && (static_cast<unsigned char>(raw.back()) >= 0x80 || raw.back() == '\\' ||
                            raw.back() == 't')) {
      raw.pop_back();
    }
    while (raw.size() < k * kPiece - before) raw += 'y';
    raw += escape;
  }
  return raw + "end";
}

std::string decoded_by_reader(const std::string& body) {
  json::Reader reader(body, json::Input::Bytes);
  std::string decoded;
  EXPECT_TRUE(reader.read_string(decoded));
  return decoded;
}

std::string written(const RunLogText& log, std::size_t& pieces) {
  std::string out;
  pieces = 0;
  const Status status = log.for_each_piece([&](std::string_view piece) -> Status {
    EXPECT_LE(piece.size(), 64u * 1024);
    ++pieces;
    out.append(piece);
    return {};
  });
  EXPECT_TRUE(status);
  return out;
}

TEST(RunLogText, DecodesEscapesCutAtEveryPieceEnd) {
  const std::string raw = straddling_raw_text();
  const std::string body = "{\"logs\":\"" + raw + "\"}";
  const std::string expected = decoded_by_reader("\"" + raw + "\"");
  testing::TempDir dir;
  for (std::size_t memory_limit : {std::size_t{0}, body.size() + 1}) {
    SCOPED_TRACE(memory_limit);
    platform::ByteSpool spool(dir.path(), memory_limit);
    // Appended in uneven pieces, as a body arrives.
    for (std::size_t at = 0; at < body.size(); at += 7919) ASSERT_TRUE(spool.append(body.substr(at, 7919)));
    ASSERT_EQ(spool.size(), body.size());
    const RunLogText log(std::move(spool), records::TextSpan{9, raw.size()});
    std::size_t pieces = 0;
    const std::string out = written(log, pieces);
    EXPECT_TRUE(out == expected) << out.size() << " bytes decoded, " << expected.size() << " expected";
    EXPECT_GE(pieces, 40u);
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));  // the spool's file has no name
}

TEST(RunLogText, StopsAtTheFirstFailedWrite) {
  testing::TempDir dir;
  platform::ByteSpool spool(dir.path(), 0);
  const std::string raw(200 * 1024, 'a');
  ASSERT_TRUE(spool.append(raw));
  const RunLogText log(std::move(spool), records::TextSpan{0, raw.size()});
  std::size_t calls = 0;
  const Status status = log.for_each_piece([&](std::string_view) -> Status {
    ++calls;
    return CliError::io("Failed to write", nullptr);
  });
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().message(), "Failed to write");
  EXPECT_EQ(calls, 1u);
}

TEST(RunLogText, SpoolInAMissingDirectoryFailsOnlyBeyondMemory) {
  testing::TempDir dir;
  platform::ByteSpool spool(dir / "missing", 11);
  EXPECT_TRUE(spool.append("0123456789"));
  const Status failed = spool.append("x");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "Failed to create a temporary file");
}

}  // namespace
}  // namespace brv::api
