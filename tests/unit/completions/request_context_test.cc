// The words and environment a completion request lends its completers.
#include "completions/request_context.h"

#include <gtest/gtest.h>

#include <thread>

namespace brv::completions {
namespace {

using Words = std::vector<std::string>;

// Outside a scope the words are empty. A CompletionRequestScope lends its words and environment
// until it is destroyed. The thread below sees no words, so the lent state is per thread.
TEST(RequestContextTest, WordsAreLentForTheScopeOnItsThreadOnly) {
  EXPECT_TRUE(completion_context_words().empty());
  const config::MapEnv env{{"BRIVEL_ENV", "stg"}};
  {
    const CompletionRequestScope request({"brv", "workers", ""}, env);
    EXPECT_EQ(completion_context_words(), (Words{"brv", "workers", ""}));
    EXPECT_EQ(completion_env().raw("BRIVEL_ENV"), std::optional<std::string>("stg"));
    Words seen_elsewhere = {"unset"};
    // join() finishes before the check, so seen_elsewhere holds the other thread's reading and
    // "unset" shows it was overwritten.
    std::thread([&] { seen_elsewhere = completion_context_words(); }).join();
    EXPECT_TRUE(seen_elsewhere.empty());
  }
  EXPECT_TRUE(completion_context_words().empty());
}

// Only words after the first "--" that follows the program name are returned, and later "--" words
// are kept as data. Bytes that are not valid UTF-8 come back as the UTF-8 replacement character.
TEST(RequestContextTest, TheProtocolsWordsFollowTheFirstSeparator) {
  EXPECT_EQ(words_after_separator({"brv", "--", "brv", "api", "--", "x"}), (Words{"brv", "api", "--", "x"}));
  EXPECT_EQ(words_after_separator({"brv", "--"}), Words{});
  EXPECT_EQ(words_after_separator({"brv", "wor"}), Words{});
  EXPECT_EQ(words_after_separator({"--"}), Words{});  // the program's own name is no separator
  EXPECT_EQ(words_after_separator({"brv", "--", "b\xff"}), (Words{"b\xef\xbf\xbd"}));
}

}  // namespace
}  // namespace brv::completions
