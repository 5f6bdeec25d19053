// `brv apps new` against the fake service standing in for the archive host:
// the cookbook branch check, the app template's directory extracted into a
// new project, and the next steps.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/brv_runner.h"
#include "support/fake_brivel.h"
#include "support/fake_programs.h"
#include "support/raw_tar.h"
#include "support/temp_dir.h"

namespace brv::testing {
namespace {

namespace fs = std::filesystem;

// Serves a gzip tarball built in memory at the cookbook's branch archive path and points all three
// template URLs at the same local server. Each test runs `apps new` with fake package managers
// first on PATH. It then checks the files extracted into the work directory, the tail of standard
// error and the recorded program calls. BRIVEL_COOKBOOK_BRANCH decides which archive path is
// fetched, and tests serve the path they expect.
constexpr char kAppsMainArchive[] = "/brivel/brivel-cookbook/archive/refs/heads/main.tar.gz";

// Every entry sits under repo-main/, a prefix that extraction strips together with the template
// folder. So apps/templates/my-tpl/APP.md lands as d/APP.md.
std::string apps_cookbook_archive() {
  return gzip(RawTar()
                  .dir("repo-main/")
                  .file("repo-main/README.md", "cookbook\n")
                  .dir("repo-main/apps/templates/my-tpl/")
                  .file("repo-main/apps/templates/my-tpl/package.json", "{\"name\":\"app\"}\n")
                  .file("repo-main/apps/templates/my-tpl/APP.md", "# App\n")
                  .file("repo-main/apps/templates/apps-default/APP.md", "# Default\n")
                  .bytes());
}

class AppsNewTest : public ::testing::Test {
protected:
  AppsNewTest() {
    const std::string base = server_.base_url();
    // Replaces the whole env list rather than appending to it, so these runs carry only the apps
    // experiment and the three template URLs.
    options_.env = {{"BRIVEL_CLI_EXPERIMENTS", "apps"},
                    {"BRIVEL_TEMPLATE_WEB_URL", base},
                    {"BRIVEL_TEMPLATE_RAW_URL", base},
                    {"BRIVEL_TEMPLATE_ARCHIVE_URL", base}};
    // npm is a recording fake placed first on PATH, so a test can assert whether it was ever run.
    programs_.add("npm");
    options_.path_prepend = {programs_.bin_dir()};
  }
  // The same archive is served for whatever branch path is given, so the served path is what
  // chooses the branch.
  void serve(const std::string& path) {
    FakeResponse archive = FakeResponse::text(200, apps_cookbook_archive());
    archive.content_type = "application/gzip";
    server_.route("GET", path, archive);
  }
  ProcessResult run(const std::vector<std::string>& args, const BrvRunOptions& options) const {
    return sandbox_.run(args, options);
  }

  FakeBrivel server_;
  BrvSandbox sandbox_;
  BrvRunOptions options_;
  FakePrograms programs_;
};

TEST_F(AppsNewTest, InvalidCookbookBranchIsRefusedFirst) {
  serve(kAppsMainArchive);
  // Each name breaks a Git branch-name rule. The empty one is also sent through the init alias.
  for (const std::string branch : {"a..b", "", "-x", "x/", "x.", "a//b", "a@{b", "a b"}) {
    BrvRunOptions options = options_;
    options.env.push_back({"BRIVEL_COOKBOOK_BRANCH", branch});
    // The hidden alias runs the same command.
    auto out = run({"apps", branch.empty() ? "init" : "new", "d"}, options);
    EXPECT_EQ(out.exit_code, 1) << branch;
    EXPECT_EQ(out.err,
              "error: BRIVEL_COOKBOOK_BRANCH is not a valid Git branch name.\n"
              "  hint: Set it to a branch name such as add-apps-workflow-template.\n")
        << branch;
  }
  // The refusal comes before any download and before the target folder is made.
  EXPECT_EQ(server_.request_count(), 0u);
  EXPECT_FALSE(fs::exists(sandbox_.work() / "d"));
}

TEST_F(AppsNewTest, TemplateIsExtractedFromTheCookbookBranch) {
  serve(kAppsMainArchive);
  auto out = run({"apps", "new", "d", "--template", "my-tpl", "--no-git", "--no-install"}, options_);
  ASSERT_EQ(out.exit_code, 0) << out.err;
  EXPECT_EQ(out.out, "");
  EXPECT_EQ(read_file(sandbox_.work() / "d" / "APP.md"), "# App\n");
  EXPECT_EQ(read_file(sandbox_.work() / "d" / "package.json"), "{\"name\":\"app\"}\n");
  const std::string tail = "✔ App project created\n\nNext steps:\n\n  1. cd d\n  2. npm install\n  3. brv apps deploy\n\n";
  // Only the tail of standard error is compared. std::min keeps substr in range when the output is
  // shorter than the tail.
  EXPECT_EQ(out.err.substr(out.err.size() - std::min(out.err.size(), tail.size())), tail) << out.err;
  EXPECT_TRUE(programs_.calls("npm").empty());

  // feature/x keeps its slash in the archive path. With no --template, apps-default is used, as
  // its "# Default" APP.md shows.
  serve("/brivel/brivel-cookbook/archive/refs/heads/feature/x.tar.gz");
  BrvRunOptions branch = options_;
  branch.env.push_back({"BRIVEL_COOKBOOK_BRANCH", "feature/x"});
  auto other = run({"apps", "new", "e", "--no-git", "--no-install"}, branch);
  ASSERT_EQ(other.exit_code, 0) << other.err;
  EXPECT_EQ(read_file(sandbox_.work() / "e" / "APP.md"), "# Default\n");
}

TEST_F(AppsNewTest, UnknownTemplateIsTheScaffoldersError) {
  serve(kAppsMainArchive);
  auto out = run({"apps", "new", "d", "--template", "nope", "--no-git", "--no-install"}, options_);
  EXPECT_EQ(out.exit_code, 1);
  EXPECT_NE(out.err.find("Template path 'apps/templates/nope' was not found in the GitHub repository."),
            std::string::npos)
      << out.err;
  // The failed lookup leaves no template files in the target folder.
  EXPECT_FALSE(fs::exists(sandbox_.work() / "d" / "APP.md"));
}

TEST_F(AppsNewTest, PnpmInstallsWithoutAsking) {
  serve(kAppsMainArchive);
  programs_.add("pnpm");
  // With --pnpm and no --no-install, dependencies are installed at once, and the npm install step
  // drops out of the next steps.
  auto out = run({"apps", "new", "d", "--template", "my-tpl", "--no-git", "--pnpm"}, options_);
  ASSERT_EQ(out.exit_code, 0) << out.err;
  ASSERT_EQ(programs_.calls("pnpm").size(), 1u) << out.err;
  EXPECT_NE(out.err.find("Dependencies installed with pnpm"), std::string::npos) << out.err;
  EXPECT_NE(out.err.find("  1. cd d\n  2. brv apps deploy\n"), std::string::npos) << out.err;
}

}  // namespace
}  // namespace brv::testing
