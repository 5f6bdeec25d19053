#include "json/string_unescape.h"

#include <string>

#include <gtest/gtest.h>

#include "json/reader.h"

namespace brv::json {
namespace {

// Each string decoded in place gives what the reader's copying read gives.
TEST(JsonUnescapeInPlace, MatchesTheReader) {
  const std::string cases[] = {
      R"("")",
      R"("plain text")",
      R"("line\nbreak\ttab\rreturn\b\f")",
      R"("quote \" backslash \\ slash \/")",
      R"("\u0041\u00e9\u20AC\uFFFD")",
      R"("pair \ud83d\ude00 end")",
      R"("\\n is no escape, \\\" is one")",
      "\"caf\xC3\xA9 \\u00e9\"",
      R"("\u0000 nul")",
      R"("ends in an escape\n")",
  };
  for (const std::string& json : cases) {
    SCOPED_TRACE(json);
    std::string copied;
    Reader copying(json, Input::Bytes);
    ASSERT_TRUE(copying.read_string(copied));

    std::string buffer = json;
    Reader spanning(buffer, Input::Bytes);
    std::size_t begin = 0, end = 0;
    ASSERT_TRUE(spanning.read_string_span(begin, end));
    EXPECT_EQ(begin, 1u);
    EXPECT_EQ(end, json.size() - 1);
    const std::size_t length = unescape_in_place(buffer.data() + begin, end - begin);
    EXPECT_EQ(buffer.substr(begin, length), copied);
  }
}

// Decoded a piece at a time into a small buffer, the text is the same
// whatever the piece size, with escapes (a pair needs four bytes) falling
// across the ends of pieces, and no piece overflows its buffer.
TEST(JsonUnescapeInPlace, PiecesOfAnySizeGiveTheSameText) {
  const std::string json =
      R"("ab\ncd\u00e9\ud83d\ude00e\"\\/\/\t\u20ACfghij\ud83d\ude00\ud83d\ude00k\u0041\b\f\rlong tail")";
  std::string copied;
  Reader copying(json, Input::Bytes);
  ASSERT_TRUE(copying.read_string(copied));
  const std::string raw = json.substr(1, json.size() - 2);
  for (std::size_t capacity = 4; capacity <= 12; ++capacity) {
    SCOPED_TRACE(capacity);
    std::string decoded;
    std::size_t read = 0;
    while (read < raw.size()) {
      std::string piece(capacity + 4, '#');
      const std::size_t length = unescape_some(raw.data(), raw.size(), read, piece.data(), capacity);
      ASSERT_GT(length, 0u);
      ASSERT_LE(length, capacity);
      EXPECT_EQ(piece.substr(capacity), "####");  // nothing past the buffer
      decoded.append(piece, 0, length);
    }
    EXPECT_EQ(decoded, copied);
  }
}

// Escapes one right after another (every kind, pairs and code points of
// each UTF-8 length among them) decode as the reader decodes them, however
// the raw text is cut: decoded first up to any place (as a piece of a text
// that has more to come), then on to the end, into buffers of small
// capacities, never writing past them.
TEST(JsonUnescapeInPlace, RunsOfEscapesCutAnywhereGiveTheReadersText) {
  const std::string raws[] = {
      R"(\u00e9\u00E8\u4f60\u597d\ud83d\ude00\uDBFF\uDFFF\u0041\u007f\u0080\u07FF\u0800\uFFFF)",
      R"(\"\\\/\b\f\n\r\t\"\u0000\\u0041)",
      R"(a\n\nb\u20ac\u20acc\ud800\udc00\\)",
      "caf\\u00e9 caf\xC3\xA9\\\"q\\\"\\n\xF0\x9F\x98\x80\\t",
      R"(\\\\\\\"\\)",
  };
  for (const std::string& raw : raws) {
    std::string expected;
    const std::string json = "\"" + raw + "\"";
    Reader reader(json, Input::Bytes);
    ASSERT_TRUE(reader.read_string(expected)) << raw;
    for (std::size_t cut = 0; cut <= raw.size(); ++cut) {
      for (const std::size_t capacity : {4, 5, 7, 64}) {
        SCOPED_TRACE(raw + " cut at " + std::to_string(cut) + ", capacity " + std::to_string(capacity));
        std::string decoded;
        std::size_t read = 0;
        for (const std::size_t size : {cut, raw.size()}) {
          for (;;) {
            std::string piece(capacity + 4, '#');
            const std::size_t before = read;
            const std::size_t length = unescape_some(raw.data(), size, read, piece.data(), capacity);
            ASSERT_LE(length, capacity);
            ASSERT_EQ(piece.substr(capacity), "####");
            decoded.append(piece, 0, length);
            if (read == before) break;
          }
          ASSERT_LE(size - read, 12u);  // at most a cut escape is left over
        }
        EXPECT_EQ(read, raw.size());
        EXPECT_EQ(decoded, expected);
      }
    }
  }
}

TEST(JsonUnescapeInPlace, TheSpanReadChecksLikeTheReader) {
  for (const std::string json : {"\"cut", "\"bad \\x escape\"", "\"lone \\ud800\"", "\"\xff\"", "1"}) {
    SCOPED_TRACE(json);
    std::string copied;
    Reader copying(json, Input::Bytes);
    const ReadStatus expected = copying.read_string(copied);
    ASSERT_FALSE(expected);
    Reader spanning(json, Input::Bytes);
    std::size_t begin = 0, end = 0;
    const ReadStatus got = spanning.read_string_span(begin, end);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().text(), expected.error().text());
  }
}

}  // namespace
}  // namespace brv::json

namespace brv::json {
namespace {

// The reader takes plain bytes a block at a time: an escape, a control
// character or a multi-byte character at every offset of a block (and of
// the bytes after the last whole block) is still seen, and a refused byte
// is reported where it stands.
TEST(JsonReaderStrings, SpecialBytesAtEveryOffset) {
  struct Insert {
    std::string raw;       // in the JSON text
    std::string decoded;   // in the string read
    bool valid;
  };
  const Insert inserts[] = {{"\\\"", "\"", true},          {"\\\\", "\\", true},       {"\\n", "\n", true},
                            {"\xC3\xA9", "\xC3\xA9", true}, {"\\u00e9", "\xC3\xA9", true}, {"\x01", "", false},
                            {"\x1f", "", false},            {" ", " ", true},             {"\xff", "", false},
                            {"\x7f", "\x7f", true}};
  for (const Insert& insert : inserts) {
    for (std::size_t at = 0; at <= 40; ++at) {
      for (std::size_t after : {std::size_t{0}, std::size_t{3}, std::size_t{40}}) {
        const std::string json = "\"" + std::string(at, 'a') + insert.raw + std::string(after, 'b') + "\"";
        SCOPED_TRACE(json);
        std::string out;
        Reader reader(json, Input::Bytes);
        const ReadStatus read = reader.read_string(out);
        ASSERT_EQ(static_cast<bool>(read), insert.valid);
        if (read) {
          EXPECT_EQ(out, std::string(at, 'a') + insert.decoded + std::string(after, 'b'));
        } else {
          EXPECT_EQ(read.error().line(), 1u);
          EXPECT_EQ(read.error().column(), at + 2);  // the refused byte, after the quote and the run
        }
      }
    }
  }
}

}  // namespace
}  // namespace brv::json
