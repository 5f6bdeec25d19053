#include "commands/pages/frontmatter.h"

#include <gtest/gtest.h>

#include "commands/shared/yaml_scalars.h"

namespace brv::commands::pages {
namespace {

struct FrontmatterCase {
  const char* what;
  std::string text;
  std::string body;
  std::optional<std::string> title;
};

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
  for (const FrontmatterCase& c : cases) {
    EXPECT_EQ(split_frontmatter(c.text), (MarkdownInput{c.body, c.title})) << c.what;
  }
}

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
  };
  for (const FrontmatterCase& c : cases) {
    EXPECT_EQ(split_frontmatter(c.text), (MarkdownInput{c.text, std::nullopt})) << c.what;
  }
}

TEST(YamlScalarsTest, TypesPlainScalars) {
  struct Case {
    const char* text;
    bool core;    // the YAML 1.2 core schema takes it for a non-string
    bool either;  // YAML 1.1 or 1.2 does
  };
  const Case cases[] = {
      {"", true, true},           {"~", true, true},          {"null", true, true},
      {"NULL", true, true},       {"True", true, true},       {"false", true, true},
      {"123", true, true},        {"-7", true, true},         {"+0", true, true},
      {"0o17", true, true},       {"0x1F", true, true},       {"1.5", true, true},
      {".5", true, true},         {"1.", true, true},         {"1e3", true, true},
      {"-1.5E-3", true, true},    {".inf", true, true},       {"-.Inf", true, true},
      {".NaN", true, true},       {"yes", false, true},       {"No", false, true},
      {"on", false, true},        {"OFF", false, true},       {"y", false, true},
      {"0b101", false, true},     {"1_000", false, true},     {"1:30", false, true},
      {"0x1_F", false, true},     {"1.2.3", false, true},     {"190:20:30.15", false, true},
      {"Hello", false, false},    {"2024-05-01", false, true}, {"1.5x", false, false},
      {"2001-12-14t21:59:43.10-05:00", false, true},          {"2001-12-14 21:59:43.10 -5", false, true},
      {"2002-1-2 1:02:03", false, true},                      {"2001-12-14 21:59:43 Z", false, true},
      {"2002-1-2", false, false}, {"2024-5-01", false, false}, {"2024-05-01x", false, false},
      {"=", false, true},         {"<<", false, true},        {"<<x", false, false},
      {"0x", false, false},       {"e3", false, false},       {"inf", false, false},
      {"nullish", false, false},  {"1:60", false, false},     {"--1", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shared::core_schema_reads_as_non_string(c.text), c.core) << c.text;
    EXPECT_EQ(shared::yaml_reads_as_non_string(c.text), c.either) << c.text;
  }
}

}  // namespace
}  // namespace brv::commands::pages
