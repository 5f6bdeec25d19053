/*
 * Checks list_git_files, which lists a project's files through git ls-files in one of two forms
 * and turns git failures into CLI errors. The Worker form runs the program with ls-files --cached
 * --others --exclude-standard and LC_ALL=C in the resolved project directory. It splits the output
 * on line ends, keeps git's quoting, and returns success with no list outside a repository. The
 * App form passes ls-files -z, reads NUL-separated names, rejects names that are not UTF-8 and
 * fails outside a repository. Both forms drop empty names and names such as .env and workers.json,
 * and an optional third argument names the git program.
 */
#include "source_tree/git_listing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "unit/commands/shared/deploy/deploy_test_util.h"

namespace brv::source_tree {
namespace {

namespace fs = std::filesystem;

using commands::shared::deploy::test::Project;
using commands::shared::deploy::test::sorted;

// Fails the test if the listing errors or reports no repository, and then returns an empty list,
// so the caller's comparison also fails instead of dereferencing an error.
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
  // The script is written outside the project directory and given mode 0755 next, so it can be run
  // directly as the git program.
  brv::testing::write_file(script, "#!/bin/sh\n" + body);
  ::chmod(script.c_str(), 0755);
  return script;
}

TEST(GitListingTest, ListsTrackedAndUntrackedFilesButNotIgnoredOrExcludedOnes) {
  Project p;
  // Only package.json and src/index.js are staged; the rest stay untracked and are still listed
  // through --others unless a rule removes them.
  p.git_init();
  p.files({"package.json", "src/index.js", ".gitignore", ".env", "workers.json", "lib/dist/x.js", "ignored.log",
           "build/out.js"});
  p.file(".gitignore", "*.log\nbuild/\n");
  p.git({"add", "package.json", "src/index.js"});
  for (GitListingForm form : {GitListingForm::Worker, GitListingForm::App}) {
    // .env, workers.json and lib/dist/x.js are not git-ignored, yet both forms drop them;
    // .gitignore itself is kept, while *.log and build/ are removed by --exclude-standard.
    EXPECT_EQ(sorted(must_list(p.dir(), form)), sorted({"package.json", "src/index.js", ".gitignore"}));
  }
}

TEST(GitListingTest, WorkerFormKeepsGitsQuotingAndAppFormReadsNulSeparatedNames) {
  Project p;
  p.git_init();
  p.files({"caf\xc3\xa9.js", "a.js"});
  // In line output git quotes a name with non-ASCII bytes as octal escapes inside double quotes,
  // and the Worker form keeps that text unchanged; the App form's -z output carries the raw bytes.
  EXPECT_EQ(sorted(must_list(p.dir(), GitListingForm::Worker)), sorted({"\"caf\\303\\251.js\"", "a.js"}));
  EXPECT_EQ(sorted(must_list(p.dir(), GitListingForm::App)), sorted({"caf\xc3\xa9.js", "a.js"}));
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
  // Outside a repository the Worker form succeeds with an empty optional, while the App form below
  // fails.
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
  // A path that does not exist, so starting the program fails before any output.
  const std::string missing = p.outside("no-such-git").string();
  auto worker = list_git_files(p.dir(), GitListingForm::Worker, missing);
  ASSERT_FALSE(worker);
  EXPECT_EQ(worker.error().kind(), CliError::Kind::IoWithHint);
  EXPECT_EQ(worker.error().message(), "Failed to run Git source discovery.");
  EXPECT_EQ(worker.error().hint(), kWorkersGitHint);
  ASSERT_NE(worker.error().source(), nullptr);
  // The Worker error keeps the OS error text as its source; the App form folds the same text into
  // its message instead.
  EXPECT_EQ(worker.error().source()->text(), "No such file or directory (os error 2)");

  auto app = list_git_files(p.dir(), GitListingForm::App, missing);
  ASSERT_FALSE(app);
  EXPECT_EQ(app.error().kind(), CliError::Kind::Api);
  EXPECT_EQ(app.error().message(), "Failed to run Git source discovery: No such file or directory (os error 2)");
  EXPECT_EQ(app.error().hint(), kAppsGitHint);
}

TEST(GitListingTest, GitThatFails) {
  Project p;
  // The script writes a padded message to stderr and exits with status 2.
  const fs::path git = fake_git(p, "printf '  fatal: something broke \\n' >&2\nexit 2\n");
  auto worker = list_git_files(p.dir(), GitListingForm::Worker, git.string());
  ASSERT_FALSE(worker);
  EXPECT_EQ(worker.error().kind(), CliError::Kind::IoWithHint);
  EXPECT_EQ(worker.error().message(), "Git source discovery failed.");
  EXPECT_EQ(worker.error().hint(), kWorkersGitHint);
  ASSERT_NE(worker.error().source(), nullptr);
  // The stderr text is trimmed of its surrounding spaces and newline and appended after the exit
  // status text.
  EXPECT_EQ(worker.error().source()->text(), "git ls-files failed with exit code: 2: fatal: something broke");

  auto app = list_git_files(p.dir(), GitListingForm::App, git.string());
  ASSERT_FALSE(app);
  EXPECT_EQ(app.error().kind(), CliError::Kind::Api);
  EXPECT_EQ(app.error().message(), "Git source discovery failed.");
  EXPECT_EQ(app.error().hint(), kAppsGitHint);
}

TEST(GitListingTest, RunsWithTheCLocaleInTheProjectAndSplitsLinesAsGitPrintsThem) {
  Project p;
  // Prints its locale, arguments and directory as "paths", with CRLF and
  // empty lines mixed in.
  const fs::path git = fake_git(p, "printf 'lc=%s\\r\\n\\n' \"$LC_ALL\"\nprintf 'arg=%s\\n' \"$@\"\n"
                                   "printf 'cwd=%s\\n' \"$(pwd -P)\"\nprintf 'sub/.env\\nlast'\n");
  auto listed = list_git_files(p.dir(), GitListingForm::Worker, git.string());
  ASSERT_TRUE(listed && listed->has_value());
  // The CRLF line comes back as lc=C, the empty line is dropped, sub/.env is dropped as excluded,
  // and the unterminated last line is kept; pwd -P resolves links, so the directory is compared in
  // canonical form.
  const std::vector<std::string> expected = {"lc=C",          "arg=ls-files",  "arg=--cached",
                                             "arg=--others",  "arg=--exclude-standard",
                                             "cwd=" + fs::canonical(p.dir()).string(), "last"};
  EXPECT_EQ(**listed, expected);

  // Prints a.js, an empty name, then its first two arguments joined, each followed by a NUL.
  const fs::path app_git = fake_git(p, "printf 'a.js\\0\\0%s\\0' \"$1$2\"\n");
  auto app = list_git_files(p.dir(), GitListingForm::App, app_git.string());
  ASSERT_TRUE(app && app->has_value());
  // The empty name is dropped, and ls-files-z shows that the App form passes ls-files and -z as
  // its first two arguments.
  EXPECT_EQ(**app, (std::vector<std::string>{"a.js", "ls-files-z"}));
}

TEST(GitListingTest, ExitStatusText) {
  platform::ExitStatus status;
  status.code = 128;
  // An ordinary exit code is written in decimal.
  EXPECT_EQ(exit_status_text(status), "exit code: 128");
  // Once cast, this code is negative as an int, and it is written as lowercase hex of its unsigned
  // bits instead of in decimal.
  status.code = static_cast<int>(0xC0000005u);
  EXPECT_EQ(exit_status_text(status), "exit code: 0xc0000005");
}

}  // namespace
}  // namespace brv::source_tree
