/*
 * Tests of text output. format_double is checked for when it switches to exponents and for
 * non-finite values, which become null. write_json_string is checked for what it escapes,
 * including every byte at every position of the word-at-a-time scan, with the byte-counting writer
 * agreeing on length. Further tests cover C1 escaping for terminals, pretty and compact text of
 * nlohmann values with keys sorted by byte, the compact key-value and string-set forms, the
 * TextWriter token calls in both styles, and writing to a FILE* where a failed write comes back as
 * an Io error.
 */
#include "json/text_writer.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "json/value_writer.h"
#include "support/temp_dir.h"

namespace brv::json::text_writer_test {
namespace {

using nlohmann::json;

struct FloatCase {
  double value;
  const char* text;
};

// Fixed notation is used up to 9999999999999998, and exponents from 1e16 up. For small values
// 0.00001 stays fixed while 0.000001 becomes 1e-6. Exponents have no leading zeros, and positive
// ones carry '+'. The digits are the shortest that read back to the same double.
TEST(FormatDouble, FollowsTheFloatTable) {
  const double inf = std::numeric_limits<double>::infinity();
  const FloatCase cases[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1.0, "1.0"},
      {3.0, "3.0"},
      {-3.0, "-3.0"},
      {0.5, "0.5"},
      {0.1, "0.1"},
      {100.0, "100.0"},
      {123456789.0, "123456789.0"},
      {123.456, "123.456"},
      {1e15, "1000000000000000.0"},
      {9999999999999998.0, "9999999999999998.0"},
      {1e16, "1e+16"},
      {1.5e16, "1.5e+16"},
      {1e21, "1e+21"},
      {0.00001, "0.00001"},
      {0.000012345, "0.000012345"},
      {0.000001, "1e-6"},
      {1.5e-7, "1.5e-7"},
      {-2.5e-300, "-2.5e-300"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {5e-324, "5e-324"},
      {0.30000000000000004, "0.30000000000000004"},
      {std::nan(""), "null"},
      {inf, "null"},
      {-inf, "null"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_double(c.value), c.text) << c.text;
  }
}

// Only the quote, the backslash and bytes below 0x20 are escaped. 0x7F, '/', multi-byte UTF-8 and
// invalid UTF-8 bytes pass through raw.
TEST(WriteJsonString, EscapesOnlyQuotesBackslashesAndControlBytes) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"", R"("")"},
      {"plain", R"("plain")"},
      // 0x1F, raw 0x7F, é (two bytes), a slash, a tab.
      {"\x1f\x7f\xc3\xa9/\t", "\"\\u001f\x7f\xc3\xa9/\\t\""},
      {std::string("\0\x1b", 2), R"("\u0000\u001b")"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {"\x01\x0b\x0e\x1a", R"("\u0001\u000b\u000e\u001a")"},
      {"say \"hi\" \\ bye", R"("say \"hi\" \\ bye")"},
      {"\xff\xfe not utf-8", "\"\xff\xfe not utf-8\""},
      {"\xe2\x82\xac\xf0\x9f\x98\x80", "\"\xe2\x82\xac\xf0\x9f\x98\x80\""},
  };
  for (const auto& c : cases) {
    std::string out;
    write_json_string(out, c.in);
    EXPECT_EQ(out, c.out);
  }
}

// The word-at-a-time scan must find an escaped byte wherever it sits in a
// run of plain bytes, next to bytes with the high bit set and just above the
// escaped ranges; the counting writer must agree with the text.
TEST(WriteJsonString, EveryByteAtEveryPositionOfALongRun) {
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    std::string expected_escape(1, c);
    // Expected output is built by hand here, independent of the writer, so the writer is checked
    // against the rules rather than against itself.
    if (c == '"' || c == '\\') expected_escape = std::string("\\") + c;
    if (c == '\b') expected_escape = "\\b";
    if (c == '\t') expected_escape = "\\t";
    if (c == '\n') expected_escape = "\\n";
    if (c == '\f') expected_escape = "\\f";
    if (c == '\r') expected_escape = "\\r";
    if (byte < 0x20 && expected_escape.size() == 1) {
      const char hex[] = "0123456789abcdef";
      expected_escape = std::string("\\u00") + hex[byte >> 4] + hex[byte & 0xF];
    }
    // Lengths around the eight bytes looked at at once, the byte in every
    // place: whole words, a short tail, a text shorter than a word.
    for (const std::size_t size : {1, 7, 8, 9, 15, 16, 19})
    for (std::size_t at = 0; at < size; ++at) {
      // These 19 bytes are cut to each tested size. The byte under test then replaces one of them,
      // so its neighbours include high-bit bytes and values close to the escaped ones.
      std::string in = "ab\x80\xff !\x21\x5d\x7fxyz0123456";  // plain bytes around the escaped ranges
      in.resize(size);
      in[at] = c;
      std::string expected = "\"";
      for (std::size_t i = 0; i < in.size(); ++i) expected += i == at ? expected_escape : std::string(1, in[i]);
      expected += "\"";
      std::string out;
      write_json_string(out, in);
      ASSERT_EQ(out, expected) << "byte " << byte << " at " << at << " of " << size;
      std::size_t length = 0;
      // A TextWriter given a size_t counts the bytes it would write. The count must equal the
      // length of the real text, or space reserved from it would be wrong.
      TextWriter counter(length, Style::Compact);
      counter.string(in);
      ASSERT_EQ(length, expected.size()) << "byte " << byte << " at " << at << " of " << size;
    }
  }
}

struct ValueCase {
  const char* name;
  json value;
  const char* pretty;
  const char* compact;
};

// For a terminal, the C1 controls inside strings become escapes; the
// document means the same.
TEST(EscapeC1Controls, WritesC1AsEscapesAndKeepsTheRest) {
  const std::pair<std::string, std::string> cases[] = {
      {"{\"a\": \"x\xC2\x9B" "31my\"}", "{\"a\": \"x\\u009b31my\"}"},
      {"\"\xC2\x80\xC2\x9F\xC2\xA0\"", "\"\\u0080\\u009f\xC2\xA0\""},  // NBSP stays
      {"\"caf\xC3\xA9 \xE2\x80\x85\"", "\"caf\xC3\xA9 \xE2\x80\x85\""},
      {"\"end \xC2\"", "\"end \xC2\""},
      {"[1, 2]", "[1, 2]"},
  };
  for (const auto& [in, expected] : cases) {
    std::string document = in;
    escape_c1_controls(document);
    EXPECT_EQ(document, expected) << in;
  }
  // After escaping, the text must still parse to the same value, so only the spelling changes.
  std::string text = to_pretty_text(json("k\xC2\x85v"));
  escape_c1_controls(text);
  EXPECT_EQ(json::parse(text), json("k\xC2\x85v"));
}

TEST(ValueText, PrettyAndCompactForms) {
  json nested = json::array({json::array({1, 2}), json::array(), json::object()});
  json keys = json::object();
  keys["b"] = 1;
  keys["a"] = 2;
  keys["B"] = 3;
  json quoted_key = json::object();
  quoted_key["a\"b"] = "x";
  json deep = json::object();
  deep["list"] = json::array({json::object({{"x", json::array()}}), nullptr});
  deep["empty"] = json::object();
  // Keys are ordered by byte, so "B" comes before "a". Pretty output indents by two spaces, while
  // empty containers stay "[]" and "{}" on one line. Integers are written without ".0", floats
  // with it, and NaN as null.
  const ValueCase cases[] = {
      {"empty array", json::array(), "[]", "[]"},
      {"empty object", json::object(), "{}", "{}"},
      {"nested", nested, "[\n  [\n    1,\n    2\n  ],\n  [],\n  {}\n]", "[[1,2],[],{}]"},
      {"array of empty object", json::array({json::object()}), "[\n  {}\n]", "[{}]"},
      {"keys sorted by byte", keys, "{\n  \"B\": 3,\n  \"a\": 2,\n  \"b\": 1\n}", R"({"B":3,"a":2,"b":1})"},
      {"quoted key", quoted_key, "{\n  \"a\\\"b\": \"x\"\n}", R"({"a\"b":"x"})"},
      {"deep", deep,
       "{\n  \"empty\": {},\n  \"list\": [\n    {\n      \"x\": []\n    },\n    null\n  ]\n}",
       R"({"empty":{},"list":[{"x":[]},null]})"},
      {"u64 max", json(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615",
       "18446744073709551615"},
      {"i64 min", json(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808",
       "-9223372036854775808"},
      {"integer is not a float", json(2), "2", "2"},
      {"float", json(2.0), "2.0", "2.0"},
      {"nan", json(std::nan("")), "null", "null"},
      {"literals", json::array({true, false, nullptr}), "[\n  true,\n  false,\n  null\n]",
       "[true,false,null]"},
      {"string", json("a/b"), R"("a/b")", R"("a/b")"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_pretty_text(c.value), c.pretty) << c.name;
    EXPECT_EQ(to_compact_text(c.value), c.compact) << c.name;
  }
}

TEST(ValueText, ParsedObjectKeepsLastDuplicateAndSortsKeys) {
  // nlohmann keeps the last duplicate ("b":2), and the writer sorts keys at every level.
  json v = json::parse(R"({"z":1,"b":1,"a":{"y":[],"x":{}},"b":2})");
  EXPECT_EQ(to_compact_text(v), R"({"a":{"x":{},"y":[]},"b":2,"z":1})");
}

TEST(KeyValuesCompact, RowKeysCompareByText) {
  using Pairs = std::vector<std::pair<std::string, json>>;
  EXPECT_EQ(key_values_compact({}), "[]");
  // Pairs are written as [key, value] arrays in the order given, not sorted.
  EXPECT_EQ(key_values_compact(Pairs{{"id", 1}, {"name", "x"}}), R"([["id",1],["name","x"]])");
  EXPECT_EQ(key_values_compact(Pairs{{"n", 2}}), key_values_compact(Pairs{{"n", 2}}));
  // 2 and 2.0 give different texts, so rows keyed by this text tell an integer from a float.
  EXPECT_NE(key_values_compact(Pairs{{"n", 2}}), key_values_compact(Pairs{{"n", 2.0}}));
  EXPECT_EQ(key_values_compact(Pairs{{"n", 2.0}}), R"([["n",2.0]])");
  json obj = json::object();
  obj["b"] = 1;
  obj["a"] = 2;
  // Keys of an object value are still sorted by byte inside the pair.
  EXPECT_EQ(key_values_compact(Pairs{{"o", obj}}), R"([["o",{"a":2,"b":1}]])");
}

TEST(StringSetCompact, AscendingByteOrder) {
  EXPECT_EQ(string_set_compact({}), "[]");
  // Duplicates collapse to one entry, and entries are sorted by byte.
  EXPECT_EQ(string_set_compact({"b", "a", "B", "a"}), R"(["B","a","b"])");
}

TEST(TextWriter, TokensAtDepthInBothForms) {
  std::string pretty;
  std::string compact;
  for (auto [style, out] : {std::pair{Style::Pretty, &pretty}, std::pair{Style::Compact, &compact}}) {
    TextWriter w(*out, style);
    w.begin_object();
    w.key("a");
    w.begin_array();
    w.signed_int(-5);
    w.unsigned_int(0);
    w.floating(1e16);
    w.end_array();
    w.key("b");
    w.begin_object();
    w.end_object();
    w.end_object();
    // Balanced begin and end calls bring the depth back to 0. floating(1e16) gives "1e+16", as
    // format_double does.
    EXPECT_EQ(w.depth(), 0u);
  }
  EXPECT_EQ(pretty, "{\n  \"a\": [\n    -5,\n    0,\n    1e+16\n  ],\n  \"b\": {}\n}");
  EXPECT_EQ(compact, R"({"a":[-5,0,1e+16],"b":{}})");
}

TEST(TextWriter, StreamGetsTheSameBytes) {
  testing::TempDir dir;
  json v = json::parse(R"({"k":[1,{"é":"\u001f"}],"e":[]})");
  std::FILE* f = std::fopen((dir / "out.json").c_str(), "w");
  ASSERT_NE(f, nullptr);
  // Writing to a stream must give the same bytes as building the text in memory.
  EXPECT_TRUE(write_pretty_to(f, v).ok());
  std::fclose(f);
  EXPECT_EQ(testing::read_file(dir / "out.json"), to_pretty_text(v));
}

TEST(TextWriter, FailedStreamWriteIsReturned) {
  std::FILE* f = std::fopen("/dev/full", "w");
  if (f == nullptr) GTEST_SKIP() << "no /dev/full";
  // With line buffering, each newline of the pretty text is flushed during write_pretty_to. The
  // full device's error therefore comes back from that call rather than only at fclose.
  std::setvbuf(f, nullptr, _IOLBF, 0);
  auto status = write_pretty_to(f, json::array({1, 2, 3}));
  std::fclose(f);
  ASSERT_FALSE(status.ok());
  // The failure is reported as an Io error whose message carries the system's text for a full
  // device.
  EXPECT_EQ(status.error().kind(), CliError::Kind::Io);
  EXPECT_NE(status.error().message().find("No space left on device"), std::string::npos);
}

}  // namespace
}  // namespace brv::json::text_writer_test
