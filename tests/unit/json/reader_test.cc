/*
 * Tests of the JSON reader. Whole texts go through parse_value and are compared, in one table,
 * either by error message with line and column or by the compact dump of the value read. Other
 * tests check that UTF-8 is checked only in Bytes mode, that there is a single limit on open
 * containers for reading and for skipping (including skipping in constant stack space), how
 * numbers are written in messages, and helpers over nlohmann values.
 */
#include "json/reader.h"

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "json/read_helpers.h"
#include "json/read_value.h"

namespace brv::json {
namespace {

// A failure turns into its message with position. A success turns into the dump prefixed by "= ",
// so both outcomes share one table of expected strings and neither can be mistaken for the other.
std::string parse(std::string_view text, Input input = Input::Bytes) {
  auto r = parse_value(text, input);
  if (!r) return r.error().text();
  return "= " + r->dump();
}

TEST(JsonReader, SyntaxErrorsAndPositions) {
  struct Case {
    std::string input;
    std::string expected;
  };
  const Case cases[] = {
      {"  {\"a\" : [1, 2.5, -3, 1e2, true, false, null, \"s\"]}  \n", R"(= {"a":[1,2.5,-3,100.0,true,false,null,"s"]})"},
      {"{\"a\":1,\n\"b\":2\n,\"c\" 3}", "expected `:` at line 3 column 6"},
      {"{\"a\":1\r\n  \"b\":2}", "expected `,` or `}` at line 2 column 3"},
      {"{\"a\":", "EOF while parsing a value at line 1 column 5"},
      {"{\"a\"", "EOF while parsing an object at line 1 column 4"},
      {"{\"a", "EOF while parsing a string at line 1 column 3"},
      {"{\"a\":1,", "EOF while parsing a value at line 1 column 7"},
      {"[1,2", "EOF while parsing a list at line 1 column 4"},
      {"-", "EOF while parsing a value at line 1 column 1"},
      {"-x", "invalid number at line 1 column 2"},
      {"1.", "EOF while parsing a value at line 1 column 2"},
      {"1.e3", "invalid number at line 1 column 3"},
      {"1e", "EOF while parsing a value at line 1 column 2"},
      {"1e-400", "= 0.0"},
      {"-9223372036854775809", "= -9.223372036854776e+18"},
      {"\"\\u00\"", "invalid escape at line 1 column 6"},
      {"\"\\udc00\"", "invalid unicode code point at line 1 column 7"},
      {"\"\\ud800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 13"},
      {"[1] [2]", "trailing characters at line 1 column 5"},
      {"\"\xef\xbb\xbf\"", "= \"\xef\xbb\xbf\""},
      // A bad UTF-8 byte is reported where it stands.
      {"\"\x80\"", "invalid unicode code point at line 1 column 2"},
      {"\"\xc0\x80\"", "invalid unicode code point at line 1 column 2"},
      {"\"\xe0\x80\x80\"", "invalid unicode code point at line 1 column 3"},
      {"\"\xe2\x82(\"", "invalid unicode code point at line 1 column 4"},
      {"\"ok\xe2\x82\"", "invalid unicode code point at line 1 column 6"},
      {"\"\xf0\x9f\x98", "EOF while parsing a string at line 1 column 4"},
  };
  // The input is streamed after a failed comparison, so a failing row can be found among the
  // cases.
  for (const Case& c : cases) EXPECT_EQ(parse(c.input), c.expected) << c.input;
}

TEST(JsonReader, Utf8IsCheckedOnBytesOnly) {
  const std::string bad[] = {
      "\"\xc0\x80\"",          // overlong
      "\"\xed\xa0\x80\"",      // surrogate
      "\"\xf4\x90\x80\x80\"",  // above U+10FFFF
      "\"\x80\"",              // stray continuation
      "\"\xe2\x82\"",          // cut short
  };
  // Each malformed sequence is refused with the same message in Bytes mode and accepted unchanged
  // in Text mode.
  for (const std::string& s : bad) {
    auto r = parse_value(s, Input::Bytes);
    ASSERT_FALSE(r) << s;
    EXPECT_EQ(r.error().message(), "invalid unicode code point") << s;
    EXPECT_TRUE(parse_value(s, Input::Text)) << s;
  }
  // Well-formed 4-, 3- and 2-byte sequences must still pass the Bytes check.
  EXPECT_TRUE(parse_value("\"\xf0\x9f\x98\x80 \xe2\x82\xac \xc3\xa9\"", Input::Bytes));
}

TEST(JsonReader, DepthLimitCountsEveryOpenContainer) {
  std::string ok;
  // The 126 objects plus the innermost array make 127 open containers, which must be accepted.
  for (int i = 0; i < 126; ++i) ok += "{\"a\":";
  ok += "[]";
  for (int i = 0; i < 126; ++i) ok += "}";
  EXPECT_TRUE(parse_value(ok, Input::Bytes));

  // One more enclosing array makes 128 open containers, one past the limit.
  std::string deep = "[" + ok + "]";
  auto r = parse_value(deep, Input::Bytes);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "recursion limit exceeded");
  // The column is that of the 128th opener: 1 for the new '[', 5 bytes for each of the 126
  // "{\"a\":" prefixes, and 1 for the innermost '['.
  EXPECT_EQ(r.error().column(), 1u + 126u * 5u + 1u);
}

TEST(JsonReader, SkippingDoesNotRecurseAndKeepsTheLimit) {
  // A very long flat run of nested-but-closed containers is skipped in
  // constant stack space; depth never exceeds the limit.
  std::string many = "[";
  // Each repeat nests at most four levels inside the outer array, so the depth stays small however
  // many there are. finish then confirms that nothing trails the value, and depth returning to 0
  // shows every container was closed.
  for (int i = 0; i < 200000; ++i) many += "[[{\"k\":[1]}]],";
  many += "0]";
  Reader r(many, Input::Bytes);
  ASSERT_TRUE(r.skip_value());
  EXPECT_TRUE(r.finish());
  EXPECT_EQ(r.depth(), 0u);

  // Skipping keeps the same limit as parsing: the 128th '[' is refused before the missing closers
  // matter.
  std::string deep(5000, '[');
  Reader d(deep, Input::Bytes);
  auto s = d.skip_value();
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().text(), "recursion limit exceeded at line 1 column 128");
}

// A record's unknown member is skipped whatever its depth; it must still
// be well-formed, and the containers read afterwards keep the limit.
TEST(JsonReader, UnlimitedSkippingIgnoresDepthOnly) {
  // After begin_array the depth is 1. The unlimited skip passes the 5000-deep element and leaves
  // the depth at 1. The limited skip of the next element then reaches 1 + 127 = 128 open
  // containers and fails.
  const std::string text = "[" + std::string(5000, '[') + std::string(5000, ']') + "," + std::string(127, '[') + "]";
  Reader r(text, Input::Bytes);
  ASSERT_TRUE(r.begin_array("a sequence"));
  bool has = false;
  ASSERT_TRUE(r.next_element(has));
  ASSERT_TRUE(r.skip_value(Reader::SkipDepth::Unlimited));
  EXPECT_EQ(r.depth(), 1u);
  ASSERT_TRUE(r.next_element(has));
  auto limited = r.skip_value();
  ASSERT_FALSE(limited);
  EXPECT_EQ(limited.error().message(), "recursion limit exceeded");

  // An unlimited skip still checks structure: 300 openers, then 299 closers, then '}' at column
  // 300 + 299 + 1 = 600, where a `]` or `,` is required.
  const std::string unbalanced = std::string(300, '[') + std::string(299, ']') + "}";
  Reader broken(unbalanced, Input::Bytes);
  auto s = broken.skip_value(Reader::SkipDepth::Unlimited);
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().text(), "expected `,` or `]` at line 1 column 600");
}

TEST(JsonReader, FloatsInMessages) {
  // Message numbers never use an exponent, even for 1e16 or 1.5e-7, and a whole value keeps ".0".
  EXPECT_EQ(float_message_text(1.0), "1.0");
  EXPECT_EQ(float_message_text(2.5), "2.5");
  EXPECT_EQ(float_message_text(-0.0), "-0.0");
  EXPECT_EQ(float_message_text(1e16), "10000000000000000.0");
  EXPECT_EQ(float_message_text(1.5e-7), "0.00000015");
  EXPECT_EQ(float_message_text(0.1 + 0.2), "0.30000000000000004");
  EXPECT_EQ(found::string("a\"b\\c\n\x01"), R"(string "a\"b\\c\n\u{1}")");
}

TEST(JsonReadHelpers, RichTextAndStrings) {
  auto elements = nlohmann::json::parse(
      R"([{"plain_text":"a"},{"x":1},{"plain_text":null},3,{"plain_text":"b"},{"plain_text":[1]}])");
  // Only elements that are objects whose plain_text is a string contribute. Other element types,
  // missing keys, null and arrays are passed over, and an empty array gives "".
  EXPECT_EQ(rich_text_plain_text(elements), "ab");
  EXPECT_EQ(rich_text_plain_text(nlohmann::json::array()), "");

  auto s = string_from_value(nlohmann::json("text"));
  ASSERT_TRUE(s);
  EXPECT_EQ(*s, "text");
  auto n = string_from_value(nlohmann::json(5));
  ASSERT_FALSE(n);
  EXPECT_EQ(n.error().text(), "invalid type: integer `5`, expected a string");
  // A type error from a value that was already parsed has no line or column to report.
  EXPECT_FALSE(n.error().has_position());
}

}  // namespace
}  // namespace brv::json
