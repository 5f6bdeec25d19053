/*
 * Tests the .env code. parse_dotenv splits text into entries (key, value, and whether export came
 * first) and verbatim lines. quote_dotenv_value chooses between a bare and a quoted form so that
 * the value reads back unchanged. render_pulled_env writes parsed lines back in normal form with
 * pulled values merged in, and diff_pulled_env and diff_pushed_env report added and changed keys.
 * print_env_changes prints those sets, with or without colour.
 */
#include "dotenv/dotenv.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace brv::dotenv {
namespace {

// Builds a plain entry; X marks one written with export, and V a line kept verbatim.
DotenvLine E(std::string key, std::string value) { return DotenvEntry{std::move(key), std::move(value)}; }
// An entry written with the word export before its key.
DotenvLine X(std::string key, std::string value) { return DotenvEntry{std::move(key), std::move(value), true}; }
DotenvLine V(std::string text) { return DotenvVerbatim{std::move(text)}; }

struct ParseCase {
  const char* name;
  std::string text;
  std::vector<DotenvLine> lines;
};

TEST(ParseDotenv, Table) {
  // Lines split on LF, and a CR is dropped only just before one. Keys and values are trimmed of
  // Unicode white space including NBSP. After the last LF, only a line with content counts:
  // "A=1\n\n" gives one entry and one empty verbatim line.
  const std::vector<ParseCase> cases = {
      {"empty text", "", {}},
      {"one entry without final LF", "A=1", {E("A", "1")}},
      {"one entry with final LF", "A=1\n", {E("A", "1")}},
      {"CRLF endings", "A=1\r\nB=2\r\n", {E("A", "1"), E("B", "2")}},
      {"CR elsewhere stays", "A=1\rx\n", {E("A", "1\rx")}},
      {"spaces trimmed", "  A  =  1  \n", {E("A", "1")}},
      {"NBSP and ideographic space trimmed", "\xc2\xa0" "A=1\xc2\xa0\n" "B=\xe3\x80\x80x\n",
       {E("A", "1"), E("B", "x")}},
      {"further equals signs belong to the value", "A=b=c", {E("A", "b=c")}},
      // The word export and the white space after it are no part of the key.
      {"export before the key", "export K=v", {X("K", "v")}},
      {"export with tabs and spaces", "  export\t  K = \"v w\"", {X("K", "v w")}},
      {"a key named export", "export=1\nexport =2\nexported=3", {E("export", "1"), E("export", "2"), E("exported", "3")}},
      {"export and spaces only", "export  =1", {E("export", "1")}},
      // A leading byte-order mark is no part of the first key.
      {"byte-order mark", "\xEF\xBB\xBF" "A=1\nB=2\n", {E("A", "1"), E("B", "2")}},
      {"byte-order mark before a comment", "\xEF\xBB\xBF# c\nA=1", {V("# c"), E("A", "1")}},
      {"byte-order mark elsewhere stays", "A=\xEF\xBB\xBF" "1", {E("A", "\xEF\xBB\xBF" "1")}},
      // A double-quoted value that does not close on its line goes on to the line that closes it.
      {"three-line value", "KEY=\"-----BEGIN KEY-----\nMIIB\n-----END KEY-----\"\nB=2\n",
       {E("KEY", "-----BEGIN KEY-----\nMIIB\n-----END KEY-----"), E("B", "2")}},
      {"CRLF inside a value", "K=\"a\r\nb\"\r\n", {E("K", "a\nb")}},
      {"escapes over lines", "K=\"a\\tb \\\"q\\\" x\nc\\n\\\\\"  \n", {E("K", "a\tb \"q\" x\nc\n\\")}},
      {"blank and comment-like lines belong to the value", "K=\"\n\n# not a comment\n\"", {E("K", "\n\n# not a comment\n")}},
      {"escaped quote does not close", "K=\"a\nb\\\"\nc\"\nD=1", {E("K", "a\nb\"\nc"), E("D", "1")}},
      {"exported multi-line value", "export K=\"a\nb\"", {X("K", "a\nb")}},
      {"opening quote with text before the end of the line is no opening", "K=\"a\" b\nc\"",
       {E("K", "\"a\" b"), V("c\"")}},
      {"text after the closing quote: read as lines", "K=\"a\nb\" c\nD=1",
       {E("K", "\"a"), V("b\" c"), E("D", "1")}},
      {"never closed: read as lines", "K=\"a\nB=2\n", {E("K", "\"a"), E("B", "2")}},
      {"the next entry's quotes do not close it", "K=\"a\nB=\"2\"\n", {E("K", "\"a"), E("B", "2")}},
      {"single quotes stay on one line", "K='a\nb'", {E("K", "'a"), V("b'")}},
      {"single quotes literal", "A='x\\ny'", {E("A", "x\\ny")}},
      {"double quotes escapes", "A=\"x\\ny\\tz\\r\\\"q\\\\\\q\"", {E("A", "x\ny\tz\r\"q\\q")}},
      {"backslash before closing quote stays", "A=\"x\\\"", {E("A", "x\\")}},
      {"lone double quote", "A=\"", {E("A", "\"")}},
      {"two double quotes", "A=\"\"", {E("A", "")}},
      {"nothing after equals", "A=", {E("A", "")}},
      {"bare value keeps escapes and number sign", "A=x\\n # note", {E("A", "x\\n # note")}},
      {"verbatim lines", "=1\nnoequals\n\n   \n  # comment \n",
       {V("=1"), V("noequals"), V(""), V("   "), V("  # comment ")}},
      {"trailing blank after last LF is not a line", "A=1\n\n", {E("A", "1"), V("")}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_dotenv(c.text), c.lines) << c.name;
  }
}

// Each unclosed opening looks ahead once: a file of them reads in one pass.
TEST(ParseDotenv, ManyUnclosedOpeningsReadAsTheyStand) {
  std::string text;
  // Each line opens a double quote that no later line closes, so each reads as key K with the
  // value "\"x".
  for (int i = 0; i < 200000; ++i) text += "K=\"x\n";
  // The text after the closing quote makes this no opening, so the line is an entry with its value
  // as written.
  text += "LAST=\"a\" b\n";
  const std::vector<DotenvLine> lines = parse_dotenv(text);
  ASSERT_EQ(lines.size(), 200001u);
  EXPECT_EQ(lines.front(), E("K", "\"x"));
  EXPECT_EQ(lines.back(), E("LAST", "\"a\" b"));
}

TEST(QuoteDotenvValue, Table) {
  // Quoting is needed for an empty value, edge white space including NBSP and em space, '#', a
  // leading single quote, a double quote or a control character. Inside quotes, backslashes are
  // doubled. A lone backslash or an inner NBSP stays bare, since bare values keep what they hold.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain", "plain"},
      {"", "\"\""},
      {" lead", "\" lead\""},
      {"trail ", "\"trail \""},
      {"a#b", "\"a#b\""},
      {"'lead", "\"'lead\""},
      {"it's", "it's"},
      {"back\\slash", "back\\slash"},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"two\nlines", "\"two\\nlines\""},
      {"cr\r", "\"cr\\r\""},
      {"\tlead", "\"\\tlead\""},
      // Edge White_Space would be lost on the next read: quoted.
      {"trail\t", "\"trail\\t\""},
      {"nbsp\xc2\xa0", "\"nbsp\xc2\xa0\""},
      {"\xe2\x80\x83" "em", "\"\xe2\x80\x83" "em\""},
      {"in\xc2\xa0side", "in\xc2\xa0side"},
      {"quoted with \\ and tab\t#", "\"quoted with \\\\ and tab\\t#\""},
  };
  for (const auto& [value, written] : cases) {
    EXPECT_EQ(quote_dotenv_value(value), written) << value;
  }
}

TEST(QuoteDotenvValue, RoundTripsThroughParse) {
  const std::vector<std::string> values = {
      "", "x", "a b", "tab\tinside", "trail\t", "\tlead", "multi\nline\r\n", "quote\"s", "'single'",
      "hash # here", "#start", "back\\", "\\n literal", "\xc2\xa0nbsp\xc2\xa0", "\xe3\x80\x80", " ", "=",
      "a=b", "\"", "'", "x\\\"y",
  };
  for (const std::string& value : values) {
    // Each value must come back as itself on one entry line, whether written directly or through a
    // rendered pulled map.
    auto lines = parse_dotenv("K=" + quote_dotenv_value(value) + "\n");
    ASSERT_EQ(lines.size(), 1u) << value;
    EXPECT_EQ(lines[0], E("K", value)) << value;
    EnvMap pulled = {{"K", value}};
    EXPECT_EQ(env_map_of(parse_dotenv(render_pulled_env({}, pulled))), pulled) << value;
  }
}

struct RenderCase {
  const char* name;
  std::string file;
  EnvMap pulled;
  // The rendered text expected for the parsed file merged with pulled.
  std::string rendered;
  // Keys added and keys changed, in that order, as diff_pulled_env reports them.
  EnvChangeSet changes;
};

TEST(RenderPulledEnv, Table) {
  // New keys are appended in byte order (A, AB, B, b). A duplicate key gets the pulled value at
  // each occurrence, but only the last one is compared. A missing final LF or extra spacing
  // changes the text without counting as a change.
  const std::vector<RenderCase> cases = {
      {"nothing at all", "", {}, "", {}},
      {"no file: sorted additions", "", {{"b", "2"}, {"B", "1"}, {"A", "0"}, {"AB", "3"}},
       "A=0\nAB=3\nB=1\nb=2\n", {{"A", "AB", "B", "b"}, {}}},
      {"missing final LF: new text, no change", "A=1", {{"A", "1"}}, "A=1\n", {}},
      {"CRLF becomes LF", "A=1\r\nB=2\r\n", {{"A", "1"}}, "A=1\nB=2\n", {}},
      {"spacing normalised", "  A = 1 \n", {{"A", "1"}}, "A=1\n", {}},
      {"verbatim lines kept", "# top\n\n  \n=x\nnoeq\nA=1\n", {{"A", "2"}},
       "# top\n\n  \n=x\nnoeq\nA=2\n", {{}, {"A"}}},
      {"local-only key survives", "LOCAL=mine\nA=1\n", {{"A", "1"}, {"N", "new"}},
       "LOCAL=mine\nA=1\nN=new\n", {{"N"}, {}}},
      {"duplicate key written twice, last one compared", "A=x\nA=1\n", {{"A", "1"}}, "A=1\nA=1\n", {}},
      {"duplicate key, last one differs", "A=1\nA=x\n", {{"A", "1"}}, "A=1\nA=1\n", {{}, {"A"}}},
      {"bare note becomes quoted", "A=v # note\n", {}, "A=\"v # note\"\n", {}},
      {"export key keeps its word", "export K=v\nexport  L=x\n", {{"K", "w"}}, "export K=w\nexport L=x\n",
       {{}, {"K"}}},
      {"byte-order mark dropped", "\xEF\xBB\xBF" "A=1\n", {{"A", "1"}}, "A=1\n", {}},
      {"multi-line value written with escapes", "K=\"a\nb\"\n", {{"K", "a\nb"}}, "K=\"a\\nb\"\n", {}},
      {"single blank line renders empty", "\n", {}, "", {}},
      // The normal form drops the white space before a key that begins with
      // U+FEFF; a mark of the file's own keeps it from being read as one.
      {"first key beginning with a byte-order mark", "\v\xEF\xBB\xBF" "E=", {}, "\xEF\xBB\xBF\xEF\xBB\xBF" "E=\"\"\n", {}},
      {"later key beginning with a byte-order mark", "A=1\n \xEF\xBB\xBF" "E=2", {}, "A=1\n\xEF\xBB\xBF" "E=2\n", {}},
  };
  for (const auto& c : cases) {
    // The file is parsed once, and both render and diff work from those same lines.
    auto lines = parse_dotenv(c.file);
    EXPECT_EQ(render_pulled_env(lines, c.pulled), c.rendered) << c.name;
    EXPECT_EQ(diff_pulled_env(lines, c.pulled), c.changes) << c.name;
  }
}

// A file written back unchanged reads as the same lines: no key changes name.
TEST(RenderPulledEnv, RewrittenFileReadsAsTheSameLines) {
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"vertical tab, then a key beginning with a byte-order mark", "\v\xEF\xBB\xBF" "E="},
      {"space, then such a key", " \xEF\xBB\xBF" "A=1\nB=2\n"},
      {"no-break space, then such a key", "\xC2\xA0\xEF\xBB\xBF" "A=1"},
      {"the file's mark, then such a key", "\xEF\xBB\xBF\xEF\xBB\xBF" "A=1\n"},
      {"the file's mark, then a line beginning with another", "\xEF\xBB\xBF\xEF\xBB\xBF" "# c\nA=1"},
      {"a key that is only the mark", "\t\xEF\xBB\xBF=v"},
      {"such a key after the word export", "export \xEF\xBB\xBF" "A=1"},
      {"such a key in a multi-line entry", " \xEF\xBB\xBF" "K=\"a\nb\"\n"},
  };
  for (const auto& [name, file] : cases) {
    const auto lines = parse_dotenv(file);
    // An empty pulled map rewrites the file in normal form without changing any value.
    const std::string rewritten = render_pulled_env(lines, {});
    EXPECT_EQ(parse_dotenv(rewritten), lines) << name;
    // Rendering the rewrite again gives the same text, so the normal form is stable.
    EXPECT_EQ(render_pulled_env(parse_dotenv(rewritten), {}), rewritten) << name;
  }
}

TEST(DiffPushedEnv, IgnoresRemoteOnlyKeys) {
  EnvMap local = {{"A", "1"}, {"B", "2"}, {"C", "3"}};
  EnvMap remote = {{"A", "1"}, {"B", "old"}, {"Z", "remote only"}};
  // C exists only locally and counts as added. B differs and counts as changed. Z exists only
  // remotely and is not reported.
  EXPECT_EQ(diff_pushed_env(local, remote), (EnvChangeSet{{"C"}, {"B"}}));
  EXPECT_TRUE(diff_pushed_env({}, remote).empty());
}

// Prints the changes into a temporary file through a ColorStream on its descriptor, then reads
// back everything written.
std::string printed(output::ColorKind kind, const EnvChangeSet& changes) {
  std::FILE* file = std::tmpfile();
  output::ColorStream stream(fileno(file), kind);
  print_env_changes(stream, changes);
  // Flushed and rewound so that fread starts at the beginning of what was printed.
  std::fflush(file);
  std::rewind(file);
  std::string out;
  char buffer[256];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) out.append(buffer, n);
  std::fclose(file);
  return out;
}

TEST(PrintEnvChanges, AddedThenChanged) {
  EnvChangeSet changes{{"A", "B"}, {"C"}};
  // Added keys come first as "  + ", then changed keys as "  ~ ", one per line, and an empty set
  // prints nothing.
  EXPECT_EQ(printed(output::ColorKind::Strip, changes), "  + A\n  + B\n  ~ C\n");
  EXPECT_EQ(printed(output::ColorKind::Strip, {{}, {"C"}}), "  ~ C\n");
  EXPECT_EQ(printed(output::ColorKind::Strip, {}), "");
  // With colour passed through, added keys are green (32) and changed keys yellow (33), each reset
  // after its text.
  EXPECT_EQ(printed(output::ColorKind::PassThrough, changes),
            "  \x1b[32m+ A\x1b[0m\n  \x1b[32m+ B\x1b[0m\n  \x1b[33m~ C\x1b[0m\n");
  // The escape sequence inside the key does not reach the output in Strip mode.
  EXPECT_EQ(printed(output::ColorKind::Strip, {{"K\x1b[31m"}, {}}), "  + K\n");
}

}  // namespace
}  // namespace brv::dotenv
