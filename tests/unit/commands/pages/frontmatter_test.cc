/*
 * Tests split_frontmatter, which takes Markdown text and returns a MarkdownInput with the body and
 * an optional title. The first test covers texts whose leading `---` block qualifies. It checks
 * the body left after the block, and the title read from a `title` key, which is set only when
 * that value reads as a string scalar. The second test covers texts that do not qualify and
 * expects the whole input back with no title. Each row's label is streamed into the failure
 * message so a failing row can be found.
 */
#include "commands/pages/frontmatter.h"

#include <gtest/gtest.h>

namespace brv::commands::pages {
namespace {

// One row of either table. Only the first test reads `body` and `title`; the second compares
// against `text` itself.
struct FrontmatterCase {
  const char* what;
  std::string text;
  std::string body;
  std::optional<std::string> title;
};

// The body starts after the closing dashes and at most one blank line, with LF or CRLF endings, so
// two blank lines leave one. Untagged digits, booleans, null, tilde, floats, empty values and
// collections give no title. Quoting or a `!!str` tag turns them into one.
TEST(FrontmatterTest, SplitsALeadingBlock) {
  const FrontmatterCase cases[] = {
      {"title and body", "---\ntitle: Hello\n---\n\nBody\n", "Body\n", "Hello"},
      {"CRLF lines", "---\r\ntitle: Hello\r\n---\r\n\r\nText", "Text", "Hello"},
      {"title only, nothing after", "---\ntitle: Only\n---\n", "", "Only"},
      {"closing line without a line break", "---\ntitle: T\n---", "", "T"},
      {"empty block", "---\n---\nafter\n", "after\n", std::nullopt},
      {"other keys ignored", "---\nStatus: Done\nName: x\n---\nB", "B", std::nullopt},
      {"digits are no title", "---\ntitle: 123\n---\nB", "B", std::nullopt},
      {"quoted digits are", "---\ntitle: '123'\n---\nB", "B", "123"},
      {"double-quoted true is", "---\ntitle: \"true\"\n---\nB", "B", "true"},
      {"!!str digits are", "---\ntitle: !!str 123\n---\nB", "B", "123"},
      {"true is none", "---\ntitle: true\n---\nB", "B", std::nullopt},
      {"null is none", "---\ntitle: null\n---\nB", "B", std::nullopt},
      {"tilde is none", "---\ntitle: ~\n---\nB", "B", std::nullopt},
      {"empty value is none", "---\ntitle:\n---\nB", "B", std::nullopt},
      {"a float is none", "---\ntitle: 1.5e3\n---\nB", "B", std::nullopt},
      {"yes is a string in YAML 1.2", "---\ntitle: yes\n---\nB", "B", "yes"},
      {"the empty string is a title", "---\ntitle: ''\n---\nB", "B", ""},
      {"a list is none", "---\ntitle: [a]\n---\nB", "B", std::nullopt},
      {"a mapping is none", "---\ntitle: {a: 1}\n---\nB", "B", std::nullopt},
      {"literal block title", "---\ntitle: |-\n  two\n  lines\n---\nB", "B", "two\nlines"},
      {"closing dashes with CRs", "---\ntitle: T\n---\r\r\nB", "B", "T"},
      {"two blank lines keep one", "---\ntitle: T\n---\n\n\nB", "\nB", "T"},
      {"blank lines inside are skipped", "---\n\ntitle: T\n\n---\nB", "B", "T"},
      {"comment only block", "---\n# nothing\n---\nB", "B", std::nullopt},
  };
  // MarkdownInput is compared whole, so a wrong body and a wrong title fail the same check.
  for (const FrontmatterCase& c : cases) {
    EXPECT_EQ(split_frontmatter(c.text), (MarkdownInput{c.body, c.title})) << c.what;
  }
}

// A block qualifies only when it starts on the first byte with exactly three dashes and a line
// break, ends on a line of exactly three dashes, and parses as a single YAML mapping. Anything
// else, including a parse that fails, leaves the text whole.
TEST(FrontmatterTest, LeavesTextWithoutAQualifyingBlockWhole) {
  const FrontmatterCase cases[] = {
      {"byte-order mark", "\xEF\xBB\xBF---\ntitle: T\n---\nB", "", std::nullopt},
      {"trailing space on the opening", "--- \ntitle: T\n---\nB", "", std::nullopt},
      {"four dashes", "----\ntitle: T\n---\nB", "", std::nullopt},
      {"leading blank line", "\n---\ntitle: T\n---\nB", "", std::nullopt},
      {"too short", "---", "", std::nullopt},
      {"no closing line", "---\ntitle: T\nB\n", "", std::nullopt},
      {"closing line with a space", "---\ntitle: T\n--- \nB", "", std::nullopt},
      {"closing line with four dashes", "---\ntitle: T\n----\nB", "", std::nullopt},
      {"a list root", "---\n- a\n- b\n---\nB", "", std::nullopt},
      {"a scalar root", "---\njust words\n---\nB", "", std::nullopt},
      {"an unclosed bracket", "---\ntitle: [a\n---\nB", "", std::nullopt},
      {"two documents", "---\na: 1\n...\nb: 2\n---\nB", "", std::nullopt},
      {"nesting past the reader's depth", "---\ntitle: " + std::string(100000, '[') + "\n---\nB", "", std::nullopt},
      // A comma outside any collection: the YAML reader's list of documents
      // once grew on it until memory ran out.
      {"a comma alone", "---\n,\n---\nB", "", std::nullopt},
      {"a comma after a flow mapping", "---\n{title: T}\n,\n---\nB", "", std::nullopt},
      {"a comma before a closing bracket", "---\r\n, {b: c}]\r\nmeta:\r\n  - - x\r\n---\r\nbody", "", std::nullopt},
  };
  // The expected value is the untouched input, so each row's body and title fields go unused.
  for (const FrontmatterCase& c : cases) {
    EXPECT_EQ(split_frontmatter(c.text), (MarkdownInput{c.text, std::nullopt})) << c.what;
  }
}

}  // namespace
}  // namespace brv::commands::pages
