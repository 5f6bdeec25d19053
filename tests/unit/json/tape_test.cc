// A text read into a tape fails as parse_value fails on it, and is written
// back as the free-form value parse_value makes of it is written.
#include "json/tape.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "json/read_value.h"
#include "json/text_writer.h"
#include "json/value_writer.h"

namespace brv::json {
namespace {

// What parse_value makes of `text`: the compact and pretty texts of its
// value, or its error.
std::string through_value(const std::string& text, Style style) {
  auto value = parse_value(text, Input::Bytes);
  if (!value) return value.error().text();
  return style == Style::Pretty ? to_pretty_text(*value) : to_compact_text(*value);
}

std::string through_tape(std::string text, Style style) {
  Tape tape;
  if (ReadStatus read = tape.read(text, Input::Bytes); !read) return read.error().text();
  std::string out;
  TextWriter writer(out, style);
  tape.write(writer, tape.root());
  if (style == Style::Pretty) {
    std::string appended;
    tape.append_pretty(appended, tape.root(), 0);
    EXPECT_EQ(appended, out);
  }
  return out;
}

TEST(JsonTape, ReadsAndWritesAsTheFreeFormValue) {
  std::vector<std::string> texts = {
      // Values of every kind, keys out of order and given twice.
      R"( {"b":[1,-2,2.50,1e2,-0,18446744073709551615,18446744073709551616,1e-7,true,false,null],"a":{},"c":[],)"
      R"("b":"again","\u00e9":"caf\u00e9 \"q\" \\ \/ \ud83d\ude00 \u0001","e\u0301":{"z":1,"y":{"x":[{}]}}} )",
      "[]",
      "\"only a string\"",
      // Empty strings and keys, as values, members and elements.
      R"({"":"","a":[""],"b":{"":{}}})",
      "\"\"",
      "-12",
      "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[\"deep\"]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]",
      // Errors, positions counted before any escape is decoded.
      "{\"a\":\"x\\ny\",\n\"b\" 1}",
      "{\"a\":\"\\n\\n\\n\", \"b\":tru}",
      "[1,2,]",
      "{\"a\":1}x",
      "\"\\ud800\"",
      "\"\xff\"",
      "{\"\\q\":1}",
      "",
      std::string(200, '[') + std::string(200, ']'),
  };
  // Long texts: the pretty text goes out in pieces, and strings longer than
  // a piece can hold escaped go out on their own.
  std::string many = "[";
  for (int k = 0; k < 3000; ++k) many += std::string(k > 0 ? "," : "") + R"({"k":"v\u0001","n":[1.5,{"x":null}]})";
  texts.push_back(many + "]");
  for (const std::size_t length : {2729, 2730, 2731, 20000}) {
    std::string text = "{\"s\":\"";
    for (std::size_t k = 0; k < length; ++k) text += k % 7 == 0 ? "\\n" : "x";
    texts.push_back(text + "\",\"t\":[\"" + std::string(length, 'y') + "\"]}");
  }
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(through_tape(text, Style::Compact), through_value(text, Style::Compact));
    EXPECT_EQ(through_tape(text, Style::Pretty), through_value(text, Style::Pretty));
  }
}

TEST(JsonTape, LooksUpMembersAsTheFreeFormValue) {
  std::string text = R"({"id":"a","props":{"b":1,"a\u0041":2,"b":3},"list":[{"k":"x"},7,{"k":"y","k":"z"}],"id":"b"})";
  Tape tape;
  ASSERT_TRUE(tape.read(text, Input::Bytes));
  const Tape::Index root = tape.root();
  EXPECT_EQ(tape.string(tape.find(root, "id")), "b");
  EXPECT_EQ(tape.find(root, "missing"), Tape::npos);
  EXPECT_EQ(tape.find(tape.find(root, "id"), "x"), Tape::npos);  // not an object
  EXPECT_EQ(tape.find(Tape::npos, "x"), Tape::npos);

  const Tape::Index props = tape.find(root, "props");
  std::vector<Tape::Index> keys;
  tape.members(props, keys);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(tape.string(keys[0]), "aA");
  EXPECT_EQ(tape.string(keys[1]), "b");
  EXPECT_EQ(tape.number(keys[1] + 1).u, 3u);

  const Tape::Index list = tape.find(root, "list");
  ASSERT_TRUE(tape.is(list, Tape::Kind::Array));
  EXPECT_EQ(tape.element_count(list), 3u);
  std::vector<std::string> found;
  for (Tape::Index e = list + 1; e < tape.end(list); e = tape.end(e)) {
    const Tape::Index k = tape.find(e, "k");
    found.push_back(k == Tape::npos ? "-" : std::string(tape.string(k)));
  }
  EXPECT_EQ(found, (std::vector<std::string>{"x", "-", "z"}));
}

}  // namespace
}  // namespace brv::json
