#include "source_tree/git_listing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "unit/commands/shared/deploy/deploy_test_util.h"

namespace brv::source_tree {
namespace {

namespace fs = std::filesystem;

using commands::shared::deploy::test::Project;
using commands::shared::deploy::test::sorted;

std::vector<std::string> must_list(const fs::path& dir, GitListingForm form) {
  auto listed = list_git_files(dir, form);
  EXPECT_TRUE(listed) << (listed ? "" : listed.error().message());
  if (!listed) return {};
  EXPECT_TRUE(listed->has_value());
  return listed->value_or(std::vector<std::string>{});
}

// A program standing in for git: a shell script with `body`.
fs::path fake_git(const Project& p, const std::string& body) {
  const fs::path script = p.outside("fake-git");
  brv::testing::write_file(script, "#!/bin/sh\n" + body);
  ::chmod(script.c_str(), 0755);
  return script;
}

TEST(GitListingTest, ListsTrackedAndUntrackedFilesButNotIgnoredOrExcludedOnes) {
  Project p;
  p.git_init();
  p.files({"package.json", "src/index.js", ".gitignore", ".env", "workers.json", "lib/dist/x.js", "ignored.log",
           "build/out.js"});
  p.file(".gitignore", "*.log\nbuild/\n");
  p.git({"add", "package.json", "src/index.js"});
  for (GitListingForm form : {GitListingForm::Worker, GitListingForm::App}) {
    EXPECT_EQ(sorted(must_list(p.dir(), form)), sorted({"package.json", "src/index.js", ".gitignore"}));
  }
}

// Names Git quotes in its line-separated listing come back as stored, in
// both forms, from a real repository (tracked and untracked alike).
TEST(GitListingTest, NamesGitWouldQuoteAreListedAsTheyAre) {
  const std::vector<std::string> names = {
      "caf\xc3\xa9.js", "with blank.js", "quote\"d.js", "tab\there.js", "line\nfeed.js", "back\\slash.js",
      "dir \xe2\x98\x83/\xe6\x97\xa5\xe6\x9c\xac.js", "ends-with-cr\r", " leading-blank.js"};
  Project p;
  p.git_init();
  p.files(names);
  p.file("plain.js");
  p.git({"add", "caf\xc3\xa9.js", "tab\there.js", "plain.js"});
  std::vector<std::string> expected = names;
  expected.push_back("plain.js");
  for (GitListingForm form : {GitListingForm::Worker, GitListingForm::App}) {
    EXPECT_EQ(sorted(must_list(p.dir(), form)), sorted(expected)) << (form == GitListingForm::App ? "app" : "worker");
  }
}

TEST(GitListingTest, WorkerFormReadsNamesThatAreNotUtf8Leniently) {
  Project p;
  p.git_init();
  p.files({"bad\xff.js", "a.js"});
  EXPECT_EQ(sorted(must_list(p.dir(), GitListingForm::Worker)), sorted({"bad\xef\xbf\xbd.js", "a.js"}));
}

TEST(GitListingTest, AppFormRefusesNamesThatAreNotUtf8) {
  Project p;
  p.git_init();
  p.files({"bad\xff.js"});
  auto listed = list_git_files(p.dir(), GitListingForm::App);
  ASSERT_FALSE(listed);
  EXPECT_EQ(listed.error().kind(), CliError::Kind::Api);
  EXPECT_EQ(listed.error().message(), "Git source discovery returned a non-UTF-8 filename.");
  EXPECT_EQ(listed.error().hint(), kAppsGitHint);
}

TEST(GitListingTest, OutsideARepository) {
  Project p;
  p.file("package.json");
  auto worker = list_git_files(p.dir(), GitListingForm::Worker);
  ASSERT_TRUE(worker);
  EXPECT_FALSE(worker->has_value());

  auto app = list_git_files(p.dir(), GitListingForm::App);
  ASSERT_FALSE(app);
  EXPECT_EQ(app.error().kind(), CliError::Kind::Api);
  EXPECT_EQ(app.error().message(), "App source directory is not in a Git repository.");
  EXPECT_EQ(app.error().hint(), kAppsGitHint);
}

TEST(GitListingTest, GitThatCannotBeStarted) {
  Project p;
  const std::string missing = p.outside("no-such-git").string();
  auto worker = list_git_files(p.dir(), GitListingForm::Worker, missing);
  ASSERT_FALSE(worker);
  EXPECT_EQ(worker.error().kind(), CliError::Kind::IoWithHint);
  EXPECT_EQ(worker.error().message(), "Failed to run Git source discovery.");
  EXPECT_EQ(worker.error().hint(), kWorkersGitHint);
  ASSERT_NE(worker.error().source(), nullptr);
  EXPECT_EQ(worker.error().source()->text(), "No such file or directory (os error 2)");

  auto app = list_git_files(p.dir(), GitListingForm::App, missing);
  ASSERT_FALSE(app);
  EXPECT_EQ(app.error().kind(), CliError::Kind::Api);
  EXPECT_EQ(app.error().message(), "Failed to run Git source discovery: No such file or directory (os error 2)");
  EXPECT_EQ(app.error().hint(), kAppsGitHint);
}

TEST(GitListingTest, GitThatFails) {
  Project p;
  const fs::path git = fake_git(p, "printf '  fatal: something broke \\n' >&2\nexit 2\n");
  auto worker = list_git_files(p.dir(), GitListingForm::Worker, git.string());
  ASSERT_FALSE(worker);
  EXPECT_EQ(worker.error().kind(), CliError::Kind::IoWithHint);
  EXPECT_EQ(worker.error().message(), "Git source discovery failed.");
  EXPECT_EQ(worker.error().hint(), kWorkersGitHint);
  ASSERT_NE(worker.error().source(), nullptr);
  EXPECT_EQ(worker.error().source()->text(), "git ls-files failed with exit code: 2: fatal: something broke");

  auto app = list_git_files(p.dir(), GitListingForm::App, git.string());
  ASSERT_FALSE(app);
  EXPECT_EQ(app.error().kind(), CliError::Kind::Api);
  EXPECT_EQ(app.error().message(), "Git source discovery failed.");
  EXPECT_EQ(app.error().hint(), kAppsGitHint);
}

TEST(GitListingTest, RunsWithTheCLocaleInTheProjectAndSplitsAtNulCharacters) {
  Project p;
  // Prints its locale, arguments and directory as "paths", NUL-separated,
  // with empty pieces and an excluded path mixed in.
  const fs::path git = fake_git(p, "printf 'lc=%s\\0\\0' \"$LC_ALL\"\nprintf 'arg=%s\\0' \"$@\"\n"
                                   "printf 'cwd=%s\\0' \"$(pwd -P)\"\nprintf 'sub/.env\\0two\\nlines\\r\\0last'\n");
  const std::vector<std::string> expected = {"lc=C",         "arg=ls-files", "arg=-z", "arg=--cached",
                                             "arg=--others", "arg=--exclude-standard",
                                             "cwd=" + fs::canonical(p.dir()).string(), "two\nlines\r", "last"};
  for (GitListingForm form : {GitListingForm::Worker, GitListingForm::App}) {
    auto listed = list_git_files(p.dir(), form, git.string());
    ASSERT_TRUE(listed && listed->has_value());
    EXPECT_EQ(**listed, expected);
  }
}

TEST(GitListingTest, ExitStatusText) {
  platform::ExitStatus status;
  status.code = 128;
  EXPECT_EQ(exit_status_text(status), "exit code: 128");
  status.code = static_cast<int>(0xC0000005u);
  EXPECT_EQ(exit_status_text(status), "exit code: 0xc0000005");
}

}  // namespace
}  // namespace brv::source_tree
