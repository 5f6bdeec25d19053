// The checker of a text that arrives in pieces agrees with the strict reader
// over the whole text, wherever the text is cut, on a table of texts and on
// every one-byte change of them; and it finds the watched member where the
// reader finds it.

#include "json/push_checker.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "json/reader.h"

namespace brv::json {
namespace {

// The reference verdict over the whole text: unlimited depth keeps the deep nested array from
// being refused for depth, and finish must also succeed, so trailing text refuses.
bool reader_accepts(std::string_view text) {
  Reader reader(text, Input::Bytes);
  return reader.skip_value(Reader::SkipDepth::Unlimited) && reader.finish();
}

// The text fed in pieces that end at each of `cuts` (ascending).
PushChecker fed(std::string_view text, const std::vector<std::size_t>& cuts, bool& accepted) {
  // Every checker built here watches the top-level member named logs.
  PushChecker checker("logs");
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    // A cut of 0, or two equal cuts, feeds an empty piece, so empty feeds are exercised too.
    checker.feed(text.substr(from, cut - from));
    from = cut;
  }
  checker.feed(text.substr(from));
  // The verdict goes out through accepted so the returned checker can still be asked for its
  // member.
  accepted = checker.finish();
  return checker;
}

// The watched member as the reader finds it: the count of top-level "logs"
// members, whether the last is a string, and its raw span.
struct Found {
  std::size_t count = 0;
  // Whether the last logs member is a string; begin and end are its raw span and stay 0 otherwise.
  bool string = false;
  std::size_t begin = 0;
  std::size_t end = 0;
  bool operator==(const Found&) const = default;
};

std::optional<Found> reader_member(std::string_view text) {
  Reader reader(text, Input::Bytes);
  // Texts that are not objects, or fail anywhere, give no expected member, and callers then skip
  // the member comparison.
  if (reader.peek_token() != Reader::Token::Object || !reader.begin_object("an object")) return std::nullopt;
  Found found;
  std::string key;
  for (;;) {
    bool has = false;
    if (!reader.next_key(has, key)) return std::nullopt;
    if (!has) break;
    if (key == "logs") {
      ++found.count;
      found.string = reader.peek_token() == Reader::Token::String;
      // A later logs member replaces an earlier one's span while count keeps all, e.g. "one" then
      // "two" gives count 2 and the span of "two".
      found.begin = found.end = 0;
      if (found.string) {
        if (!reader.read_string_span(found.begin, found.end)) return std::nullopt;
        // The string value is already consumed, so the skip below must not run for it.
        continue;
      }
    }
    if (!reader.skip_value(Reader::SkipDepth::Unlimited)) return std::nullopt;
  }
  if (!reader.finish()) return std::nullopt;
  return found;
}

Found checker_member(const PushChecker& checker) {
  const PushChecker::Member& m = checker.member();
  // The span is copied only for string members, matching the zeros reader_member leaves otherwise.
  Found found{m.count, m.string, 0, 0};
  if (m.string) {
    found.begin = static_cast<std::size_t>(m.begin);
    found.end = static_cast<std::size_t>(m.end);
  }
  return found;
}

const std::vector<std::string>& texts() {
  static const std::vector<std::string> all = {
      // Accepted.
      R"({"logs":"a\nb"})",
      R"( {"x":[1,-2.5e+3,0,-0,0.25E-2,true,false,null,{}],"logs":"q\"\\\/\b\f\r\t","y":{"z":[[]]}} )",
      R"({"\u006cogs":"\u00e9\ud83d\ude00x","logs2":1})",
      R"({"logs":"\uDBFF\uDFFF\u0000\uD800\uDC00\"\\\/\b\f\n\r\t\u00E9"})",
      "{\"logs\":\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\"}",
      R"({"logs":"one","logs":"two"})",
      R"({"logs":1,"a":"b"})",
      R"({"other":"x"})",
      R"(["in array form"])",
      "\t\r\n\"just a string\"\n",
      "123",
      "-0.5e-7",
      "1e-400",
      "18446744073709551616",
      "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
      "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
      "]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]"
      "]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]",
      // Refused.
      "",
      "   ",
      R"({"logs":"x"} trailing)",
      R"({"logs":"cut)",
      "{\"logs\":\"\xff\"}",
      "{\"logs\":\"\xC3\"}",
      "{\"logs\":\"\xED\xA0\x80\"}",
      "{\"logs\":\"\xE0\x80\xAF\"}",
      "{\"logs\":\"a\x01\"}",
      R"({"logs":"a\nb", "bad": [1,}")",
      R"({"logs":"\ud83d"})",
      R"({"logs":"\ude00"})",
      R"({"logs":"\ud83dx\ude00"})",
      R"({"logs":"\ud83d\u0041"})",
      R"({"logs":"\ud83d\n"})",
      R"({"logs":"\ud83d\ud83d"})",
      R"({"logs":"\ud83d\\ude00"})",
      R"({"logs":"\u00e"})",
      R"({"logs":"\x"})",
      R"({"logs":"\u12G4"})",
      R"({"a":1,})",
      R"([1,])",
      R"({,"a":1})",
      R"({"a" 1})",
      R"({"a":01})",
      R"([-])",
      R"([1.])",
      R"([1.e5])",
      R"([1e])",
      R"([1e+])",
      R"([1e400])",
      R"([nul])",
      R"([truex])",
      R"([1 2])",
      R"({"a":1}})",
      R"([}])",
      R"({"a":1])",
      R"({1:2})",
      "\xEF\xBB\xBF{}",
      "[1]\x0b",
      "1" + std::string(400, '0'),
  };
  return all;
}

// Each text is fed whole, in two pieces at every cut and one byte at a time; verdict and watched
// member must match the reader each way.
TEST(PushChecker, AgreesWithTheReaderWhereverTheTextIsCut) {
  for (const std::string& text : texts()) {
    SCOPED_TRACE(text);
    const bool expected = reader_accepts(text);
    const std::optional<Found> expected_member = reader_member(text);
    bool accepted = false;
    PushChecker whole = fed(text, {}, accepted);
    ASSERT_EQ(accepted, expected);
    if (expected_member) {
      EXPECT_EQ(checker_member(whole), *expected_member);
    }
    if (accepted) {
      // Only accepted texts hold a value, so a non-white-space byte exists to index; the checker
      // must report whether it was an object.
      EXPECT_EQ(whole.top_level_object(), text[text.find_first_not_of(" \t\r\n")] == '{');
    }
    // The cut runs up to text.size() inclusive, so an empty first or last piece is fed too.
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
      SCOPED_TRACE(cut);
      PushChecker two = fed(text, {cut}, accepted);
      ASSERT_EQ(accepted, expected);
      if (expected_member) {
      EXPECT_EQ(checker_member(two), *expected_member);
    }
    }
    std::vector<std::size_t> every_byte;
    for (std::size_t cut = 1; cut < text.size(); ++cut) every_byte.push_back(cut);
    PushChecker bytes = fed(text, every_byte, accepted);
    ASSERT_EQ(accepted, expected);
    if (expected_member) {
      EXPECT_EQ(checker_member(bytes), *expected_member);
    }
  }
}

// Every text one byte away from a table text (a byte dropped, doubled or
// replaced by one that matters to the grammar), whole and cut in two at
// every place.
TEST(PushChecker, AgreesWithTheReaderOnEveryNearbyText) {
  const std::string replacements = "\"\\{}[],:0-1eE.+u ntfx/\x80\xC3\xA9\xF0\x01";
  std::size_t compared = 0;
  for (const std::string& base : texts()) {
    // Longer texts are skipped to bound the run: a base of n bytes gives n times (2 +
    // replacements.size()) nearby texts, each cut at n + 1 places.
    if (base.size() > 80) continue;
    std::vector<std::string> nearby;
    for (std::size_t at = 0; at < base.size(); ++at) {
      // Each position yields the byte dropped, the byte doubled, then the byte replaced by each
      // replacement.
      nearby.push_back(base.substr(0, at) + base.substr(at + 1));
      nearby.push_back(base.substr(0, at + 1) + base.substr(at));
      for (char c : replacements) nearby.push_back(base.substr(0, at) + c + base.substr(at + 1));
    }
    for (const std::string& text : nearby) {
      const bool expected = reader_accepts(text);
      const std::optional<Found> expected_member = reader_member(text);
      for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        bool accepted = false;
        PushChecker checker = fed(text, {cut}, accepted);
        ASSERT_EQ(accepted, expected) << text << " cut at " << cut;
        if (expected_member) {
      ASSERT_EQ(checker_member(checker), *expected_member) << text << " cut at " << cut;
    }
        ++compared;
      }
    }
  }
  // Guards that the loop ran over a large set rather than passing on a few texts.
  EXPECT_GT(compared, 100000u);
}

// Once a piece is refused the checker stays refused: later pieces and finish also return false.
TEST(PushChecker, RefusesForGoodOnceRefused) {
  PushChecker checker;
  EXPECT_FALSE(checker.feed("[1,,"));
  EXPECT_FALSE(checker.feed("2]"));
  EXPECT_FALSE(checker.finish());
}

}  // namespace
}  // namespace brv::json
