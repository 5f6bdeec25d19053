/*
 * Checks the SKILL.md loader, renderer and page-ID writer against each other. load_skill_directory
 * turns a directory's SKILL.md into a SkillDocument or into an error with exit code 1.
 * render_skill_md produces text that both the loader and a YAML 1.1 reader read back unchanged.
 * set_skill_page_id rewrites only the page-ID lines of an existing file in place. Each case writes
 * its own SKILL.md into a fresh TempDir, and split_skill_md pulls the frontmatter out of written
 * text for the YAML 1.1 reader.
 */
#include "commands/skills/skill_md.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "error/cli_error.h"
#include "support/temp_dir.h"
#include "support/yaml11_reader.h"

namespace brv::commands::skills {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

// One row of the loader table: the raw file text, and either the exact refusal message or the
// document the loader must return.
struct LoadCase {
  std::string name;
  std::string text;
  std::string error;  // empty: loads
  // Compared only when `error` is empty; refusal rows leave it default-constructed.
  SkillDocument expected{};
};

TEST(SkillMdTest, LoadsOrRefusesEachShape) {
  const std::vector<LoadCase> cases = {
      {"plain", "---\nname: a\ndescription: d\n---\nbody\n", "", {"a", "d", "body\n", std::nullopt}},
      {"crlf opening", "---\r\nname: a\r\n---\r\n\r\nx", "", {"a", "", "x", std::nullopt}},
      {"bom", "\xEF\xBB\xBF---\nname: a\n---\n", "SKILL.md does not start with a `---` frontmatter block.", {}},
      {"blank line first", "\n---\nname: a\n---\n", "SKILL.md does not start with a `---` frontmatter block.", {}},
      {"hyphens and space", "--- \nname: a\n---\n", "SKILL.md does not start with a `---` frontmatter block.", {}},
      {"no closing", "---\nname: a\n--- \n----\n", "SKILL.md frontmatter has no closing `---` line.", {}},
      {"closing last line", "---\nname: a\n---", "", {"a", "", "", std::nullopt}},
      {"one blank line removed", "---\nname: a\n---\n\n\nword", "", {"a", "", "\nword", std::nullopt}},
      {"empty frontmatter", "---\n---\nbody\n", "SKILL.md frontmatter is missing a `name`.", {}},
      {"blank name", "---\nname: \"  \"\n---\n", "SKILL.md frontmatter is missing a `name`.", {}},
      {"other key ignored", "---\nname: a\nlicense: MIT\n---\nb", "", {"a", "", "b", std::nullopt}},
      {"duplicate name", "---\nname: a\nname: b\n---\n",
       "Failed to parse SKILL.md frontmatter as YAML: duplicate field `name` at line 2 column 1", {}},
      {"sequence root", "---\n- a\n- b\n---\n",
       "Failed to parse SKILL.md frontmatter as YAML: invalid type: sequence, expected struct FrontmatterIn", {}},
      {"scalar root", "---\njust text\n---\n",
       "Failed to parse SKILL.md frontmatter as YAML: invalid type: string, expected struct FrontmatterIn", {}},
      {"null page id", "---\nname: a\nbrivel_page_id: ~\n---\nb", "", {"a", "", "b", std::nullopt}},
      {"blank page id", "---\nname: a\nbrivel_page_id: '  '\n---\nb", "", {"a", "", "b", std::nullopt}},
      {"deep brackets", "---\nname: a\nx: " + std::string(100000, '[') + "\n---\n",
       "Failed to parse SKILL.md frontmatter as YAML: recursion limit exceeded", {}},
      {"deep sequences", [] {
         // Builds `x:` followed by 50000 "- " on one line, which nests 50000 block sequences. The
         // loader must refuse this with the recursion-limit message, just as it refuses 100000
         // open brackets.
         std::string s = "---\nname: a\nx:\n";
         for (int i = 0; i < 50000; ++i) s += "- ";
         return s + "z\n---\n";
       }(), "Failed to parse SKILL.md frontmatter as YAML: recursion limit exceeded", {}},
      {"page id kept as written", "---\nname: ' a'\nbrivel_page_id: abc\n---\nb", "", {" a", "", "b", "abc"}},
      // The frontmatter is one document: nothing may follow its root node.
      {"line after a flow mapping", "---\n{name: a, description: D}\nbrivel_page_id: P\n---\nb",
       "Failed to parse SKILL.md frontmatter as YAML: unexpected content after the frontmatter's root node at line 2 "
       "column 1",
       {}},
      {"line after a document end", "---\nname: a\n...\nbrivel_page_id: P\n---\nb",
       "Failed to parse SKILL.md frontmatter as YAML: unexpected content after the frontmatter's root node at line 3 "
       "column 1",
       {}},
      {"line after an indented mapping", "---\n  name: a\n  description: D\nbrivel_page_id: P\n---\nb",
       "Failed to parse SKILL.md frontmatter as YAML: unexpected content after the frontmatter's root node at line 3 "
       "column 1",
       {}},
      // A comma outside any collection is a document of its own, not the
      // endless run of them the YAML reader's own list makes of it.
      {"a comma alone", "---\n,\n---\nb",
       "Failed to parse SKILL.md frontmatter as YAML: unexpected content after the frontmatter's root node at line 1 "
       "column 1",
       {}},
      {"a comma after a flow mapping", "---\n{name: a, description: D}\n, x\n---\nb",
       "Failed to parse SKILL.md frontmatter as YAML: unexpected content after the frontmatter's root node at line 2 "
       "column 1",
       {}},
      {"flow mapping alone", "---\n{name: a, description: D}\n---\nb", "", {"a", "D", "b", std::nullopt}},
      {"document end alone", "---\nname: a\n...\n# done\n---\nb", "", {"a", "", "b", std::nullopt}},
  };
  // A fresh TempDir per case keeps one case's SKILL.md from being read by the next.
  for (const LoadCase& c : cases) {
    TempDir dir;
    write_file(dir.path() / "SKILL.md", c.text);
    Result<SkillDocument> loaded = load_skill_directory(dir.path());
    if (c.error.empty()) {
      // An ASSERT inside the loop ends the whole test at the first failing case; the case name and
      // the loader's message say which case failed.
      ASSERT_TRUE(loaded) << c.name << ": " << loaded.error().message();
      EXPECT_EQ(*loaded, c.expected) << c.name;
    } else {
      ASSERT_FALSE(loaded) << c.name;
      EXPECT_EQ(loaded.error().message(), c.error) << c.name;
      // Every refusal in the table, whether a delimiter, key or YAML error, maps to exit code 1.
      EXPECT_EQ(exit_code(loaded.error()), 1) << c.name;
    }
  }
}

// With no SKILL.md at all, the message quotes the directory in backticks, and the error carries a
// hint that starts with the stated sentence.
TEST(SkillMdTest, AMissingOrUnreadableFileIsRefusedWithItsPath) {
  TempDir dir;
  Result<SkillDocument> missing = load_skill_directory(dir.path());
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "No SKILL.md found in `" + dir.path().string() + "`.");
  ASSERT_TRUE(missing.error().hint());
  EXPECT_NE(missing.error().hint()->find("A skill directory must contain a SKILL.md file. See "), std::string::npos);

  // A SKILL.md that exists but that the loader cannot read as text fails with "Failed to read" and
  // the file path, before any frontmatter check runs.
  write_file(dir.path() / "SKILL.md", "---\nname: \xff\n---\n");
  Result<SkillDocument> invalid = load_skill_directory(dir.path());
  ASSERT_FALSE(invalid);
  EXPECT_EQ(invalid.error().message(), "Failed to read " + (dir.path() / "SKILL.md").string());
}

// Each document is rendered, read by a YAML 1.1 reader, written, and loaded again. Name,
// description and page ID must come back exactly. The body loses its trailing newlines and gets
// exactly one back, so "# Title\n\nBody\n\n\n" returns as "# Title\n\nBody\n".
TEST(SkillMdTest, RenderedTextLoadsBackToTheSameSkill) {
  const std::vector<SkillDocument> skills = {
      {"my-skill", "Does things.", "# Title\n\nBody\n\n\n", "01234567-89ab-cdef-0123-456789abcdef"},
      {"a", "", "", std::nullopt},
      {"a", "line one\nline two\n", "x", std::nullopt},
      {"a", "  leading\n\ntrailing  \n\n", "x", std::nullopt},
      {"a", "key: value # not a comment", "x", std::nullopt},
      {"a", "null", "x", "true"},
      {"a", "- dash \"quote\" 'single' \\ back\ttab", "x", std::nullopt},
      {"a", "ctrl \x01 and \r carriage", "x", std::nullopt},
      {"a", "Ünïcödé — ✓", "body\r\n", std::nullopt},
      // YAML 1.1 readers take these for a value key, a merge key, dates and
      // line breaks when they are plain.
      {"2024-05-01", "=", "x", "2001-12-14 21:59:43 Z"},
      {"a", "<<", "x", std::nullopt},
      {"a", "line\xE2\x80\xA8separator", "x", std::nullopt},
      {"a", "next\xC2\x85line", "x", std::nullopt},
      {"a", "2024-05-01", "x", std::nullopt},
      {"a", "\n", "x", std::nullopt},
      {"a", "  indented\nblock\n\n", "x", std::nullopt},
  };
  for (const SkillDocument& skill : skills) {
    Result<std::string> text = render_skill_md(skill);
    ASSERT_TRUE(text) << skill.description;
    // A YAML 1.1 reader reads the same texts back.
    const testing::Yaml11Reading yaml11 = testing::read_yaml11(std::string(split_skill_md(*text)->frontmatter));
    ASSERT_TRUE(yaml11.ok) << yaml11.error << "\n" << *text;
    EXPECT_EQ(yaml11.value["name"], skill.name) << *text;
    EXPECT_EQ(yaml11.value["description"], skill.description) << *text;
    // The page ID is compared only when it is set, because render leaves the line out when it is
    // empty (see the first render expectation below).
    if (skill.brivel_page_id) {
      EXPECT_EQ(yaml11.value["brivel_page_id"], *skill.brivel_page_id) << *text;
    }
    TempDir dir;
    write_file(dir.path() / "SKILL.md", *text);
    Result<SkillDocument> loaded = load_skill_directory(dir.path());
    ASSERT_TRUE(loaded) << *text << loaded.error().message();
    EXPECT_EQ(loaded->name, skill.name) << *text;
    EXPECT_EQ(loaded->description, skill.description) << *text;
    EXPECT_EQ(loaded->brivel_page_id, skill.brivel_page_id) << *text;
    std::string body = skill.body;
    while (!body.empty() && body.back() == '\n') body.pop_back();
    // Only '\n' is stripped before one is added back, so "body\r\n" becomes "body\r" and then
    // "body\r\n" again. An empty or newline-only body expects "".
    EXPECT_EQ(loaded->body, body.empty() ? "" : body + "\n") << *text;
  }
}

// Keys are written in a fixed order: name, description, then brivel_page_id only when it is set.
// An empty body leaves nothing after the closing line. A non-empty body gets one blank line before
// it and its trailing newlines cut to one, so "x\n\n\n" becomes "\nx\n".
TEST(SkillMdTest, RenderShapesTheFrontmatterAndBody) {
  EXPECT_EQ(*render_skill_md({"a", "d", "", std::nullopt}), "---\nname: a\ndescription: d\n---\n");
  EXPECT_EQ(*render_skill_md({"a", "d", "x\n\n\n", "p"}),
            "---\nname: a\ndescription: d\nbrivel_page_id: p\n---\n\nx\n");
  // Texts another YAML reader would type otherwise are quoted.
  for (const std::string word :
       {"true", "Yes", "off", "null", "123", "1.5e3", "0x1F", ".inf", "1:30", "", "=", "<<", "2024-05-01"}) {
    // Every word here, including the empty string, is written in double quotes, because a reader
    // could type it as a bool, null, number, time, date, value key or merge key.
    EXPECT_EQ(*render_skill_md({"a", word, "", std::nullopt}), "---\nname: a\ndescription: \"" + word + "\"\n---\n")
        << word;
  }
  // The quoting rule applies to the name as well. A description such as "3 ways to win", which
  // starts with a digit but is not a number, stays plain.
  EXPECT_EQ(*render_skill_md({"yes", "3 ways to win", "", std::nullopt}),
            "---\nname: \"yes\"\ndescription: 3 ways to win\n---\n");
}

// A rewrite case: the full file text before set_skill_page_id runs, and the exact text it must
// leave.
struct PageIdCase {
  std::string name;
  std::string before;
  std::string after;
};

// Every top-level brivel_page_id line is removed, whether its key is plain or quoted and whether
// spaces or a tab come before the colon. A single new line is added last in the frontmatter. Keys
// that only start with the same name, and indented lines, stay where they are. Body bytes,
// including "  \r\n", are kept. In a CRLF file the untouched lines keep \r\n, and the added line
// ends in \n.
TEST(SkillMdTest, SetPageIdReplacesOnlyThePageIdLines) {
  const std::vector<PageIdCase> cases = {
      {"added last", "---\nname: a\ndescription: d\n---\nbody\n",
       "---\nname: a\ndescription: d\nbrivel_page_id: P\n---\nbody\n"},
      {"replaced and moved last", "---\nbrivel_page_id: old\nname: a\n---\n\nbody  \r\n",
       "---\nname: a\nbrivel_page_id: P\n---\n\nbody  \r\n"},
      {"quoted keys with spaces", "---\n\"brivel_page_id\" : x\n'brivel_page_id'\t: y\nname: a\n---\n",
       "---\nname: a\nbrivel_page_id: P\n---\n"},
      {"longer key and indented kept", "---\nbrivel_page_idx: 1\n  brivel_page_id: 2\nname: a\n---\n",
       "---\nbrivel_page_idx: 1\n  brivel_page_id: 2\nname: a\nbrivel_page_id: P\n---\n"},
      {"crlf file keeps its endings", "---\r\nname: a\r\nbrivel_page_id: o\r\n---\r\nx\r\n",
       "---\r\nname: a\r\nbrivel_page_id: P\n---\r\nx\r\n"},
  };
  for (const PageIdCase& c : cases) {
    TempDir dir;
    const fs::path file = dir.path() / "SKILL.md";
    write_file(file, c.before);
    ::chmod(file.c_str(), 0640);
    ASSERT_TRUE(set_skill_page_id(file, "P")) << c.name;
    EXPECT_EQ(read_file(file), c.after) << c.name;
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << c.name;
    // After the rewrite, SKILL.md must be the only entry in the directory.
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      EXPECT_EQ(entry.path().filename(), "SKILL.md") << c.name;
    }
  }
}

// A frontmatter that would not read the added line back stays as it was.
TEST(SkillMdTest, SetPageIdRefusesAFrontmatterThatCannotTakeTheLine) {
  // In the first three cases, appending a top-level line would leave content after the
  // frontmatter's root node: after a flow mapping, after a `...` document end, or after an
  // indented mapping. Each is refused. A block scalar followed by a new top-level line is valid
  // YAML, so that case must succeed.
  const std::pair<std::string, std::string> cases[] = {
      {"---\n{name: a, description: D}\n---\nbody\n", "is not valid YAML: unexpected content after"},
      {"---\nname: a\n...\n---\nbody\n", "is not valid YAML: unexpected content after"},
      {"---\n  name: a\n  description: D\n---\nbody\n", "is not valid YAML: unexpected content after"},
      {"---\nname: a\ndescription: |\n  text\n---\nbody\n", ""},
  };
  for (const auto& [before, complaint] : cases) {
    TempDir dir;
    const fs::path file = dir.path() / "SKILL.md";
    write_file(file, before);
    Status status = set_skill_page_id(file, "P");
    // An empty complaint marks the case that must succeed and load back with the new page ID.
    if (complaint.empty()) {
      ASSERT_TRUE(status) << before << status.error().message();
      EXPECT_EQ(load_skill_directory(dir.path())->brivel_page_id, "P");
      continue;
    }
    ASSERT_FALSE(status) << before;
    EXPECT_NE(status.error().message().find(complaint), std::string::npos) << status.error().message();
    // A refused rewrite leaves the file byte for byte as it was written.
    EXPECT_EQ(read_file(file), before);
  }
}

// The page ID line follows the rule of every other frontmatter value: plain
// when YAML 1.1 and 1.2 readers both read the text back, quoted otherwise.
TEST(SkillMdTest, SetPageIdWritesAPageIdEveryReaderReadsBack) {
  // A UUID stays plain. Bool and null words, hex, dates, underscored numbers, ` #`, `: ` and
  // single quotes are double-quoted. A character that needs it is written as a YAML escape inside
  // the double quotes.
  const std::pair<std::string, std::string> cases[] = {
      {"01234567-89ab-cdef-0123-456789abcdef", "brivel_page_id: 01234567-89ab-cdef-0123-456789abcdef"},
      {"true", "brivel_page_id: \"true\""},
      {"no", "brivel_page_id: \"no\""},
      {"0x1F", "brivel_page_id: \"0x1F\""},
      {"2024-01-01", "brivel_page_id: \"2024-01-01\""},
      {"x\xE2\x80\xA8y", "brivel_page_id: \"x\\Ly\""},
      {"null", "brivel_page_id: \"null\""},
      {"1_000", "brivel_page_id: \"1_000\""},
      {"p #comment", "brivel_page_id: \"p #comment\""},
      {"a: b", "brivel_page_id: \"a: b\""},
      {"'q'", "brivel_page_id: \"'q'\""},
  };
  // Each page ID is checked three ways: the exact line written, the YAML 1.1 reader's value, and
  // the loader's value.
  for (const auto& [page_id, line] : cases) {
    TempDir dir;
    const fs::path file = dir.path() / "SKILL.md";
    write_file(file, "---\nname: a\n---\nbody\n");
    ASSERT_TRUE(set_skill_page_id(file, page_id)) << page_id;
    const std::string text = read_file(file);
    EXPECT_EQ(text, "---\nname: a\n" + line + "\n---\nbody\n");
    const testing::Yaml11Reading yaml11 = testing::read_yaml11(std::string(split_skill_md(text)->frontmatter));
    ASSERT_TRUE(yaml11.ok) << yaml11.error << "\n" << text;
    EXPECT_EQ(yaml11.value["brivel_page_id"], page_id) << text;
    Result<SkillDocument> loaded = load_skill_directory(dir.path());
    ASSERT_TRUE(loaded) << loaded.error().message();
    EXPECT_EQ(loaded->brivel_page_id, page_id) << text;
  }
}

// A file with no closing line gets the same message the loader gives, and the file is not touched.
TEST(SkillMdTest, SetPageIdRefusesABrokenFileAndLeavesItAlone) {
  TempDir dir;
  const fs::path file = dir.path() / "SKILL.md";
  write_file(file, "---\nname: a\n");
  Status status = set_skill_page_id(file, "P");
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().message(), "SKILL.md frontmatter has no closing `---` line.");
  EXPECT_EQ(read_file(file), "---\nname: a\n");
}

}  // namespace
}  // namespace brv::commands::skills
