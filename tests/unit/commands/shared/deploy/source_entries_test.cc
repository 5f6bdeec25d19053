/*
 * Tests collect_source_entries, which takes a project listing, from walk_source_files or from
 * list_git_files in the Worker form, and checks each entry, expanding links to directories into
 * entries under the link's own path. Its last argument is true only for the walk, and the tests
 * show it changes what an expansion keeps: dot-directories are dropped when walked, while under
 * Git only listed files appear. Links leading outside the project, to excluded or Git-ignored
 * files, or nowhere fail with User or Io errors. resolve_source_file's path rules and
 * push_source_entry's limit of kMaxSourceEntries are tested directly.
 */
#include "commands/shared/deploy/source_entries.h"

#include <gtest/gtest.h>

#include "deploy_test_util.h"
#include "source_tree/git_listing.h"
#include "source_tree/project_walk.h"

namespace brv::commands::shared::deploy {
namespace {

namespace fs = std::filesystem;

using test::Project;
using test::sorted;

using Entries = std::vector<std::string>;

// The entries from the walk of the project (`git` false) or from its Git
// listing, or the error.
Result<Entries> collect(const Project& p, bool git) {
  std::vector<std::string> listed;
  if (git) {
    // A listing error is returned as it is, so the tests see Git's own failures.
    auto from_git = source_tree::list_git_files(p.dir(), source_tree::GitListingForm::Worker);
    if (!from_git) return from_git.error();
    listed = from_git->value();
  } else {
    BRV_TRY(listed, source_tree::walk_source_files(p.dir()));
  }
  // !git tells the collection that the listing came from the walk.
  return collect_source_entries(p.dir(), listed, !git);
}

// Records a non-fatal failure and returns an empty list, so the caller's comparison also shows
// what went wrong.
Entries must_collect(const Project& p, bool git) {
  auto entries = collect(p, git);
  EXPECT_TRUE(entries) << (entries ? "" : entries.error().message());
  return entries ? *entries : Entries{};
}

// The hint is compared only when one is given; the ASSERT returns from this helper only.
void expect_error(const Result<Entries>& result, CliError::Kind kind, const std::string& message,
                  const std::optional<std::string>& hint = std::nullopt) {
  ASSERT_FALSE(result) << "expected: " << message;
  EXPECT_EQ(result.error().kind(), kind);
  EXPECT_EQ(result.error().message(), message);
  if (hint) {
    EXPECT_EQ(result.error().hint(), hint);
  }
}

// The expansion lists "shared" itself and then lib's children depth-first in byte order:
// ".dotfile" < "B.js" < "a" < "a/x.js" < "a.js" < "b.js", so a directory's contents follow it
// directly. .hidden, dist, node_modules, .env, .git and workers.json are left out.
TEST(SourceEntriesTest, LinkedDirectoryIsExpandedInByteOrderWithoutDotDirectoriesWhenWalked) {
  Project p;
  p.files({"package.json", "lib/b.js", "lib/B.js", "lib/a/x.js", "lib/a.js", "lib/.hidden/h.js", "lib/.dotfile",
           "lib/dist/d.js", "lib/node_modules/m.js", "lib/.env", "lib/.git/config", "lib/workers.json"});
  p.link("shared", "lib");
  const Entries entries = must_collect(p, false);
  // The walk's own order is the file system's; the expansion's is fixed.
  const auto at = std::find(entries.begin(), entries.end(), "shared");
  ASSERT_NE(at, entries.end());
  // Takes the six entries from "shared" on; the seventh, shared/b.js, is checked on its own.
  const Entries expansion(at, at + 6);
  EXPECT_EQ(expansion, (Entries{"shared", "shared/.dotfile", "shared/B.js", "shared/a", "shared/a/x.js", "shared/a.js"}))
      << "then shared/b.js";
  EXPECT_EQ(*(at + 6), "shared/b.js");
  // 1 + 5 walked files + 7 expansion entries = 13.
  EXPECT_EQ(entries.size(), 6u + 7u);  // package.json and lib's 5 walked files, then the 7 of the expansion
}

// Under Git, ignored.log is not in the expansion while the dot-directory .config is;
// nothing-listed leads to a directory with no listed files and adds no entry at all, not even
// itself.
TEST(SourceEntriesTest, UnderGitOnlyListedFilesAppearInAnExpansion) {
  Project p;
  p.git_init();
  p.files({"package.json", "lib/a.js", "lib/.config/c.json", "lib/ignored.log", "empty/untracked.log"});
  p.file(".gitignore", "*.log\n");
  p.link("shared", "lib");
  p.link("nothing-listed", "empty");
  EXPECT_EQ(sorted(must_collect(p, true)),
            sorted({"package.json", ".gitignore", "lib/a.js", "lib/.config/c.json", "shared", "shared/.config",
                    "shared/.config/c.json", "shared/a.js"}));
}

// Inside its own expansion the link root is met again and is neither expanded nor listed a second
// time.
TEST(SourceEntriesTest, LinkToTheProjectRootIsExpandedOnce) {
  Project p;
  p.files({"package.json", "src/a.js"});
  p.link("root", ".");
  EXPECT_EQ(sorted(must_collect(p, false)),
            sorted({"package.json", "src/a.js", "root", "root/package.json", "root/src", "root/src/a.js"}));
}

// A link to a file stays one entry under the link's path; its target is listed on its own.
TEST(SourceEntriesTest, LinkedFileKeepsTheLinkPath) {
  Project p;
  p.files({"package.json", "lib/real.js"});
  p.link("alias.js", "lib/real.js");
  EXPECT_EQ(sorted(must_collect(p, false)), sorted({"package.json", "lib/real.js", "alias.js"}));
}

// An excluded-target link met only inside an expansion is dropped silently, but a listed link to
// .env is an error, both under Git and when walked.
TEST(SourceEntriesTest, LinkToAnExcludedFile) {
  Project p;
  p.git_init();
  p.files({"package.json", ".env", "lib/a.js"});
  p.file(".gitignore", "lib/env-link\n");
  p.link("lib/env-link", "../.env");  // not listed itself, but met inside the expansion: left out
  p.link("shared", "lib");
  const Entries nested = must_collect(p, true);
  EXPECT_EQ(std::count(nested.begin(), nested.end(), "shared/env-link"), 0);
  EXPECT_EQ(std::count(nested.begin(), nested.end(), "shared/a.js"), 1);

  p.link("env-link", ".env");
  expect_error(collect(p, true), CliError::Kind::User, "Source link targets an excluded file: env-link",
               "Move the linked content to a deployable path before deploying.");

  Project walked;
  walked.files({"package.json", ".env"});
  walked.link("env-link", ".env");
  expect_error(collect(walked, false), CliError::Kind::User, "Source link targets an excluded file: env-link");
}

// Unlike the excluded-target case, a link leading outside the project is an error even when met
// only inside an expansion; the message gives the path through the link, shared/up, not lib/up.
TEST(SourceEntriesTest, LinkOutsideTheProject) {
  Project p;
  p.file("package.json");
  brv::testing::write_file(p.outside("secret.txt"), "secret");
  p.link("secret", p.outside("secret.txt").string());
  expect_error(collect(p, false), CliError::Kind::User,
               "Source link points outside the project: " + (p.dir() / "secret").string(),
               "Move the linked files into the project directory before deploying.");

  // Also through a relative link met inside a linked directory.
  Project q;
  q.git_init();
  q.files({"package.json", "lib/a.js"});
  brv::testing::write_file(q.outside("secret.txt"), "secret");
  q.file(".gitignore", "lib/up\n");
  q.link("lib/up", "../../secret.txt");
  q.link("shared", "lib");
  expect_error(collect(q, true), CliError::Kind::User,
               "Source link points outside the project: " + (q.dir() / "shared/up").string());
}

// Under Git a listed link to an ignored file is refused; the walk ignores .gitignore and keeps
// both the link and notes.log.
TEST(SourceEntriesTest, LinkToAGitIgnoredFile) {
  Project p;
  p.git_init();
  p.files({"package.json", "notes.log"});
  p.file(".gitignore", "*.log\n");
  p.link("notes", "notes.log");
  expect_error(collect(p, true), CliError::Kind::User, "Source link targets a Git-ignored file: notes",
               "Add the target to Git or use --no-git to include it.");
  EXPECT_EQ(sorted(must_collect(p, false)), sorted({"package.json", ".gitignore", "notes.log", "notes"}));
}

// The index still lists gone.js, so inspection fails with Io and keeps the underlying error as its
// source.
TEST(SourceEntriesTest, FileDeletedButStillInTheIndex) {
  Project p;
  p.git_init();
  p.files({"package.json", "gone.js"});
  p.git({"add", "."});
  fs::remove(p.dir() / "gone.js");
  auto result = collect(p, true);
  expect_error(result, CliError::Kind::Io, "Failed to inspect source path gone.js");
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().source(), nullptr);
}

// The Worker listing form quotes non-ASCII names, and the quoted text reaches inspection as a path
// that does not exist.
TEST(SourceEntriesTest, QuotedGitNameCannotBeInspected) {
  Project p;
  p.git_init();
  p.files({"package.json", "caf\xc3\xa9.js"});
  expect_error(collect(p, true), CliError::Kind::Io, "Failed to inspect source path \"caf\\303\\251.js\"");
}

TEST(SourceEntriesTest, DanglingLink) {
  Project p;
  p.file("package.json");
  p.link("dangling", "missing.js");
  auto result = collect(p, false);
  expect_error(result, CliError::Kind::Io, "Failed to resolve source path " + (p.dir() / "dangling").string());
}

// resolve_source_file takes the project directory, its canonical path and an entry; absolute
// paths, backslashes, ".." components and a leading "./" are all refused with the same User error,
// while an inner "./" or a doubled slash is normalised to the path under the canonical root.
TEST(SourceEntriesTest, UnsafePathsAreRefused) {
  Project p;
  p.files({"a/b.js", "b.js"});
  const fs::path root = fs::canonical(p.dir());
  for (const char* path : {"/etc/passwd", "\\x", "../project/b.js", "a/../b.js", "./b.js", "a\\..\\b.js", ".."}) {
    auto result = resolve_source_file(p.dir(), root, path);
    ASSERT_FALSE(result) << path;
    EXPECT_EQ(result.error().kind(), CliError::Kind::User) << path;
    EXPECT_EQ(result.error().message(), "Unsafe source file path.") << path;
    EXPECT_EQ(result.error().hint(), "Deploy files within the project directory.");
  }
  const std::pair<const char*, const char*> safe[] = {{"a/./b.js", "a/b.js"}, {"a//b.js", "a/b.js"}, {"b.js", "b.js"}};
  for (const auto& [path, expected] : safe) {
    auto result = resolve_source_file(p.dir(), root, path);
    ASSERT_TRUE(result) << path << ": " << result.error().message();
    EXPECT_EQ(*result, root / expected) << path;
  }
}

// With one slot left the push succeeds; the next fails with a User error and adds nothing, so the
// size stays at the limit.
TEST(SourceEntriesTest, EntryLimit) {
  SourceEntryContext context;
  context.entries.assign(kMaxSourceEntries - 1, "x");
  EXPECT_TRUE(push_source_entry(context, "last"));
  Status over = push_source_entry(context, "one-more");
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().kind(), CliError::Kind::User);
  EXPECT_EQ(over.error().message(), "Source archive contains too many entries.");
  EXPECT_EQ(over.error().hint(), "Remove files or symlinked directories from the project.");
  EXPECT_EQ(context.entries.size(), kMaxSourceEntries);
}

// 1 + 999 + 99 × (1 + 999) = 100000 entries reach the limit exactly; extra.js then makes 100001.
TEST(SourceEntriesTest, ExpandedEntriesCountTowardsTheLimit) {
  Project p;
  p.file("package.json");
  for (int i = 0; i < 999; ++i) p.file("lib/f" + std::to_string(i));
  for (int i = 0; i < 99; ++i) p.link("l" + std::to_string(i), "lib");
  // 1 + 999 walked files + 99 expansions of 1 + 999 entries.
  auto exact = collect(p, false);
  ASSERT_TRUE(exact) << exact.error().message();
  EXPECT_EQ(exact->size(), kMaxSourceEntries);

  p.file("extra.js");
  expect_error(collect(p, false), CliError::Kind::User, "Source archive contains too many entries.");
}

// A project directory that cannot be resolved fails with Io before any entry is looked at.
TEST(SourceEntriesTest, UnreadableProjectDirectory) {
  Project p;
  auto result = collect_source_entries(p.dir() / "missing", {"a.js"}, true);
  expect_error(result, CliError::Kind::Io, "Failed to resolve project directory " + (p.dir() / "missing").string());
}

}  // namespace
}  // namespace brv::commands::shared::deploy
