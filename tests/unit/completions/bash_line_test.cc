// The bash command line read back into words, and what bash inserts.
#include "completions/bash_line.h"

#include <gtest/gtest.h>

namespace brv::completions {
namespace {

// One row: the raw line and the BashLine expected from reading it. Each of the three fields is
// compared on its own: the words, the kept text and the open quote character, which is 0 when no
// quote is open.
struct LineCase {
  std::string line;
  BashLine expected;
};

// Each row traces one rule. In "brv  --env=s", '=' is a default break, so the last word is
// "--env=s" and kept is "--env=", the part of the word before its last break. A trailing space
// gives an empty last word, and even an empty line reads as one empty word.
TEST(BashLineTest, ReadsTheLineAsBashSplitsAndUnquotesIt) {
  const std::vector<LineCase> cases = {
      {"brv wor", {{"brv", "wor"}, "", 0}},
      {"brv workers ", {{"brv", "workers", ""}, "", 0}},
      {"brv  --env=s", {{"brv", "--env=s"}, "--env=", 0}},
      {"brv api v1/x --data @f", {{"brv", "api", "v1/x", "--data", "@f"}, "", 0}},
      {"brv api --data=@f", {{"brv", "api", "--data=@f"}, "--data=", 0}},
      {"brv x a:@b", {{"brv", "x", "a:@b"}, "a:", 0}},
      {"brv x a:b:c", {{"brv", "x", "a:b:c"}, "a:b:", 0}},
      // Quoted and escaped break characters are not breaks.
      {"brv x 'a=b'", {{"brv", "x", "a=b"}, "", 0}},
      {"brv x a\\=b", {{"brv", "x", "a=b"}, "", 0}},
      {"brv x 'a b'=c", {{"brv", "x", "a b=c"}, "a b=", 0}},
      {"brv x file\\ o", {{"brv", "x", "file o"}, "", 0}},
      {"brv x sub\\ dir/f", {{"brv", "x", "sub dir/f"}, "", 0}},
      // An open quote: bash replaces what follows it.
      {"brv x 'sub d", {{"brv", "x", "sub d"}, "", '\''}},
      {"brv x @\"my f", {{"brv", "x", "@my f"}, "@", '"'}},
      {"brv x \"a\\\"b\\$c\\d", {{"brv", "x", "a\"b$c\\d"}, "", '"'}},
      {"brv x $'a\\tb\\'c'", {{"brv", "x", "a\tb'c"}, "", 0}},
      {"brv 'one two' \"three\" fo", {{"brv", "one two", "three", "fo"}, "", 0}},
      // Assignments in front of the command are not words of it.
      {"A=1 B_2=x brv wor", {{"brv", "wor"}, "", 0}},
      {"", {{""}, "", 0}},
      {"brv x a\\", {{"brv", "x", "a"}, "", 0}},
  };
  // Comparing the fields separately makes a failure name the one field that differs, with the line
  // itself as the message.
  for (const LineCase& c : cases) {
    // Every row here uses the default break set; the next test shows that kept depends on the set
    // passed in.
    const BashLine got = read_bash_line(c.line, kDefaultBashWordbreaks);
    EXPECT_EQ(got.words, c.expected.words) << c.line;
    EXPECT_EQ(got.kept, c.expected.kept) << c.line;
    EXPECT_EQ(got.open_quote, c.expected.open_quote) << c.line;
  }
}

// With only whitespace as breaks, '=' does not split, so nothing is kept; once ':' is added, "a:b"
// keeps "a:".
TEST(BashLineTest, BreaksAreTheOnesOfCompWordbreaks) {
  EXPECT_EQ(read_bash_line("brv --env=s", " \t\n").kept, "");
  EXPECT_EQ(read_bash_line("brv a:b", " \t\n:").kept, "a:");
}

// candidate is the whole completion, and inserted is the text expected after the kept part, or
// nullopt when the candidate cannot be inserted.
struct InsertionCase {
  BashLine line;
  std::string candidate;
  std::optional<std::string> inserted;
};

TEST(BashLineTest, InsertsTheRestOfTheCandidateQuotedForWhereItLands) {
  const std::vector<InsertionCase> cases = {
      {{{}, "", 0}, "workers", "workers"},
      {{{}, "--env=", 0}, "--env=stg", "stg"},
      {{{}, "", 0}, "@file one.txt", "@file\\ one.txt"},
      {{{}, "", 0}, "sub dir/", "sub\\ dir/"},
      {{{}, "", 0}, "$(touch${IFS}pwned)", "\\$\\(touch\\$\\{IFS\\}pwned\\)"},
      {{{}, "", 0}, "a;id", "a\\;id"},
      {{{}, "", 0}, "it's `x` \"q\" *?[] ~#!&|<>", "it\\'s\\ \\`x\\`\\ \\\"q\\\"\\ \\*\\?\\[\\]\\ \\~\\#\\!\\&\\|\\<\\>"},
      {{{}, "a:b:", 0}, "a:b:c", "c"},
      {{{}, "", 0}, "caf\xc3\xa9-1.2_x,y@z=w+v%u", "caf\xc3\xa9-1.2_x,y@z=w+v%u"},
      {{{}, "", '\''}, "sub dir/it's", "sub dir/it'\\''s"},
      {{{}, "@", '"'}, "@my \"f\" $x `y` \\ !", "my \\\"f\\\" \\$x \\`y\\` \\\\ \"'!'\""},
      // A candidate that does not extend the kept text cannot be inserted.
      {{{}, "--env=", 0}, "--other", std::nullopt},
  };
  // Only kept and open_quote are set in these rows; words stays empty.
  for (const InsertionCase& c : cases) {
    EXPECT_EQ(bash_insertion(c.line, c.candidate), c.inserted) << c.candidate;
  }
}

}  // namespace
}  // namespace brv::completions
