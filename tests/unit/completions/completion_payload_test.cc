// The payload of a completion request: strict padded base64, then a
// version-1 JSON object with at least one word.
#include "completions/completion_payload.h"

#include <gtest/gtest.h>

namespace brv::completions {
namespace {

TEST(CompletionPayloadTest, DecodesOnlyCanonicalPaddedBase64) {
  struct Case {
    const char* text;
    std::optional<std::string> bytes;
  };
  const Case cases[] = {
      {"", std::string()},
      {"YQ==", std::string("a")},
      {"YWI=", std::string("ab")},
      {"YWJj", std::string("abc")},
      {"+/+/", std::string("\xfb\xff\xbf", 3)},
      {"YQ", std::nullopt},          // unpadded
      {"YWI", std::nullopt},         // unpadded
      {"YR==", std::nullopt},        // unused bits set
      {"YWJ=", std::nullopt},        // unused bits set
      {"YQ==YQ==", std::nullopt},    // padding inside
      {"Y===", std::nullopt},        // three pad characters
      {"====", std::nullopt},
      {"YW J", std::nullopt},        // whitespace
      {"YWJj\n", std::nullopt},
      {"YW-_", std::nullopt},        // the URL-safe alphabet
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decode_padded_base64(c.text), c.bytes) << c.text;
  }
}

TEST(CompletionPayloadTest, AcceptsOnlyVersionOneWithWords) {
  using Words = std::vector<std::string>;
  struct Case {
    const char* base64;  // of the JSON in the comment
    std::optional<Words> words;
  };
  const Case cases[] = {
      // {"version":1,"args":["brv","wor"]}
      {"eyJ2ZXJzaW9uIjoxLCJhcmdzIjpbImJydiIsIndvciJdfQ==", Words{"brv", "wor"}},
      // {"args":["brv",""],"version":1,"extra":true}  (any order, unknown members ignored)
      {"eyJhcmdzIjpbImJydiIsIiJdLCJ2ZXJzaW9uIjoxLCJleHRyYSI6dHJ1ZX0=", Words{"brv", ""}},
      // {"version":2,"args":["brv","wor"]}
      {"eyJ2ZXJzaW9uIjoyLCJhcmdzIjpbImJydiIsIndvciJdfQ==", std::nullopt},
      // {"version":1,"args":[]}
      {"eyJ2ZXJzaW9uIjoxLCJhcmdzIjpbXX0=", std::nullopt},
      // {"version":1,"extra":1}
      {"eyJ2ZXJzaW9uIjoxLCJleHRyYSI6MX0=", std::nullopt},
      // {"version":1,"args":["brv"]} x
      {"eyJ2ZXJzaW9uIjoxLCJhcmdzIjpbImJydiJdfSB4", std::nullopt},
      // {"version":1,"version":1,"args":["brv"]}
      {"eyJ2ZXJzaW9uIjoxLCJ2ZXJzaW9uIjoxLCJhcmdzIjpbImJydiJdfQ==", std::nullopt},
      // {"version":256,"args":["brv"]}
      {"eyJ2ZXJzaW9uIjoyNTYsImFyZ3MiOlsiYnJ2Il19", std::nullopt},
      // the first case without its padding
      {"eyJ2ZXJzaW9uIjoxLCJhcmdzIjpbImJydiIsIndvciJdfQ", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(completion_request_words(c.base64), c.words) << c.base64;
  }
}

}  // namespace
}  // namespace brv::completions
