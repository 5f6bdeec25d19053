// File-name completion and the "@" forms of it, against a real directory.
#include "completions/path_completion.h"

#include <gtest/gtest.h>

#include "completions/prefix_rule.h"
#include "support/temp_dir.h"

namespace brv::completions {
namespace {

using testing::TempDir;
using testing::write_file;

// Reduces candidates to their value strings in the order they were returned, so each comparison
// checks both which candidates appear and the order they are offered in.
std::vector<std::string> values(const std::vector<cli::Candidate>& candidates) {
  std::vector<std::string> out;
  for (const cli::Candidate& c : candidates) out.push_back(c.value);
  return out;
}

// Each test gets a fresh temporary directory holding two JSON files, a dot-file, a subdirectory
// with one file, and an empty subdirectory.
class PathCompletionTest : public ::testing::Test {
protected:
  PathCompletionTest() {
    write_file(dir_.path() / "data.json", "{}");
    // The leading dash makes this name sort before "data.json" and shows that a dash-led name is
    // offered like any other.
    write_file(dir_.path() / "-dash.json", "{}");
    // The dot-file is expected only when the typed word itself starts with ".", as the cases below
    // show.
    write_file(dir_.path() / ".hidden", "");
    write_file(dir_.path() / "docs" / "readme.md", "");
    // An empty directory is still offered, with a trailing "/", even though nothing lies below it.
    std::filesystem::create_directory(dir_.path() / "empty");
  }

  TempDir dir_;
};

TEST_F(PathCompletionTest, CompletesNamesAndDescendsIntoDirectories) {
  using V = std::vector<std::string>;
  struct Case {
    const char* typed;
    V expected;
  };
  // Expected lists are sorted, directories end in "/", and a typed directory part such as "docs/"
  // is kept as the prefix of every candidate below it. Matching is case-sensitive, and a directory
  // that does not exist yields nothing.
  const Case cases[] = {
      {"", V{"-dash.json", "data.json", "docs/", "empty/"}},
      {"d", V{"data.json", "docs/"}},
      {"do", V{"docs/"}},
      {"docs/", V{"docs/readme.md"}},
      {"docs/r", V{"docs/readme.md"}},
      {".", V{".hidden"}},
      {"D", V{}},  // letter case counts
      {"missing/", V{}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(values(complete_paths(c.typed, dir_.path())), c.expected) << c.typed;
  }
  // An absolute word needs no base directory: it is resolved as it stands, and the candidates keep
  // the absolute prefix.
  const std::string absolute = (dir_.path() / "docs").string() + "/";
  EXPECT_EQ(values(complete_paths(absolute, std::nullopt)), V{absolute + "readme.md"});
  // A relative word with no base directory has nothing to resolve against, so it yields no
  // candidates.
  EXPECT_TRUE(complete_paths("d", std::nullopt).empty());
}

TEST_F(PathCompletionTest, AtFormsPutTheAtBackAndOfferStdinFirst) {
  using V = std::vector<std::string>;
  struct Case {
    const char* current;
    bool with_stdin;
    V expected;
  };
  // When stdin is offered, "@-" comes before every file. It is also kept for "@-" because "-" is a
  // prefix of both "-" and "-dash.json". A word without a leading "@", an empty word, or a word
  // that is not valid UTF-8 yields nothing.
  const Case cases[] = {
      {"@", true, V{"@-", "@-dash.json", "@data.json", "@docs/", "@empty/"}},
      {"@-", true, V{"@-", "@-dash.json"}},
      {"@d", true, V{"@data.json", "@docs/"}},
      {"@", false, V{"@-dash.json", "@data.json", "@docs/", "@empty/"}},
      {"x", true, V{}},
      {"", true, V{}},
      {"@\xff", true, V{}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(values(complete_at_file_in(c.current, dir_.path(), c.with_stdin)), c.expected) << c.current;
  }
  // The stdin candidate carries "stdio" as its help text.
  EXPECT_EQ(complete_at_file_in("@", dir_.path(), true).front().help, std::optional<std::string>("stdio"));
}

// RegularFiles still offers directories, so the user can descend into them, but drops the dangling
// link. Any keeps the link, with no trailing "/". Directories lists only directories, so "docs/",
// which holds only a file, yields nothing.
TEST_F(PathCompletionTest, RegularFilesLeaveOutOtherKinds) {
  // The link points at a name that does not exist, so it is neither a regular file nor a
  // directory.
  std::filesystem::create_symlink(dir_.path() / "nowhere", dir_.path() / "dangling");
  EXPECT_EQ(values(complete_paths("", dir_.path(), PathKinds::RegularFiles)),
            (std::vector<std::string>{"-dash.json", "data.json", "docs/", "empty/"}));
  EXPECT_EQ(values(complete_paths("da", dir_.path(), PathKinds::Any)),
            (std::vector<std::string>{"dangling", "data.json"}));
  EXPECT_EQ(values(complete_paths("", dir_.path(), PathKinds::Directories)),
            (std::vector<std::string>{"docs/", "empty/"}));
  EXPECT_EQ(values(complete_paths("docs/", dir_.path(), PathKinds::Directories)), std::vector<std::string>{});
}

// The one completer of path values works from the current directory.
TEST_F(PathCompletionTest, PathValuesCompleteByTheirKind) {
  // complete_path_value reads the process's current directory, so the test switches into the temp
  // directory. Because EXPECT failures do not abort, the restore at the end always runs.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir_.path());
  EXPECT_EQ(values(complete_path_value("d", cli::ValueKind::File)), (std::vector<std::string>{"data.json", "docs/"}));
  EXPECT_EQ(values(complete_path_value("d", cli::ValueKind::Directory)), std::vector<std::string>{"docs/"});
  // A text value gets no path completion at all.
  EXPECT_TRUE(complete_path_value("d", cli::ValueKind::Text).empty());
  // A typed word that is not valid UTF-8 yields no candidates, even though "d" alone would match.
  EXPECT_TRUE(complete_path_value("d\xff", cli::ValueKind::File).empty());
  std::filesystem::current_path(before);
}

// Entries keep their input order rather than being sorted, matching is case-sensitive, and an
// empty prefix returns every entry.
TEST(PrefixRuleTest, KeepsSourceOrderAndLetterCase) {
  const std::vector<std::string> entries = {"abc", "ABC", "abd", "x"};
  EXPECT_EQ(values(prefixed_candidates(entries, "ab")), (std::vector<std::string>{"abc", "abd"}));
  EXPECT_EQ(values(prefixed_candidates(entries, "AB")), (std::vector<std::string>{"ABC"}));
  EXPECT_EQ(values(prefixed_candidates(entries, "")), entries);
  EXPECT_TRUE(prefixed_candidates({"a\xff"}, "a\xff").empty());  // the word is read as text first
}

}  // namespace
}  // namespace brv::completions
