// The quick outline of a query response agrees with the strict reading of
// the same text, or is not sure.
#include "json/response_outline.h"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "json/tape.h"

namespace brv::json::response_outline_test {
namespace {

// Reads the same text with the tape and fills the outline by strict rules. The results count is
// set only when "results" is an array, has_more is true only for the literal true, and the cursor
// is set only when it is a string. find gives the last of duplicate keys.
ResponseOutline strictly_read(std::string text) {
  json::Tape tape;
  EXPECT_TRUE(tape.read(text, json::Input::Bytes));
  ResponseOutline outline;
  const json::Tape::Index results = tape.find(tape.root(), "results");
  if (tape.is(results, json::Tape::Kind::Array)) outline.results = tape.element_count(results);
  outline.has_more = tape.is(tape.find(tape.root(), "has_more"), json::Tape::Kind::True);
  const json::Tape::Index next = tape.find(tape.root(), "next_cursor");
  if (tape.is(next, json::Tape::Kind::String)) outline.next_cursor = std::string(tape.string(next));
  return outline;
}

// The outline by the widest scan, then by each scan the processor runs.
std::vector<std::optional<ResponseOutline>> outlines_of(const std::string& text) {
  // The first entry comes from the default call. Each scanner the processor can run adds one more,
  // so the list holds one to four outlines, all of which must agree.
  std::vector<std::optional<ResponseOutline>> outlines{outline_response(text)};
  for (const OutlineScanner scanner : {OutlineScanner::Base, OutlineScanner::Avx2, OutlineScanner::Avx512}) {
    if (outline_scanner_runs(scanner)) outlines.push_back(outline_response(text, scanner));
  }
  return outlines;
}

// The Base scanner must always run, so every comparison covers at least the default call and the
// Base scan.
TEST(ResponseOutline, TheBaseScanAlwaysRuns) { EXPECT_TRUE(outline_scanner_runs(OutlineScanner::Base)); }

TEST(ResponseOutline, AgreesWithTheStrictReading) {
  // The texts cover brackets, braces, commas and escaped quotes inside strings, spaces around
  // every token, elements of every kind, duplicate keys whose last value has the wrong type, an
  // escaped cursor, and an empty object.
  const std::vector<std::string> texts = {
      R"({"object":"list","results":[{"id":"a","p":{"x":[1,2,{"y":"]}\"[{,"}]}},{"id":"b"}],"has_more":true,"next_cursor":"c2"})",
      R"( { "results" : [ ] , "has_more" : false , "next_cursor" : null } )",
      R"({"results":[1, "two", [3, 4], {"five": 5}, null, true, -6.5e3],"has_more":true})",
      R"({"results":[{}],"results":"not an array","has_more":"true","next_cursor":7})",
      R"({"next_cursor":"first","has_more":true,"has_more":false,"next_cursor":"c\u00e9\\\"\/"})",
      R"({"results":[[],[[]],{}],"next_cursor":"x","next_cursor":null})",
      R"({"results":[{"k":"a long string with no special bytes at all, longer than a word"}],"z":{"a":[1,{"b":"}"}]}})",
      "{}",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const ResponseOutline strict = strictly_read(text);
    // Every scanner must be sure of these well-formed texts and must match the strict reading
    // field by field.
    for (const std::optional<ResponseOutline>& outline : outlines_of(text)) {
      ASSERT_TRUE(outline.has_value());
      EXPECT_EQ(outline->results, strict.results);
      EXPECT_EQ(outline->has_more, strict.has_more);
      EXPECT_EQ(outline->next_cursor, strict.next_cursor);
    }
  }
}

// Deeply nested elements, with their commas and the brackets that close
// several levels at once at every place of the blocks.
TEST(ResponseOutline, NestingAtEveryOffset) {
  const std::vector<std::string> elements = {
      R"({"a":[[1,2],[3,{"b":[4,5]}]],"c":{"d":{"e":[6,7,8]}}})",
      R"([[[[1,2]],[3]],[[4],[5,[6,[7,[8]]]]]])",
      R"({"a":{"b":{"c":{"d":{"e":{"f":[1,2,3,4,5,6,7,8,9]}}}}}})",
      R"([{},[],{"x":[]},[{}],1,"s,]}"])",
  };
  // The 0 to 69 padding bytes inside a key shift the results array across every offset of the
  // scanners' blocks.
  for (std::size_t pad = 0; pad < 70; ++pad) {
    for (const std::string& element : elements) {
      for (std::size_t count = 1; count <= 3; ++count) {
        // Each text is an object holding a padded key, then count copies of the element, then
        // has_more and next_cursor, so the results count must equal count.
        std::string text = R"({"object":"list",")" + std::string(pad, 'p') + R"(":1,"results":[)";
        for (std::size_t k = 0; k < count; ++k) text += (k > 0 ? "," : "") + element;
        text += R"(],"has_more":true,"next_cursor":"n"})";
        SCOPED_TRACE(text);
        for (const std::optional<ResponseOutline>& outline : outlines_of(text)) {
          ASSERT_TRUE(outline.has_value());
          EXPECT_EQ(*outline, strictly_read(text));
          EXPECT_EQ(outline->results, count);
        }
      }
    }
  }
}

// Escapes and brackets inside strings fall at every place of the blocks
// the look goes through.
TEST(ResponseOutline, EscapesAtEveryOffset) {
  for (std::size_t pad = 0; pad < 140; ++pad) {
    for (const std::string tricky : {R"(\\)", R"(\")", R"(\\\")", R"(],{\"[)", R"(\u005d)", R"(]],{{,[)"}) {
      // Results always holds two elements: an object whose string ends in the tricky piece, and a
      // string holding pad % 7 commas. The cursor also ends in the tricky piece, so it must be
      // decoded as the strict reader decodes it.
      const std::string text = R"({"results":[{"a":")" + std::string(pad, 'x') + tricky + R"(","b":[1,[2,3]]},)" +
                               R"("s)" + std::string(pad % 7, ',') + R"("],"has_more":true,"next_cursor":"n)" + tricky + R"("})";
      SCOPED_TRACE(text);
      const ResponseOutline strict = strictly_read(text);
      for (const std::optional<ResponseOutline>& outline : outlines_of(text)) {
        ASSERT_TRUE(outline.has_value());
        EXPECT_EQ(outline->results, 2u);
        EXPECT_EQ(outline->results, strict.results);
        EXPECT_EQ(outline->has_more, strict.has_more);
        EXPECT_EQ(outline->next_cursor, strict.next_cursor);
      }
    }
  }
}

// A random JSON value: strings full of backslash runs, quotes and
// brackets, nested arrays and objects, so that every byte the look keys on
// falls at every place of its blocks and escapes run across them.
void append_random_value(std::string& out, std::mt19937& random, int depth) {
  // Returns a value in [0, n) by taking the generator's output modulo n.
  const auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  // At depth 6 and below only kinds 0 to 2 (atoms and strings) can be picked, which ends the
  // recursion. Above that, arrays and objects each get a share of the choices.
  const int kind = depth >= 6 ? pick(3) : pick(6);
  if (kind == 0) {
    static const char* const kAtoms[] = {"1", "-2.5e3", "true", "false", "null", "0"};
    out += kAtoms[pick(6)];
  } else if (kind <= 2) {
    // Pieces that end in a backslash followed by an escaped quote, or in an escaped backslash, sit
    // next to raw brackets and commas. A string's quoting can then only be judged by counting
    // backslashes.
    static const char* const kPieces[] = {"\\\\", "\\\"", "\\\\\\\"", "]", "[", "{", "}", ",", "x", "\\u005d", "\\n", "caf\xC3\xA9", " "};
    out += '"';
    // From 0 to 11 pieces, so empty strings occur too.
    for (int n = pick(12); n > 0; --n) out += kPieces[pick(13)];
    out += '"';
  } else if (kind <= 4) {
    out += '[';
    for (int n = pick(5), k = 0; k < n; ++k) {
      if (k > 0) out += ',';
      append_random_value(out, random, depth + 1);
    }
    out += ']';
  } else {
    out += '{';
    for (int n = pick(5), k = 0; k < n; ++k) {
      if (k > 0) out += ',';
      // Keys are drawn from four names, so duplicate keys in one object are common.
      out += "\"k" + std::to_string(pick(4)) + "\":";
      append_random_value(out, random, depth + 1);
    }
    out += '}';
  }
}

TEST(ResponseOutline, AgreesWithTheStrictReadingOfRandomResponses) {
  // The fixed seed makes the same 3000 texts each run, so a failure reproduces.
  std::mt19937 random(72);
  for (int round = 0; round < 3000; ++round) {
    std::string text = "{\"results\":[";
    // From 0 to 11 top-level elements. The outline's count must match this directly, and must
    // match the strict reading too.
    const std::size_t count = random() % 12;
    for (std::size_t k = 0; k < count; ++k) {
      if (k > 0) text += ',';
      append_random_value(text, random, 1);
    }
    text += "],\"has_more\":true,\"next_cursor\":";
    // Starting at depth 5, the cursor may be a container one level deep, an atom or a string. When
    // it is not a string, the strict reading leaves the cursor unset and the outline must do the
    // same.
    append_random_value(text, random, 5);
    text += '}';
    SCOPED_TRACE(text);
    const ResponseOutline strict = strictly_read(text);
    for (const std::optional<ResponseOutline>& outline : outlines_of(text)) {
      ASSERT_TRUE(outline.has_value());
      EXPECT_EQ(*outline, strict);
      EXPECT_EQ(outline->results, count);
    }
  }
}

TEST(ResponseOutline, NotSureOfOddOrBrokenTexts) {
  // An outline must be empty, not guessed, in these cases: a top level that is not an object, a
  // key written with an escape, an unclosed array or string, an empty text, and a missing comma.
  for (const std::string text : {"[]", "\"s\"", R"({"has\u005fmore":true})", R"({"results":[1,2)", R"({"next_cursor":"c)",
                                 "", R"({"a":1 "b":2})"}) {
    SCOPED_TRACE(text);
    for (const std::optional<ResponseOutline>& outline : outlines_of(text)) EXPECT_FALSE(outline.has_value());
  }
}

}  // namespace
}  // namespace brv::json::response_outline_test
