/*
 * Tests how the project record (workers.json, or app.json written the same way) is loaded and
 * written, and how ProjectFile wraps that for one run. Each test uses the fixture's scratch
 * directory through put, get and path. Writes are checked byte for byte against golden text. The
 * tests also check that a rewrite keeps the file's mode and any link inside the project, and that
 * links leading out of the project or to nothing are refused. A missing file loads as an empty
 * result rather than an error. ProjectFile reads once and keeps that result, updating it only
 * through its own successful writes, and its check_writable gives the same error as a real write.
 */
#include "config/project_file.h"

#include <csignal>

#include <sys/resource.h>
#include <unistd.h>

#include "config_test_util.h"
#include "support/process.h"

namespace brv::config {
namespace {
namespace fs = std::filesystem;
using Kind = CliError::Kind;

// Fixture over the scratch state directory, with a helper that suits the optional-path parameter
// of the load and write functions.
class ProjectFileTest : public test::StateDirTest {
protected:
  // Wraps the scratch path in an optional, because load_workers_json and write_workers_json take
  // one and treat nullopt as the default file in the current directory.
  std::optional<fs::path> at(const std::string& name) const { return path(name); }
};

TEST_F(ProjectFileTest, MinimalRecordGoldenBytesAndRoundTrip) {
  WorkersLocalConfig config;
  config.environment = Environment::Dev;
  ASSERT_TRUE(write_workers_json(at("workers.json"), config).ok());
  // Golden bytes: two-space indent and no final newline. workspaceId is written as null when
  // unset, while an unset baseURL, workerId or appId is left out entirely.
  EXPECT_EQ(get("workers.json"), "{\n  \"version\": \"1\",\n  \"environment\": \"dev\",\n  \"workspaceId\": null\n}");
  auto back = load_workers_json(at("workers.json"));
  ASSERT_TRUE(back.ok());
  ASSERT_TRUE(back->has_value());
  // Double dereference: the result wraps an optional that is empty only when the file is missing.
  EXPECT_EQ(**back, config);
}

TEST_F(ProjectFileTest, FullRecordGoldenBytes) {
  // Fields in order: version, environment, baseURL, workspaceId, workerId, appId. The golden text
  // below lists the keys in that same order.
  WorkersLocalConfig config{WorkersConfigVersion::V1, Environment::Local, "http://127.0.0.1:3000", "ws", "wk", "ap"};
  ASSERT_TRUE(write_workers_json(at("app.json"), config).ok());
  EXPECT_EQ(get("app.json"),
            "{\n  \"version\": \"1\",\n  \"environment\": \"local\",\n  \"baseURL\": \"http://127.0.0.1:3000\",\n"
            "  \"workspaceId\": \"ws\",\n  \"workerId\": \"wk\",\n  \"appId\": \"ap\"\n}");
  auto back = load_workers_json(at("app.json"));
  ASSERT_TRUE(back.ok() && back->has_value());
  EXPECT_EQ(**back, config);
}

TEST_F(ProjectFileTest, OldWorkspaceNameAndUnknownMembersAreRewritten) {
  // spaceId is an older name that loads into workspace_id. The unknown member "note" is read past,
  // and a null workerId reads as unset.
  put("workers.json", R"({"spaceId": "ws-old", "environment": "prod", "version": "1", "note": [1, {"a": 2}],
                          "workerId": null})");
  auto config = load_workers_json(at("workers.json"));
  ASSERT_TRUE(config.ok());
  ASSERT_TRUE(config->has_value());
  EXPECT_EQ((*config)->workspace_id, "ws-old");
  EXPECT_FALSE((*config)->worker_id.has_value());
  ASSERT_TRUE(write_workers_json(at("workers.json"), **config).ok());
  // The rewrite uses the current name workspaceId, drops "note" and leaves out the unset workerId.
  EXPECT_EQ(get("workers.json"),
            "{\n  \"version\": \"1\",\n  \"environment\": \"prod\",\n  \"workspaceId\": \"ws-old\"\n}");
}

TEST_F(ProjectFileTest, ParseFailuresNameThePath) {
  struct Case {
    const char* text;
    const char* cause;
  };
  // Each text must fail with a Json error naming the full path. Environment names are
  // case-sensitive, the version must be the string "1" (not the number 1), and spaceId together
  // with workspaceId counts as a duplicate in either order.
  const Case cases[] = {
      {"", "EOF while parsing a value"},
      {R"({"version": "1", "environment": "production"})",
       "unknown variant `production`, expected one of `local`, `dev`, `stg`, `prod`"},
      {R"({"version": "1", "environment": "Dev"})", "unknown variant `Dev`"},
      {R"({"version": "2", "environment": "dev"})", "unknown variant `2`, expected `1`"},
      {R"({"version": 1, "environment": "dev"})", "expected value"},
      {R"({"environment": "dev"})", "missing field `version`"},
      {R"({"version": "1"})", "missing field `environment`"},
      {R"({"version": "1", "environment": "dev", "workspaceId": "a", "spaceId": "b"})",
       "duplicate field `workspaceId`"},
      {R"({"version": "1", "environment": "dev", "spaceId": "b", "workspaceId": "a"})",
       "duplicate field `workspaceId`"},
  };
  std::string p = path("workers.json").string();
  for (const auto& c : cases) {
    put("workers.json", c.text);
    auto config = load_workers_json(at("workers.json"));
    ASSERT_FALSE(config.ok()) << c.text;
    test::expect_error(config.error(), Kind::Json, "Failed to parse " + p, c.cause);
  }
}

TEST_F(ProjectFileTest, MissingFileAndMissingDirectory) {
  // A missing file is not an error: the result is ok and holds no record.
  auto none = load_workers_json(at("nope.json"));
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(none->has_value());

  std::string p = path("no-dir/workers.json").string();
  // Writing into a directory that does not exist fails as Io, and the check at the end of this
  // block shows the write did not create that directory.
  auto status = write_workers_json(at("no-dir/workers.json"), WorkersLocalConfig{});
  ASSERT_FALSE(status.ok());
  test::expect_error(status.error(), Kind::Io, "Failed to write " + p, "os error");
  EXPECT_FALSE(fs::exists(path("no-dir")));

  // A directory named like the record makes the read fail as Io with "not a regular file", rather
  // than as a parse error.
  fs::create_directories(path("dir.json"));
  auto unreadable = load_workers_json(at("dir.json"));
  ASSERT_FALSE(unreadable.ok());
  test::expect_error(unreadable.error(), Kind::Io, "Failed to read " + path("dir.json").string(),
                     "not a regular file");
}

TEST_F(ProjectFileTest, DefaultPathIsInTheCurrentDirectory) {
  // The current directory is changed only around the calls and restored before any ASSERT. An
  // ASSERT returns early, and if it did so first the process would be left in the scratch
  // directory for later tests.
  fs::path old = fs::current_path();
  fs::current_path(tmp_.path());
  auto p = workers_json_path(std::nullopt);
  WorkersLocalConfig config;
  config.workspace_id = "w";
  auto status = write_workers_json(std::nullopt, config);
  auto back = load_workers_json(std::nullopt);
  auto relative = load_workers_json(fs::path("workers.json"));
  fs::current_path(old);
  ASSERT_TRUE(p.ok());
  // The default path is absolute, so it is compared against the canonical form of the scratch
  // directory.
  EXPECT_EQ(*p, fs::canonical(tmp_.path()) / "workers.json");
  ASSERT_TRUE(status.ok());
  ASSERT_TRUE(back.ok() && back->has_value());
  EXPECT_EQ((*back)->workspace_id, "w");
  ASSERT_TRUE(relative.ok() && relative->has_value());
  // An explicit path comes back unchanged, even when it is relative.
  EXPECT_EQ(workers_json_path(fs::path("x/app.json")).value(), fs::path("x/app.json"));
}

TEST_F(ProjectFileTest, RewriteKeepsModeAndLink) {
  put("real/workers.json", R"({"version": "1", "environment": "stg"})");
  ::chmod(path("real/workers.json").c_str(), 0664);
  // The link target is relative, so it resolves against the directory holding the link.
  fs::create_symlink("real/workers.json", path("workers.json"));
  WorkersLocalConfig config;
  config.environment = Environment::Stg;
  config.worker_id = "wk";
  // The write goes through the link. Afterwards the link is still a link, and the real file keeps
  // mode 0664 and receives the new text.
  ASSERT_TRUE(write_workers_json(at("workers.json"), config).ok());
  EXPECT_TRUE(fs::is_symlink(path("workers.json")));
  EXPECT_EQ(test::file_mode(path("real/workers.json")), 0664u);
  EXPECT_EQ(get("real/workers.json"),
            "{\n  \"version\": \"1\",\n  \"environment\": \"stg\",\n  \"workspaceId\": null,\n  \"workerId\": \"wk\"\n}");
}

// workers.json (and app.json, written the same way) is never written through
// a link that leaves the project or leads to nothing.
TEST_F(ProjectFileTest, LinksOutOfTheProjectOrToNothingAreRefused) {
  put("victim.json", "keep");
  put("project/placeholder", "");
  // "../victim.json" resolves to a file one level above the project directory, so it lies outside
  // the project.
  fs::create_symlink("../victim.json", path("project/workers.json"));
  WorkersLocalConfig config;
  config.environment = Environment::Prod;
  Status outside = write_workers_json(at("project/workers.json"), config);
  ASSERT_FALSE(outside.ok());
  // The message names the link as given, and the hint names where the link resolves to.
  EXPECT_EQ(outside.error().message(), "Failed to write " + path("project/workers.json").string());
  ASSERT_TRUE(outside.error().hint());
  EXPECT_NE(outside.error().hint()->find("is a symbolic link to " + path("victim.json").string()),
            std::string::npos);
  // The refused write left the file outside the project untouched.
  EXPECT_EQ(get("victim.json"), "keep");

  fs::create_symlink("missing/app.json", path("project/app.json"));
  Status dangling = write_workers_json(at("project/app.json"), config);
  ASSERT_FALSE(dangling.ok());
  // Following the dangling link did not create its missing directory.
  EXPECT_FALSE(fs::exists(path("project/missing")));
}

TEST_F(ProjectFileTest, ARunsProjectFileIsReadOnceAndCopiesKeepTheRead) {
  WorkersLocalConfig config;
  config.environment = Environment::Dev;
  config.worker_id = "wk";
  ASSERT_TRUE(write_workers_json(at("workers.json"), config).ok());
  // The record is read here, at construction or first use, and kept for the life of the object.
  const ProjectFile project(at("workers.json"));
  ASSERT_TRUE(project.record().ok());
  ASSERT_TRUE(project.record()->has_value());

  // Later changes to the file are not seen by this run's reads.
  put("workers.json", "{not json");
  // The copy is made after the file was spoiled, yet it yields the first read, not a new one.
  const ProjectFile copy = project;
  for (const ProjectFile* read : {&project, &copy}) {
    ASSERT_TRUE(read->record().ok());
    EXPECT_EQ(*read->record(), config);
  }
  // A new one reads afresh, and keeps what the failed read gave.
  const ProjectFile fresh(at("workers.json"));
  // A new object reads the spoiled file, so its record is an error.
  ASSERT_FALSE(fresh.record().ok());
  put("workers.json", "{}");
  // The failed read is kept: changing the file does not make record() read again.
  EXPECT_FALSE(fresh.record().ok());
  // path() returns the path exactly as given to the constructor.
  EXPECT_EQ(fresh.path(), at("workers.json"));
}

// A write through the run's project file is what its later reads give,
// without reading the file again; a failed one leaves the record alone.
TEST_F(ProjectFileTest, AWriteIsWhatTheRunReadsNext) {
  ProjectFile project(at("workers.json"));
  ASSERT_TRUE(project.record().ok());
  // With no file, the record is ok and empty.
  EXPECT_FALSE(project.record()->has_value());
  WorkersLocalConfig config;
  config.environment = Environment::Dev;
  config.worker_id = "wk";
  // A successful write also becomes the object's record.
  ASSERT_TRUE(project.write(config).ok());
  put("workers.json", "{not json");
  ASSERT_TRUE(project.record().ok());
  // The spoiled file is not read again; record() returns what was written.
  EXPECT_EQ(*project.record(), config);

  ProjectFile nowhere(at("no-dir/workers.json"));
  // The write fails because the directory is missing, and the record stays empty rather than
  // taking the unwritten config.
  ASSERT_FALSE(nowhere.write(config).ok());
  ASSERT_TRUE(nowhere.record().ok());
  EXPECT_FALSE(nowhere.record()->has_value());
}

// The check before a command changes anything on the platform gives the
// error the write would give, and passes where the write succeeds.
TEST_F(ProjectFileTest, TheWritabilityCheckForeseesTheWritesError) {
  put("victim.json", "keep");
  put("project/placeholder", "");
  fs::create_symlink("../victim.json", path("project/outside.json"));
  fs::create_symlink("missing/app.json", path("project/dangling.json"));
  WorkersLocalConfig config;
  // Three ways to fail: a missing directory, a link out of the project, and a dangling link. The
  // check runs before the write on the same state, so the two must agree on message and hint.
  for (const std::string name : {"no-dir/workers.json", "project/outside.json", "project/dangling.json"}) {
    const ProjectFile project(at(name));
    Status checked = project.check_writable();
    Status written = write_workers_json(at(name), config);
    ASSERT_FALSE(checked.ok()) << name;
    ASSERT_FALSE(written.ok()) << name;
    EXPECT_EQ(checked.error().message(), written.error().message()) << name;
    EXPECT_EQ(checked.error().hint(), written.error().hint()) << name;
  }
  // Neither the check nor the write touched the file behind the outside link.
  EXPECT_EQ(get("victim.json"), "keep");
  // A plain path inside the project passes the check, and the write then succeeds.
  EXPECT_TRUE(ProjectFile(at("project/workers.json")).check_writable().ok());
  EXPECT_TRUE(write_workers_json(at("project/workers.json"), config).ok());
}

// The check finds out by a write, so it also refuses a folder the user may
// not write to (tried as an ordinary user: root writes anywhere); like the
// write it shows the system's reason whether or not the run is verbose.
TEST_F(ProjectFileTest, TheCheckTriesAWriteAndShowsItsReason) {
  ::chmod(tmp_.path().c_str(), 0755);
  // The fixture directory is opened to others so the unprivileged child can reach "locked", which
  // is then made read-only.
  put("locked/placeholder", "");
  ::chmod(path("locked").c_str(), 0555);
  const std::string locked = path("locked/app.json").string();
  // The return codes 11 to 13 each mark a different failed expectation inside the child; 0 means
  // all held.
  const int status = brv::testing::run_unprivileged([&] {
    const Status checked = ProjectFile(fs::path(locked)).check_writable();
    if (checked.ok()) return 11;
    if (checked.error().message() != "Failed to write " + locked) return 12;
    const error::ErrorSource* cause = checked.error().source();
    // The cause is the system's text for EACCES and must be shown even without --verbose.
    if (cause == nullptr || cause->text() != "Permission denied (os error 13)" || !cause->shown_always()) return 13;
    return 0;
  });
  ::chmod(path("locked").c_str(), 0755);
  EXPECT_EQ(status, 0);
  // The check's trial write left nothing in the locked directory: its first entry is still the
  // placeholder.
  EXPECT_EQ(fs::directory_iterator(path("locked"))->path().filename(), "placeholder");

  WorkersLocalConfig config;
  // For a missing directory, the check and the write give the same Io error with the ENOENT text,
  // shown always.
  for (const Status& failed : {ProjectFile(at("nodir/app.json")).check_writable(),
                               write_workers_json(at("nodir/app.json"), config)}) {
    ASSERT_FALSE(failed.ok());
    test::expect_error(failed.error(), Kind::Io, "Failed to write " + path("nodir/app.json").string(),
                 "No such file or directory (os error 2)");
    EXPECT_TRUE(failed.error().source()->shown_always());
  }
}

// A write that fails part-way (here past a file size limit, as a disk that
// fills up would) names the project file and the system's reason, shown
// without --verbose; not the temporary file, which is gone by then.
TEST_F(ProjectFileTest, AWriteThatFailsPartWayNamesTheFileAndTheReasonOnly) {
  put("workers.json", "old");
  const std::string target = path("workers.json").string();
  WorkersLocalConfig config;
  config.worker_id = "wk";
  // Runs in a child because the signal and file-size limit changed below must not outlast this
  // test.
  const int status = brv::testing::run_in_child([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    // A 16-byte limit is smaller than the record's text, which takes more than that for its
    // version line alone, so the write fails part-way.
    struct rlimit limit {16, 16};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
    const Status written = write_workers_json(fs::path(target), config);
    if (written.ok()) return 11;
    if (written.error().message() != "Failed to write " + target) return 12;
    const error::ErrorSource* cause = written.error().source();
    if (cause == nullptr || cause->text() != "File too large (os error 27)") return 13;
    if (!cause->shown_always()) return 14;
    // There is no hint; in particular the temporary file is not named.
    if (written.error().hint()) return 15;
    return 0;
  });
  EXPECT_EQ(status, 0);
  // The failed write left the old content of the target in place.
  EXPECT_EQ(get("workers.json"), "old");
}

}  // namespace
}  // namespace brv::config
