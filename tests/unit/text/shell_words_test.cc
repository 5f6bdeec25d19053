#include "text/shell_words.h"

#include <gtest/gtest.h>

namespace brv::text {
namespace {

using Words = std::vector<std::string>;

TEST(ShellWordsTest, SplitsAsAShellQuotes) {
  struct Case {
    std::string command;
    Words words;
  };
  const Case cases[] = {
      {"vi", {"vi"}},
      {"  code   --wait\t-n\n", {"code", "--wait", "-n"}},
      {"", {}},
      {" \t\n", {}},
      {"'my editor' file", {"my editor", "file"}},
      {"'a\"b\\c'", {"a\"b\\c"}},
      {"\"a b\" c", {"a b", "c"}},
      // Inside double quotes only " \ $ ` and a line feed are escaped.
      {R"("a\"b\\c\$d\`e\x")", {"a\"b\\c$d`e\\x"}},
      {"\"a\\\nb\"", {"ab"}},
      // Outside quotes a backslash takes any next character.
      {R"(a\ b \x \\)", {"a b", "x", "\\"}},
      {"a\\\nb", {"ab"}},
      // Touching pieces form one word; an empty quoted word is a word.
      {R"(pre'mid'"post" '' "")", {"premidpost", "", ""}},
      // A comment starts only at the start of a word and ends at the line.
      {"vim # the editor\n-f", {"vim", "-f"}},
      {"a#b #c", {"a#b"}},
      {"'#x' \\#y", {"#x", "#y"}},
      {"# only a comment", {}},
  };
  for (const Case& c : cases) {
    const std::optional<Words> words = split_shell_words(c.command);
    ASSERT_TRUE(words.has_value()) << c.command;
    EXPECT_EQ(*words, c.words) << c.command;
  }
}

TEST(ShellWordsTest, UnclosedQuotesAndATrailingBackslashDoNotSplit) {
  for (const char* command : {"vim 'file", "vim \"file", "vim \"a\\\"", "vim \\", "\"\\"}) {
    EXPECT_FALSE(split_shell_words(command).has_value()) << command;
  }
}

}  // namespace
}  // namespace brv::text
