// End-to-end runs of `brv brivel-as-code new` with the template archive
// served by the fake service (BRIVEL_BAC_TEMPLATE_URL), real files in a
// sandbox, real git and fake package managers.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/brv_runner.h"
#include "support/command_line.h"
#include "support/fake_brivel.h"
#include "support/fake_programs.h"
#include "support/process.h"
#include "support/raw_tar.h"
#include "support/temp_dir.h"

namespace brv::testing::as_code_new_test {
namespace {

namespace fs = std::filesystem;

// The route on the fake server where the template archive is served. The constructor builds the
// full URL from it.
constexpr char kTemplatePath[] = "/tpl/main.tar.gz";

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Lists regular files as sorted paths relative to `dir`. `is_regular_file` follows symlinks, so a
// link to a file is listed and a dangling link is not.
std::vector<std::string> files_below(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file()) out.push_back(fs::relative(entry.path(), dir).string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The archive has a single top directory `tpl-main/`, which does not appear in the created
// project. `LICENSE.md` is included to check that it is dropped.
RawTar full_template() {
  return RawTar()
      .dir("tpl-main/")
      .file("tpl-main/package.json", "{\"name\":\"p\"}\n")
      .file("tpl-main/AGENTS.md", "agents\n")
      .file("tpl-main/LICENSE.md", "license\n")
      .file("tpl-main/src/index.ts", "export {};\n");
}

class AsCodeNewTest : public ::testing::Test {
protected:
  // Every run gets the template URL and a fake `npm` placed first on PATH. The environment holds
  // only the template variable.
  AsCodeNewTest() {
    options_.env = {{"BRIVEL_BAC_TEMPLATE_URL", server_.url(kTemplatePath)}};
    programs_.add("npm");
    options_.path_prepend = {programs_.bin_dir()};
  }

  // The tar bytes are gzipped and served with status 200. Serving again re-routes the same path,
  // which some tests do in the middle of a test.
  void serve(const RawTar& tar) { server_.route("GET", kTemplatePath, FakeResponse::text(200, gzip(tar.bytes()))); }
  ProcessResult run(const std::vector<std::string>& args) const { return sandbox_.run(args, options_); }
  // Copies the shared options so that only this run gets the other working directory.
  ProcessResult run_in(const std::vector<std::string>& args, const fs::path& cwd) const {
    BrvRunOptions options = options_;
    options.cwd = cwd;
    return sandbox_.run(args, options);
  }
  fs::path work() const { return sandbox_.work(); }

  FakeBrivel server_;
  BrvSandbox sandbox_;
  BrvRunOptions options_;
  FakePrograms programs_;
};

TEST_F(AsCodeNewTest, CreatesTheProjectWithoutTheLicence) {
  serve(full_template());
  auto out = run({"brivel-as-code", "new", "p", "--no-git", "--no-install"});
  ASSERT_EQ(out.exit_code, 0) << out.err;
  EXPECT_EQ(out.out, "");
  // The top directory is stripped and `LICENSE.md` is left out.
  EXPECT_EQ(files_below(work() / "p"), (std::vector<std::string>{"AGENTS.md", "package.json", "src/index.ts"}));
  EXPECT_TRUE(ends_with(out.err,
                        "✔ Brivel-as-Code project created\n\nNext steps:\n\n  1. cd p\n  2. npm install\n"
                        "  3. brv login\n  4. brv brivel-as-code apply .\n\n"))
      << out.err;
  // `--no-install` means npm is never run, yet the next steps still list `npm install`.
  EXPECT_TRUE(programs_.calls("npm").empty());
}

TEST_F(AsCodeNewTest, TheCurrentDirectoryHasNoCdStep) {
  serve(full_template());
  fs::create_directories(work() / "here");
  // With `.` as the target, the project goes into the current directory and the steps start at
  // `npm install`.
  auto dot = run_in({"brivel-as-code", "new", ".", "--no-git"}, work() / "here");
  ASSERT_EQ(dot.exit_code, 0) << dot.err;
  EXPECT_TRUE(ends_with(dot.err, "  1. npm install\n  2. brv login\n  3. brv brivel-as-code apply .\n\n")) << dot.err;

  fs::create_directories(work() / "there");
  // `create` with no name also writes into the current directory.
  auto none = run_in({"brivel-as-code", "create"}, work() / "there");
  ASSERT_EQ(none.exit_code, 0) << none.err;
  EXPECT_TRUE(fs::exists(work() / "there" / "AGENTS.md"));
  EXPECT_EQ(none.err.find("cd "), std::string::npos) << none.err;
}

TEST_F(AsCodeNewTest, AMissingRequiredFileKeepsWhatWasWritten) {
  // `package.json` is written before the check for `AGENTS.md` fails, and it stays on disk.
  serve(RawTar().file("tpl-main/package.json", "{}").file("tpl-main/LICENSE.md", "l"));
  auto out = run({"brivel-as-code", "new", "p", "--no-git"});
  EXPECT_EQ(out.exit_code, 1);
  EXPECT_NE(out.err.find("error: Template is missing AGENTS.md\n"), std::string::npos) << out.err;
  EXPECT_EQ(files_below(work() / "p"), (std::vector<std::string>{"package.json"}));
}

TEST_F(AsCodeNewTest, AnEmptyNewTargetIsRemovedAfterAFailure) {
  // The template holds only directories, so `p/empty` is created before `package.json` is found
  // missing.
  serve(RawTar().dir("tpl-main/").dir("tpl-main/empty/"));
  auto out = run({"brivel-as-code", "new", "p", "--no-git"});
  EXPECT_EQ(out.exit_code, 1);
  EXPECT_NE(out.err.find("error: Template is missing package.json\n"), std::string::npos) << out.err;
  EXPECT_TRUE(fs::exists(work() / "p" / "empty"));  // not empty: kept

  // Nothing at all is written for `q`, so the target created for it is removed after the failure.
  serve(RawTar().dir("tpl-main/"));
  auto bare = run({"brivel-as-code", "new", "q", "--no-git"});
  EXPECT_EQ(bare.exit_code, 1);
  EXPECT_FALSE(fs::exists(work() / "q"));
}

TEST_F(AsCodeNewTest, DownloadFailures) {
  BrvRunOptions empty = options_;
  // An empty template URL fails without an HTTP status and is expected to give exit code 5.
  empty.env = {{"BRIVEL_BAC_TEMPLATE_URL", ""}};
  auto unset = sandbox_.run({"brivel-as-code", "new", "p"}, empty);
  EXPECT_EQ(unset.exit_code, 5);
  EXPECT_NE(unset.err.find("error: Failed to download template\n"), std::string::npos) << unset.err;
  EXPECT_NE(unset.err.find("Check your network connectivity and try again."), std::string::npos);

  // No route is served, so the fake server answers 404.
  auto missing = run({"brivel-as-code", "new", "p"});  // no route: 404
  EXPECT_EQ(missing.exit_code, 5);
  EXPECT_NE(missing.err.find("error: Failed to download template (HTTP 404)\n"), std::string::npos) << missing.err;
  // A failed download leaves no target directory behind.
  EXPECT_FALSE(fs::exists(work() / "p"));
}

TEST_F(AsCodeNewTest, ConflictsForceAndUnsafePaths) {
  serve(full_template());
  write_file(work() / "p" / "package.json", "mine");
  write_file(work() / "p" / "AGENTS.md", "mine");
  write_file(work() / "p" / "other.txt", "other");
  auto out = run({"brivel-as-code", "new", "p", "--no-git"});
  EXPECT_EQ(out.exit_code, 1);
  // Only files the template would write count as conflicts, listed in sorted order. `other.txt` is
  // not one of them.
  EXPECT_NE(out.err.find("error: Directory has conflicting files: AGENTS.md, package.json\n"), std::string::npos)
      << out.err;
  EXPECT_NE(out.err.find("Use --force to overwrite."), std::string::npos);
  EXPECT_EQ(read_text(work() / "p" / "package.json"), "mine");

  // `--force` overwrites the template's files and leaves `other.txt` untouched.
  auto forced = run({"brivel-as-code", "new", "p", "--no-git", "--force"});
  ASSERT_EQ(forced.exit_code, 0) << forced.err;
  EXPECT_EQ(read_text(work() / "p" / "package.json"), "{\"name\":\"p\"}\n");
  EXPECT_EQ(read_text(work() / "p" / "other.txt"), "other");

  // An entry that climbs out with `..` stops the run before anything is written, so neither `u`
  // nor `x` exists afterwards.
  serve(RawTar().file("tpl-main/package.json", "{}").file("tpl-main/../x", "escape"));
  auto unsafe = run({"brivel-as-code", "new", "u", "--no-git"});
  EXPECT_EQ(unsafe.exit_code, 1);
  EXPECT_NE(unsafe.err.find("error: Unsafe path in Template archive: ../x\n"), std::string::npos) << unsafe.err;
  EXPECT_FALSE(fs::exists(work() / "u"));
  EXPECT_FALSE(fs::exists(work() / "x"));
}

// A link of the template that leads outside it is passed over silently; the
// other entries, safe links included, are written.
TEST_F(AsCodeNewTest, LinksLeavingTheTemplateAreSkipped) {
  // The file sits in the work directory, outside the project, as a target for the links below.
  write_file(work() / "secret.txt", "secret");
  serve(full_template()
            .symlink("tpl-main/up", "../../secret.txt")
            .symlink("tpl-main/absolute", "/etc/passwd")
            .hardlink("tpl-main/hard-out", "../secret.txt")
            .symlink("tpl-main/nowhere", "missing.txt")
            .symlink("tpl-main/docs.ts", "src/index.ts"));
  // Skipped links cause no error, and the run exits 0.
  auto out = run({"brivel-as-code", "new", "p", "--no-git", "--no-install"});
  ASSERT_EQ(out.exit_code, 0) << out.err;
  // `docs.ts` is listed because it points to a file inside the project. The links that leave the
  // template leave no file behind.
  EXPECT_EQ(files_below(work() / "p"),
            (std::vector<std::string>{"AGENTS.md", "docs.ts", "package.json", "src/index.ts"}));
  // Reading `docs.ts` gives the contents of `src/index.ts`.
  EXPECT_EQ(read_text(work() / "p" / "docs.ts"), "export {};\n");
  EXPECT_EQ(out.err.find("error:"), std::string::npos) << out.err;
}

TEST_F(AsCodeNewTest, AFailedInstallAndGit) {
  serve(full_template());
  // This replaces the default fake npm with one that exits 1.
  programs_.add("npm", FakeBehavior().exits(1));
  auto out = run({"brivel-as-code", "new", "p", "--install", "--git"});
  // A failed install is only a warning, so the run still exits 0.
  ASSERT_EQ(out.exit_code, 0) << out.err;
  ASSERT_EQ(programs_.calls("npm").size(), 1u);
  EXPECT_NE(out.err.find("warning: Run 'npm install' manually to install dependencies\n"), std::string::npos)
      << out.err;
  EXPECT_TRUE(fs::exists(work() / "p" / ".git"));
  // The test expects the steps to leave out `npm install` here, even though the warning above asks
  // for it.
  EXPECT_TRUE(ends_with(out.err, "  1. cd p\n  2. brv login\n  3. brv brivel-as-code apply .\n\n")) << out.err;
}

}  // namespace
}  // namespace brv::testing::as_code_new_test
