// End-to-end runs of `brv workers new` against the fake service standing in
// for the template hosts: the catalogue, repository archives and ref
// look-ups, real files in a sandbox, real git and fake package managers.

#include <gtest/gtest.h>

#include <chrono>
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
#include "support/pty_process.h"
#include "support/raw_tar.h"
#include "support/request_gate.h"
#include "support/temp_dir.h"

namespace brv::testing {
namespace {

namespace fs = std::filesystem;

// The fake service serves the catalogue and the cookbook archive at these paths, since all three
// template URLs in the fixture point at it.
constexpr char kCatalogPath[] = "/brivel/brivel-cookbook/main/catalog.json";
constexpr char kCookbookArchive[] = "/brivel/brivel-cookbook/archive/main.tar.gz";
// Two recipes: the default worker template and the workflow template, which
// RefusedValuesSendNothing shows is refused without the alpha flag.
constexpr char kCatalog[] =
    R"({"version":1,"recipes":[{"id":"workers-default","path":"templates/default","kind":"worker-basic","status":"ready"},)"
    R"({"id":"workflow","path":"templates/workflow","kind":"worker-flow","status":"ready"}]})";

// Reads the whole file as raw bytes.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The files below `dir`, relative, sorted.
std::vector<std::string> files_below(const fs::path& dir) {
  // Only regular files are listed, so empty directories do not show, and sorting makes the
  // comparison independent of directory order.
  std::vector<std::string> out;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file()) out.push_back(fs::relative(entry.path(), dir).string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// A repository archive whose top folder is repo-main/.
std::string cookbook_archive() {
  // Besides the default template, the archive has a README and another template folder. That
  // checks that only the chosen template's files are copied into the project.
  return gzip(RawTar()
                  .dir("repo-main/")
                  .file("repo-main/README.md", "cookbook\n")
                  .dir("repo-main/templates/default/")
                  .file("repo-main/templates/default/package.json", "{\"name\":\"w\"}\n")
                  .file("repo-main/templates/default/src/index.ts", "export {};\n")
                  .file("repo-main/templates/other/x.txt", "x\n")
                  .bytes());
}

// Shared setup for `workers new`. A fake npm is always on PATH so no real package manager runs,
// and pnpm is present only when a test adds it.
class WorkersNewTest : public ::testing::Test {
protected:
  WorkersNewTest() {
    const std::string base = server_.base_url();
    // The web, raw and archive URLs all point at the same fake service, so one server answers
    // catalogue, ref and archive requests.
    options_.env = {{"BRIVEL_TEMPLATE_WEB_URL", base},
                    {"BRIVEL_TEMPLATE_RAW_URL", base},
                    {"BRIVEL_TEMPLATE_ARCHIVE_URL", base}};
    // No pnpm unless a test adds one; npm stays out of the way as well.
    programs_.add("npm");
    // The fake programs' directory comes first on PATH, ahead of any real npm or pnpm.
    options_.path_prepend = {programs_.bin_dir()};
  }

  // Serves the given catalogue text as-is. The archive is always the same, so a test can vary only
  // the catalogue.
  void serve_cookbook(std::string catalog = kCatalog) {
    server_.route("GET", kCatalogPath, FakeResponse::json(200, std::move(catalog)));
    FakeResponse archive = FakeResponse::text(200, cookbook_archive());
    archive.content_type = "application/gzip";
    server_.route("GET", kCookbookArchive, archive);
  }

  // The run starts in the work directory, so a relative target such as "d" ends up under work().
  ProcessResult run(const std::vector<std::string>& args) const { return sandbox_.run(args, options_); }
  fs::path work() const { return sandbox_.work(); }

  FakeBrivel server_;
  BrvSandbox sandbox_;
  BrvRunOptions options_;
  FakePrograms programs_;
};

TEST_F(WorkersNewTest, DefaultTemplateFromTheCatalogue) {
  serve_cookbook();
  // With no --template, the default recipe from the catalogue is used. --no-git and --no-install
  // keep the run to fetching and copying.
  auto out = run({"workers", "new", "d", "--no-git", "--no-install"});
  ASSERT_EQ(out.exit_code, 0) << out.err;
  EXPECT_EQ(out.out, "");
  // Only templates/default is copied, with the repo-main/templates/default prefix removed.
  EXPECT_EQ(files_below(work() / "d"), (std::vector<std::string>{"package.json", "src/index.ts"}));
  EXPECT_EQ(read_text(work() / "d" / "src" / "index.ts"), "export {};\n");
  // Progress and next steps go to stderr. With no pnpm on PATH, npm is named in the install step.
  EXPECT_TRUE(ends_with(out.err,
                        "✔ Worker project created\n\nNext steps:\n\n  1. cd d\n  2. npm install\n"
                        "  3. brv workers deploy\n\n"))
      << out.err;
  // The catalogue is cached verbatim under the home directory.
  EXPECT_EQ(read_text(sandbox_.brivel_home() / "cache" / "workers" / "cookbook-catalog.json"),
            std::string(kCatalog));
  EXPECT_TRUE(programs_.calls("npm").empty());
}

// When pnpm is on PATH, it is the package manager named in the steps.
TEST_F(WorkersNewTest, PnpmOnThePathIsTheDefault) {
  serve_cookbook();
  programs_.add("pnpm");
  auto out = run({"workers", "new", "d", "--no-git"});
  ASSERT_EQ(out.exit_code, 0) << out.err;
  EXPECT_NE(out.err.find("  2. pnpm install\n"), std::string::npos) << out.err;
  EXPECT_TRUE(programs_.calls("pnpm").empty());  // no install without a terminal
}

// A tree URL's ref may contain slashes, so each possible split into ref and path is probed with
// HEAD, as both a branch and a tag. Here only heads/feature/login answers 200, which leaves
// templates/a as the path.
TEST_F(WorkersNewTest, TreeUrlLooksUpEveryRefTogether) {
  const std::vector<std::string> probes = {
      "/o/r/tar.gz/refs/heads/feature/login",           "/o/r/tar.gz/refs/tags/feature/login",
      "/o/r/tar.gz/refs/heads/feature/login/templates", "/o/r/tar.gz/refs/tags/feature/login/templates",
      "/o/r/tar.gz/refs/heads/feature/login/templates/a", "/o/r/tar.gz/refs/tags/feature/login/templates/a"};
  // No look-up is answered before all of them have arrived.
  RequestGate every_probe(probes.size());
  for (const std::string& path : probes) {
    const int status = path == probes.front() ? 200 : 404;
    // The gate holds every probe's answer until all six have arrived, so the run can finish only
    // if it sends the probes together.
    server_.route("HEAD", path, every_probe.hold(FakeResponse::empty(status)));
  }
  // The archive's top folder r-feature-login is removed, and only templates/a is copied, so
  // r-feature-login/x must not appear in the project.
  FakeResponse archive = FakeResponse::text(
      200, gzip(RawTar().file("r-feature-login/templates/a/package.json", "{}").file("r-feature-login/x", "").bytes()));
  server_.route("GET", "/o/r/archive/refs/heads/feature/login.tar.gz", archive);

  auto out = run({"workers", "new", "d", "--no-git", "--template",
                  server_.base_url() + "/o/r/tree/feature/login/templates/a"});
  ASSERT_EQ(out.exit_code, 0) << out.err;
  EXPECT_TRUE(every_probe.met()) << "a look-up waited for another's answer";
  EXPECT_EQ(files_below(work() / "d"), (std::vector<std::string>{"package.json"}));
  // Each probe and the archive are requested exactly once.
  EXPECT_EQ(server_.requests_to("/o/r/archive/refs/heads/feature/login.tar.gz").size(), 1u);
  for (const std::string& path : probes) EXPECT_EQ(server_.requests_to(path).size(), 1u) << path;
  // With a template given, no install is offered: the step stays.
  EXPECT_NE(out.err.find("  2. npm install\n"), std::string::npos) << out.err;
}

// Probe 1 finds a tag and probe 3 answers 500, while the last probe is held back 500 ms. The
// failure is reported only after all have answered, and the 500 decides the outcome even though a
// ref was found.
TEST_F(WorkersNewTest, AFailedLookUpFailsAfterAllHaveEnded) {
  const std::vector<std::string> probes = {
      "/o/r/tar.gz/refs/heads/a/b",   "/o/r/tar.gz/refs/tags/a/b",   "/o/r/tar.gz/refs/heads/a/b/c",
      "/o/r/tar.gz/refs/tags/a/b/c", "/o/r/tar.gz/refs/heads/a/b/c/d", "/o/r/tar.gz/refs/tags/a/b/c/d"};
  for (std::size_t i = 0; i < probes.size(); ++i) {
    const int status = i == 1 ? 200 : (i == 3 ? 500 : 404);
    server_.route("HEAD", probes[i], FakeResponse::empty(status).after(std::chrono::milliseconds(i == 5 ? 500 : 0)));
  }
  auto out = run({"workers", "new", "d", "--template", server_.base_url() + "/o/r/tree/a/b/c/d"});
  EXPECT_EQ(out.exit_code, 5);
  EXPECT_NE(out.err.find("error: Failed to resolve GitHub template ref (HTTP 500)\n"), std::string::npos) << out.err;
  EXPECT_NE(out.err.find("Check your network connectivity and try again."), std::string::npos);
  // Every probe, the delayed one included, reached the service once.
  for (const std::string& path : probes) EXPECT_EQ(server_.requests_to(path).size(), 1u) << path;
  // A failed look-up leaves no project directory behind.
  EXPECT_FALSE(fs::exists(work() / "d"));
}

// With -v, each request is traced as "> METHOD url" and each reply as "< status" followed by its
// headers. The reply is searched for only after the request line.
TEST_F(WorkersNewTest, VerboseTracesTheCatalogueAndEveryRefLookUp) {
  serve_cookbook();
  auto catalogue = run({"-v", "workers", "new", "d", "--no-git", "--no-install"});
  ASSERT_EQ(catalogue.exit_code, 0) << catalogue.err;
  const std::size_t asked = catalogue.err.find("> GET " + server_.url(kCatalogPath) + "\n");
  ASSERT_NE(asked, std::string::npos) << catalogue.err;
  EXPECT_NE(catalogue.err.find("< 200 OK\n", asked), std::string::npos) << catalogue.err;
  EXPECT_NE(catalogue.err.find("< content-type: application/json\n", asked), std::string::npos) << catalogue.err;

  const std::vector<std::string> probes = {"/o/r/tar.gz/refs/heads/main/x", "/o/r/tar.gz/refs/tags/main/x"};
  server_.route("HEAD", probes[0], FakeResponse::empty(404));
  server_.route("HEAD", probes[1], FakeResponse::empty(500));
  // Both probes fail here, one 404 and one 500, so the run ends with exit 5. Both must still
  // appear in the trace.
  auto tree = run({"-v", "workers", "new", "e", "--template", server_.base_url() + "/o/r/tree/main/x"});
  EXPECT_EQ(tree.exit_code, 5) << tree.err;
  for (const std::string& path : probes) {
    EXPECT_NE(tree.err.find("> HEAD " + server_.url(path) + "\n"), std::string::npos) << path << "\n" << tree.err;
  }
  EXPECT_NE(tree.err.find("< 404 Not Found\n"), std::string::npos) << tree.err;
  EXPECT_NE(tree.err.find("< 500 Internal Server Error\n"), std::string::npos) << tree.err;
  // The template hosts are public: no credential goes to them.
  for (const std::string* err : {&catalogue.err, &tree.err}) {
    EXPECT_EQ(err->find("authorization"), std::string::npos) << *err;
  }
}

TEST_F(WorkersNewTest, RefusedValuesSendNothing) {
  struct Case {
    std::string value;
    std::string message;
  };
  const std::string web = server_.base_url();
  // A bare ID with a space and one with a slash, a host other than the configured one, a tree URL
  // with no path, a query string, and a ".." segment. Each is refused with exit 1.
  const Case cases[] = {
      {"duckdb query", "Invalid brivel-cookbook Worker template ID."},
      {"a/b", "Invalid brivel-cookbook Worker template ID."},
      {"https://other.example/o/r", "Worker templates must use a public GitHub URL."},
      {web + "/o/r/tree/main", "Invalid GitHub worker template URL."},
      {web + "/o/r?x=1", "Invalid GitHub worker template URL."},
      {web + "/o/r/tree/main/../x", "Invalid GitHub worker template URL."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    auto out = run({"workers", "new", "d", "--template", c.value});
    EXPECT_EQ(out.exit_code, 1);
    EXPECT_NE(out.err.find("error: " + c.message + "\n"), std::string::npos) << out.err;
  }
  // The workflow recipe is refused without --user-is-in-workflows-alpha, and that check comes
  // before the catalogue is fetched.
  auto alpha = run({"workers", "new", "d", "--template", "workflow"});
  EXPECT_EQ(alpha.exit_code, 1);
  EXPECT_NE(alpha.err.find("error: The workflow template is in a private, closed alpha.\n"), std::string::npos);
  EXPECT_NE(alpha.err.find("Confirm the user's access, then pass --user-is-in-workflows-alpha."), std::string::npos);
  // No refused value led to any request or created the target directory.
  EXPECT_EQ(server_.request_count(), 0u);
  EXPECT_FALSE(fs::exists(work() / "d"));
}

// The catalogue is written to the cache before its version is checked. So a version 2 catalogue is
// refused with exit 1, but it is still cached.
TEST_F(WorkersNewTest, AnotherCatalogueVersionIsCachedThenRefused) {
  const std::string v2 = R"({"version":2,"recipes":[]})";
  serve_cookbook(v2);
  auto out = run({"workers", "new", "d"});
  EXPECT_EQ(out.exit_code, 1);
  EXPECT_NE(out.err.find("error: Unsupported brivel-cookbook catalog version 2.\n"), std::string::npos) << out.err;
  EXPECT_EQ(read_text(sandbox_.brivel_home() / "cache" / "workers" / "cookbook-catalog.json"), v2);
}

TEST_F(WorkersNewTest, CatalogueFailures) {
  // An HTTP error on the catalogue maps to exit 5, with the status in the message.
  server_.route("GET", kCatalogPath, FakeResponse::text(503, "down"));
  auto status = run({"workers", "new", "d"});
  EXPECT_EQ(status.exit_code, 5);
  EXPECT_NE(status.err.find("error: Failed to download brivel-cookbook catalog (HTTP 503)\n"), std::string::npos);

  // A catalogue with no recipes field cannot be parsed, which gives exit 1.
  server_.route("GET", kCatalogPath, FakeResponse::json(200, R"({"version":1})"));
  auto parse = run({"workers", "new", "d"});
  EXPECT_EQ(parse.exit_code, 1);
  EXPECT_NE(parse.err.find("error: Failed to parse brivel-cookbook catalog\n"), std::string::npos) << parse.err;
}

TEST_F(WorkersNewTest, ConflictsWithoutATerminalAndWithForce) {
  serve_cookbook();
  // Both the template's package.json and its src folder already exist in the target.
  write_file(work() / "d" / "package.json", "mine");
  write_file(work() / "d" / "src" / "keep.ts", "keep");
  auto out = run({"workers", "new", "d", "--no-git"});
  EXPECT_EQ(out.exit_code, 1);
  // Conflicts are named by top-level entry: src is listed, not src/keep.ts. Without a terminal or
  // --force, nothing is written.
  EXPECT_NE(out.err.find("error: Directory has conflicting files: package.json, src\n"), std::string::npos)
      << out.err;
  EXPECT_NE(out.err.find("Use --force to overwrite."), std::string::npos);
  EXPECT_EQ(read_text(work() / "d" / "package.json"), "mine");
  EXPECT_FALSE(fs::exists(work() / "d" / "src" / "index.ts"));

  // --force overwrites the template's files but keeps files the template does not have, such as
  // src/keep.ts.
  auto forced = run({"workers", "new", "d", "--no-git", "--force"});
  ASSERT_EQ(forced.exit_code, 0) << forced.err;
  EXPECT_EQ(read_text(work() / "d" / "package.json"), "{\"name\":\"w\"}\n");
  EXPECT_EQ(read_text(work() / "d" / "src" / "keep.ts"), "keep");
}

TEST_F(WorkersNewTest, CancelOnATerminalWritesNothing) {
  serve_cookbook();
  write_file(work() / "d" / "package.json", "mine");
  BrvRunOptions options = options_;
  // On a terminal, a conflict brings up a prompt with the number of conflicting entries.
  auto pty = sandbox_.start_pty({"workers", "new", "d"}, options);
  ASSERT_TRUE(pty->wait_for("Directory has existing files (1 conflicts)")) << pty->output();
  ASSERT_TRUE(pty->wait_for("Cancel"));
  // One arrow down then Enter picks Cancel. That exits 0 and leaves the directory as it was.
  pty->send("\x1b[B");  // down to "Cancel"
  pty->send("\r");
  EXPECT_EQ(pty->wait_exit(), 0) << pty->output();
  EXPECT_NE(pty->output().find("Cancelled."), std::string::npos) << pty->output();
  EXPECT_EQ(read_text(work() / "d" / "package.json"), "mine");
  EXPECT_FALSE(fs::exists(work() / "d" / "src"));
}

TEST_F(WorkersNewTest, GitInitAndAnExistingRepository) {
  serve_cookbook();
  // --git runs git init in the new directory.
  auto out = run({"workers", "new", "d", "--git"});
  ASSERT_EQ(out.exit_code, 0) << out.err;
  EXPECT_TRUE(fs::exists(work() / "d" / ".git"));

  // An existing directory inside the new repository: no init, even with --git.
  fs::create_directories(work() / "d" / "sub");
  auto inside = run({"workers", "new", "d/sub", "--git"});
  ASSERT_EQ(inside.exit_code, 0) << inside.err;
  EXPECT_NE(inside.err.find("  Git repository already exists\n"), std::string::npos) << inside.err;
  EXPECT_FALSE(fs::exists(work() / "d" / "sub" / ".git"));
}

TEST_F(WorkersNewTest, AFailedInstallOnlyWarns) {
  serve_cookbook();
  // pnpm is added here and fails. With --install it runs once, even without a terminal, and its
  // failure only brings warnings: the command still exits 0.
  programs_.add("pnpm", FakeBehavior().exits(1));
  auto out = run({"workers", "new", "d", "--no-git", "--install"});
  ASSERT_EQ(out.exit_code, 0) << out.err;
  ASSERT_EQ(programs_.calls("pnpm").size(), 1u);
  EXPECT_EQ(programs_.calls("pnpm")[0].argv, (std::vector<std::string>{"install"}));
  EXPECT_NE(out.err.find("warning: Failed to install dependencies\n"
                         "warning: Run 'pnpm install' manually to install dependencies\n"
                         "✔ Worker project created\n"),
            std::string::npos)
      << out.err;
  // Once an install has been tried, the steps leave out the install line.
  EXPECT_TRUE(ends_with(out.err, "  1. cd d\n  2. brv workers deploy\n\n")) << out.err;
}

TEST_F(WorkersNewTest, AMissingTemplatePathRemovesTheNewDirectory) {
  // Both ref probes return 404, and then the archive at main.tar.gz is the one downloaded. It
  // holds y/package.json but no x.
  server_.route("GET", "/o/r/archive/main.tar.gz",
                FakeResponse::text(200, gzip(RawTar().file("r-main/y/package.json", "{}").bytes())));
  for (const char* kind : {"heads", "tags"}) {
    server_.route("HEAD", std::string("/o/r/tar.gz/refs/") + kind + "/main/x", FakeResponse::empty(404));
  }
  // A template path missing from the archive fails with exit 1, and no target directory is left
  // behind.
  auto out = run({"workers", "new", "d", "--no-git", "--template", server_.base_url() + "/o/r/tree/main/x"});
  EXPECT_EQ(out.exit_code, 1);
  EXPECT_NE(out.err.find("error: Template path 'x' was not found in the GitHub repository.\n"), std::string::npos)
      << out.err;
  EXPECT_NE(out.err.find("Check the repository, ref, and template path."), std::string::npos);
  EXPECT_FALSE(fs::exists(work() / "d"));
}

}  // namespace
}  // namespace brv::testing
