/*
 * Tests the choice of deploy source files for workers and apps from PackOptions:
 * select_source_entries lists the project through Git or the file-system walk, drops excluded
 * files and, for apps, the app config, then checks that package.json, and for apps APP.md, sit at
 * the root. pack_project_source goes on to write the selected files into an archive file in
 * options.temp_dir, and pack_source and pack_app_source do the same for the current directory.
 * worker() and app() build the two option sets, and the error helpers compare kind, message and
 * hint.
 */
#include "commands/shared/deploy/source_pack.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "deploy_test_util.h"
#include "source_tree/git_listing.h"
#include "support/fixed_output_env.h"

namespace brv::commands::shared::deploy {
namespace {

namespace fs = std::filesystem;

using test::Project;
using test::sorted;

// Only no_git is set; app_mode and the config path keep their defaults.
PackOptions worker(bool no_git = false) {
  PackOptions options;
  options.no_git = no_git;
  return options;
}

// The default config path is relative; AppLeavesItsProjectFileOut shows it is taken from the
// project directory.
PackOptions app(bool no_git = false, std::optional<fs::path> config = fs::path("app.json")) {
  PackOptions options;
  options.no_git = no_git;
  options.app_mode = true;
  options.app_config_path = std::move(config);
  return options;
}

std::vector<std::string> must_select(const Project& p, const PackOptions& options) {
  auto entries = select_source_entries(p.dir(), options);
  EXPECT_TRUE(entries) << (entries ? "" : entries.error().message());
  return entries ? *entries : std::vector<std::string>{};
}

void expect_pack_error(const Project& p, const PackOptions& options, CliError::Kind kind, const std::string& message,
                  const std::optional<std::string>& hint = std::nullopt) {
  auto entries = select_source_entries(p.dir(), options);
  ASSERT_FALSE(entries) << "expected: " << message;
  EXPECT_EQ(entries.error().kind(), kind);
  EXPECT_EQ(entries.error().message(), message);
  if (hint) {
    EXPECT_EQ(entries.error().hint(), hint);
  }
}

// The two hints differ only in the command named.
const std::string kWorkersRunHint =
    "Run `brv workers deploy --no-git` to bypass git file discovery, or ensure your directory is not .gitignored.";
const std::string kAppsRunHint =
    "Run `brv apps deploy --no-git` to bypass git file discovery, or ensure your directory is not .gitignored.";

// A worker project with files of every kind the packing keeps or drops.
void make_worker_project(const Project& p) {
  // The tests show which of these survive: dist at any depth, .env files, node_modules and
  // workers*.json are dropped, while my-workers.json, .envrc and .gitignore are kept; debug.log
  // depends on whether .gitignore applies, .github on whether Git lists it.
  p.files({"package.json", "src/index.js", "src/dist/out.js", ".env", ".env.local", "workers.json",
           "workers.staging.json", "my-workers.json", ".envrc", "node_modules/x/index.js", "dist/bundle.js",
           ".github/workflows/ci.yml", "debug.log"});
  p.file(".gitignore", "node_modules/\n*.log\n");
}

// Only two files are added, yet untracked files that are not ignored are packed too; .github is
// kept because Git lists it, and listed but excluded files such as .env and src/dist/out.js are
// still dropped.
TEST(SourcePackTest, WorkerUnderGitPacksListedFilesIntoTheArchive) {
  Project p;
  p.git_init();
  make_worker_project(p);
  p.git({"add", "package.json", "src/index.js"});
  PackOptions options = worker();
  options.temp_dir = p.outside("tmp");
  fs::create_directories(options.temp_dir);
  auto archive = pack_project_source(p.dir(), options);
  ASSERT_TRUE(archive) << archive.error().message();
  EXPECT_EQ(archive->directory(), options.temp_dir);
  const auto entries = test::read_tar_gz(brv::testing::read_descriptor(archive->fd()));
  EXPECT_EQ(sorted(test::names_of(entries)), sorted({"package.json", "src/index.js", "my-workers.json", ".envrc",
                                                     ".gitignore", ".github/workflows/ci.yml"}));
  for (const auto& e : entries) {
    if (e.name == "src/index.js") {
      EXPECT_EQ(e.content, "content of src/index.js");
    }
  }
}

// With no_git the walk runs even inside a repository, so .gitignore has no effect and debug.log is
// kept; .github and .vscode go as dot-directories, while node_modules_cache stays because only
// node_modules itself is excluded.
TEST(SourcePackTest, WorkerWithNoGitWalksTheFileSystem) {
  Project p;
  p.git_init();
  make_worker_project(p);
  p.files({".npmrc", "node_modules_cache/a.js", ".vscode/settings.json"});
  EXPECT_EQ(sorted(must_select(p, worker(true))),
            sorted({"package.json", "src/index.js", "my-workers.json", ".envrc", ".gitignore", "debug.log", ".npmrc",
                    "node_modules_cache/a.js"}));
}

// Outside a repository a worker quietly gets the walk, with the same result as no_git.
TEST(SourcePackTest, WorkerOutsideGitFallsBackToTheWalk) {
  Project p;
  make_worker_project(p);
  EXPECT_EQ(sorted(must_select(p, worker())),
            sorted({"package.json", "src/index.js", "my-workers.json", ".envrc", ".gitignore", "debug.log"}));
}

// An app needs Git unless no_git is set; the error kind is Api and the hint comes from
// source_tree.
TEST(SourcePackTest, AppOutsideGitFails) {
  Project p;
  p.files({"package.json", "APP.md"});
  expect_pack_error(p, app(), CliError::Kind::Api, "App source directory is not in a Git repository.",
                    source_tree::kAppsGitHint);
  EXPECT_EQ(sorted(must_select(p, app(true))), sorted({"package.json", "APP.md"}));
}

TEST(SourcePackTest, AppLeavesItsProjectFileOut) {
  Project p;
  p.git_init();
  p.files({"package.json", "APP.md", "app.json", "config/app.staging.json", "src/a.js"});
  // The relative app.json is resolved against the project and dropped, while
  // config/app.staging.json stays.
  EXPECT_EQ(sorted(must_select(p, app())), sorted({"package.json", "APP.md", "config/app.staging.json", "src/a.js"}));
  // Named by an absolute path, or another file; a missing file removes nothing.
  EXPECT_EQ(sorted(must_select(p, app(false, p.dir() / "config/app.staging.json"))),
            sorted({"package.json", "APP.md", "app.json", "src/a.js"}));
  EXPECT_EQ(sorted(must_select(p, app(false, fs::path("missing.json")))),
            sorted({"package.json", "APP.md", "app.json", "config/app.staging.json", "src/a.js"}));
  // Reached through a link, it goes too.
  p.link("app-link.json", "app.json");
  // With no_git the walk finds app-link.json, and since it leads to the config file it is dropped
  // too.
  EXPECT_EQ(sorted(must_select(p, app(true))), sorted({"package.json", "APP.md", "config/app.staging.json", "src/a.js"}));
}

// A path through a regular file cannot be resolved at all, unlike a missing file, which is simply
// not found; this fails with Io.
TEST(SourcePackTest, AppConfigPathThatCannotBeResolved) {
  Project p;
  p.git_init();
  p.files({"package.json", "APP.md", "plain-file"});
  expect_pack_error(p, app(false, fs::path("plain-file/app.json")), CliError::Kind::Io,
               "Failed to resolve config path " + (p.dir() / "plain-file/app.json").string());
}

// The app listing keeps UTF-8 names as they are, while the worker listing of the same tree fails
// on the quoted form.
TEST(SourcePackTest, AppPacksNamesThatGitQuotesForWorkers) {
  Project p;
  p.git_init();
  p.files({"package.json", "APP.md", "caf\xc3\xa9.js"});
  EXPECT_EQ(sorted(must_select(p, app())), sorted({"package.json", "APP.md", "caf\xc3\xa9.js"}));
  expect_pack_error(p, worker(), CliError::Kind::Io, "Failed to inspect source path \"caf\\303\\251.js\"");
}

TEST(SourcePackTest, RequiredFiles) {
  struct Case {
    std::vector<std::string> files;
    PackOptions options;
    std::string message;
    std::string hint;
  };
  // The cases show package.json and APP.md must sit at the root with exact case, package.json is
  // checked first, and an empty listing or one made only of excluded files gives "No deployable";
  // every case is an Api error.
  const Case cases[] = {
      {{}, worker(), "No deployable source files were found.", kWorkersRunHint},
      {{".env"}, worker(true), "No deployable source files were found.", kWorkersRunHint},
      {{}, app(), "No deployable source files were found.", kAppsRunHint},
      {{"sub/package.json"}, worker(), "Could not find `package.json` in deploy source files.", kWorkersRunHint},
      {{"Package.json"}, worker(true), "Could not find `package.json` in deploy source files.", kWorkersRunHint},
      {{"APP.md"}, app(), "Could not find `package.json` in deploy source files.", kAppsRunHint},
      {{"package.json", "docs/APP.md"}, app(), "Could not find `APP.md` in App deploy source files.",
       "Add APP.md at the project root. If Git ignores it, include it in Git."},
      {{"package.json", "app.md"}, app(true), "Could not find `APP.md` in App deploy source files.",
       "Add APP.md at the project root. If Git ignores it, include it in Git."},
  };
  for (const Case& c : cases) {
    Project p;
    p.git_init();
    p.files(c.files);
    // Messages repeat across cases, so the first file is added to tell them apart in a failure.
    SCOPED_TRACE(c.message + (c.files.empty() ? "" : " with " + c.files.front()));
    expect_pack_error(p, c.options, CliError::Kind::Api, c.message, c.hint);
  }
}

TEST(SourcePackTest, PackSourceTakesTheCurrentDirectory) {
  Project p;
  p.files({"package.json", "index.js"});
  const fs::path before = fs::current_path();
  // pack_source and pack_app_source take the current directory, so the test moves into the
  // project.
  ASSERT_EQ(::chdir(p.dir().c_str()), 0);
  const brv::testing::FixedOutputEnv quiet;  // not a terminal: nothing drawn
  // Each spinner is started on the fixed, non-terminal environment, so nothing is drawn during the
  // test.
  const SpinnerFactory no_terminal = [&quiet](std::string message) {
    return output::start_spinner(std::move(message), quiet, -1);
  };
  const fs::path temp = p.outside("tmp");
  fs::create_directories(temp);
  auto artifacts = pack_source(true, false, std::nullopt, temp, no_terminal);
  auto app_archive = pack_app_source(true, fs::path("app.json"), temp, no_terminal);
  // The directory is restored before any ASSERT on the results, so a failed assertion cannot leave
  // the process in the project.
  ASSERT_EQ(::chdir(before.c_str()), 0);

  ASSERT_TRUE(artifacts) << artifacts.error().message();
  EXPECT_FALSE(artifacts->is_bundle);
  EXPECT_FALSE(artifacts->manifest.has_value());
  EXPECT_EQ(sorted(test::names_of(test::read_tar_gz(brv::testing::read_descriptor(artifacts->archive.fd())))),
            sorted({"package.json", "index.js"}));
  // The project has no APP.md, so the app pack fails on the required-file check.
  ASSERT_FALSE(app_archive);
  EXPECT_EQ(app_archive.error().message(), "Could not find `APP.md` in App deploy source files.");
}

}  // namespace
}  // namespace brv::commands::shared::deploy
