/*
 * Tests download_worker_source against a fake server. A POST to workersDownloadSource answers with
 * the worker, the workspace and an archive URL; the archive is then fetched, checked, unpacked,
 * and given a freshly written workers.json. The fixture points the token, workspace, base URL and
 * TMPDIR at per-test values, so each test can assert on requests and on leftover temporary files.
 * Other tests cover refusals before any request, archives that fail the checks, a 404, and staging
 * directories left in a destination by other runs.
 */
#include "commands/workers/download.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/workers/source_recovery.h"
#include "config/project_file.h"
#include "error/cli_error.h"
#include "platform/staging_directory.h"
#include "platform/temp_directory.h"
#include "support/fake_brivel.h"
#include "support/process.h"
#include "support/raw_tar.h"
#include "support/temp_dir.h"
#include "support/test_context.h"
#include "support/lock_rules.h"

namespace brv::commands::workers::download {
namespace {

using brv::testing::FakeBrivel;
using brv::testing::FakeResponse;
using brv::testing::gzip;
using brv::testing::RawTar;
using brv::testing::read_file;
using brv::testing::TempDir;
using brv::testing::write_file;
namespace fs = std::filesystem;

constexpr const char* kWorker = "0b6e6a4c-8a64-4b8e-9c33-6f3f4f2d1a10";
constexpr const char* kWorkspace = "ws-123";

class WorkerDownloadTest : public ::testing::Test {
protected:
  // TMPDIR points at tmp_, so tests can check that nothing is left in it afterwards.
  WorkerDownloadTest() : t_({.run = {.environment = config::Environment::Dev}}) {
    t_.env().set("BRIVEL_API_TOKEN", "secret-token");
    t_.env().set("BRIVEL_WORKSPACE_ID", kWorkspace);
    t_.env().set("BRIVEL_BASE_URL", server_.base_url());
    t_.env().set("TMPDIR", tmp_.path().string());
  }

  // The archive URL points back to the same fake server, so a test routes /source.tar.gz itself or
  // gets a 404.
  void answer(const std::string& worker, const std::string& workspace) {
    server_.route("POST", "/api/v3/workersDownloadSource",
                  FakeResponse::json(200, R"({"workerId":")" + worker + R"(","spaceId":")" + workspace +
                                              R"(","downloadUrl":")" + server_.url("/source.tar.gz") + R"("})"));
  }

  Result<DownloadResult> run(Args args) {
    return download_worker_source(t_.ctx(), args);
  }

  // The last Args field always stays false here.
  Args args_for(const fs::path& dir, bool json = false) { return Args{std::string(kWorker), dir, json, false}; }

  FakeBrivel server_;
  brv::testing::TestContext t_;
  TempDir tmp_;
  TempDir dir_;
};

TEST_F(WorkerDownloadTest, RecoversTheSourceWithAFreshConfig) {
  // The ids answer in another case than the request sent; they are still accepted, and the result
  // keeps the server's spelling.
  answer("0B6E6A4C-8A64-4B8E-9C33-6F3F4F2D1A10", "WS-123");
  server_.route("GET", "/source.tar.gz",
                FakeResponse::text(200, gzip(RawTar().file("package.json", "{}").file("workers.json", "old").bytes())));
  const fs::path out = dir_.path() / "out";
  auto result = run(args_for(out));
  ASSERT_TRUE(result) << result.error().message();
  EXPECT_EQ(result->worker_id, "0B6E6A4C-8A64-4B8E-9C33-6F3F4F2D1A10");
  EXPECT_EQ(result->workspace_id, "WS-123");
  EXPECT_EQ(result->path, out);
  EXPECT_EQ(read_file(out / "package.json"), "{}");

  // The archive's own workers.json held "old"; a config built from the answer and the environment
  // replaces it.
  auto config = config::load_workers_json(out / "workers.json");
  ASSERT_TRUE(config && config->has_value());
  EXPECT_EQ((*config)->worker_id, "0B6E6A4C-8A64-4B8E-9C33-6F3F4F2D1A10");
  EXPECT_EQ((*config)->workspace_id, "WS-123");
  EXPECT_EQ((*config)->base_url, server_.base_url());
  EXPECT_EQ((*config)->environment, config::Environment::Dev);
  // Every name starts without a dot, so no staging directory is left in the destination.
  for (const auto& entry : fs::directory_iterator(out)) {
    EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
  }
  EXPECT_TRUE(fs::is_empty(tmp_.path()));

  const auto post = server_.requests_to("/api/v3/workersDownloadSource");
  ASSERT_EQ(post.size(), 1u);
  EXPECT_EQ(post[0].header("authorization"), "Bearer secret-token");
  EXPECT_EQ(post[0].body, std::string(R"({"workerId":")") + kWorker + R"("})");
  const auto get = server_.requests_to("/source.tar.gz");
  ASSERT_EQ(get.size(), 1u);
  // The archive fetch carries no bearer token.
  EXPECT_FALSE(get[0].header("authorization").has_value());
}

TEST_F(WorkerDownloadTest, AnAnswerForAnotherWorkspaceIsNeverFetched) {
  // The workspace differs from kWorkspace, so the archive is never requested and no destination is
  // made.
  answer(kWorker, "someone-else");
  auto result = run(args_for(dir_.path() / "out"));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(), "Source download returned a different worker or workspace.");
  EXPECT_EQ(result.error().hint(), "Check the selected workspace and try again.");
  EXPECT_TRUE(server_.requests_to("/source.tar.gz").empty());
  EXPECT_FALSE(fs::exists(dir_.path() / "out"));
}

TEST_F(WorkerDownloadTest, AnArchiveFailingTheChecksLeavesNothing) {
  answer(kWorker, kWorkspace);
  server_.route("GET", "/source.tar.gz", FakeResponse::text(200, gzip(RawTar().file("../evil", "x").bytes())));
  auto result = run(args_for(dir_.path() / "out"));
  ASSERT_FALSE(result);
  // The archive is refused as a whole: neither the destination nor tmp_ keeps anything.
  EXPECT_EQ(result.error().message(), "Unsafe path in Source archive: ../evil");
  EXPECT_TRUE(fs::is_empty(dir_.path()));
  EXPECT_TRUE(fs::is_empty(tmp_.path()));
}

TEST_F(WorkerDownloadTest, LocalRefusalsComeBeforeAnyRequest) {
  write_file(dir_.path() / "full" / "a", "a");
  fs::create_directory(dir_.path() / "empty");
  fs::create_directory_symlink(dir_.path() / "empty", dir_.path() / "link");
  // A non-empty directory and a symlink to an empty one are both refused.
  for (const char* bad : {"full", "link"}) {
    SCOPED_TRACE(bad);
    auto result = run(args_for(dir_.path() / bad));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(), "Download destination must be a new or empty directory, not a symlink.");
  }
  // A lone 0xff byte is not valid UTF-8, so JSON output refuses the path.
  auto json = run(args_for(dir_.path() / "out\xff", true));
  ASSERT_FALSE(json);
  EXPECT_EQ(json.error().message(), "JSON output requires a UTF-8 download path.");
  // None of these refusals reaches the server.
  EXPECT_EQ(server_.request_count(), 0u);
}

// A folder holding the staging directory of a recovery killed outright
// (nobody holds its lock), made before the fixture's fake server starts: a
// copy of this process forked while another thread allocates could inherit
// a lock that thread holds.
class KilledRecoveryFirst {
protected:
  KilledRecoveryFirst() {
    // What the tests assert needs working locks, from the killed run on.
    system_locks_.emplace(brv::testing::LockRules::Local);
    fs::create_directory(killed_out_);
    // The child makes a staging directory and then kills itself, so its lock is released without
    // any cleanup; 10 means creation failed, and 11 is never reached.
    killed_status_ = brv::testing::run_in_child([&] {
      auto made = platform::StagingDirectory::create(killed_out_, kSourceStagingPrefix, "project", 0777);
      if (!made) return 10;
      write_file(made->content() / "package.json", "left behind");
      ::raise(SIGKILL);
      return 11;
    });
    // A copy of what it left, for the tests of marks brv did not make.
    for (const auto& entry : fs::directory_iterator(killed_out_)) {
      fs::copy(entry.path(), killed_dir_.path() / "left", fs::copy_options::recursive);
    }
  }
  std::optional<brv::testing::ScopedLockRules> system_locks_;
  TempDir killed_dir_;
  // It is declared after killed_dir_, so the path it is built from already exists when it is
  // initialized.
  const fs::path killed_out_ = killed_dir_.path() / "out";
  int killed_status_ = 0;
};

// Bases are built in the order they are declared, so the killed child runs before
// WorkerDownloadTest starts the fake server.
class WorkerDownloadSweepTest : protected KilledRecoveryFirst, public WorkerDownloadTest {};

TEST_F(WorkerDownloadSweepTest, AStagingDirectoryLeftByAGoneRunIsPassedOverAndSweptALiveOneIsNot) {
  answer(kWorker, kWorkspace);
  server_.route("GET", "/source.tar.gz", FakeResponse::text(200, gzip(RawTar().file("package.json", "{}").bytes())));
  // run_in_child reports a child killed by a signal as 128 plus that signal.
  ASSERT_EQ(killed_status_, 128 + SIGKILL);
  {
    // Another recovery at work there: its directory counts, is named, and
    // stays.
    const fs::path busy = dir_.path() / "busy";
    fs::create_directory(busy);
    // live holds its lock while the download runs, so that directory counts as busy.
    auto live = platform::TempDirectory::create(busy, kSourceStagingPrefix);
    ASSERT_TRUE(live);
    auto refused = run(args_for(busy));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(),
              busy.string() + " holds " + live->path().filename().string() + ", left by an interrupted download.");
    EXPECT_TRUE(fs::is_directory(live->path()));
    EXPECT_EQ(server_.request_count(), 0u);
  }
  // One whose owner is gone (killed outright): nobody holds its lock.
  const fs::path out = killed_out_;
  // The killed run's staging directory has no holder, so it is swept and the download fills out.
  auto result = run(args_for(out));
  ASSERT_TRUE(result) << result.error().message();
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(out)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"package.json", "workers.json"}));
  EXPECT_EQ(read_file(out / "package.json"), "{}");

  // A user's own directory of that name is neither passed over nor swept,
  // whatever mark brv did not make it carries: none, one made by hand, a
  // copy of a real one.
  const fs::path mine = dir_.path() / "mine";
  write_file(mine / ".brv-source-abc123" / "notes.txt", "mine");
  // Holds a hand-made mark file with empty content.
  write_file(dir_.path() / "dest5" / ".brv-source-Zz9876" / platform::kTempDirectoryMark, "");
  write_file(dir_.path() / "dest5" / ".brv-source-Zz9876" / "notes.txt", "mine");
  fs::create_directory(dir_.path() / "copied");
  // A copy of the killed run's staging directory, mark included.
  fs::copy(killed_out_.parent_path() / "left", dir_.path() / "copied" / ".brv-source-Cp1234",
           fs::copy_options::recursive);
  write_file(dir_.path() / "copied" / ".brv-source-Cp1234" / "notes.txt", "mine");
  for (const fs::path& users : {mine / ".brv-source-abc123", dir_.path() / "dest5" / ".brv-source-Zz9876",
                                dir_.path() / "copied" / ".brv-source-Cp1234"}) {
    SCOPED_TRACE(users.string());
    auto refused = run(args_for(users.parent_path()));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "Download destination must be a new or empty directory, not a symlink.");
    // Each is left as it was, notes and all.
    EXPECT_EQ(read_file(users / "notes.txt"), "mine");
  }

  // Nor one that came out of the worker's own source, mark and all.
  const std::string extracted_mark = read_file(killed_out_.parent_path() / "left" / platform::kTempDirectoryMark);
  server_.route("GET", "/source.tar.gz",
                FakeResponse::text(200, gzip(RawTar()
                                                 .file("sub/.brv-source-abc123/" +
                                                           std::string(platform::kTempDirectoryMark),
                                                       extracted_mark)
                                                 .file("sub/.brv-source-abc123/keep.txt", "kept")
                                                 .bytes())));
  const fs::path newdest = dir_.path() / "newdest";
  ASSERT_TRUE(run(args_for(newdest)));
  write_file(newdest / "sub" / ".brv-source-abc123" / "keep.txt", "edited");
  // The directory that came from the archive makes sub non-empty, and its edited file stays.
  auto into_sub = run(args_for(newdest / "sub"));
  ASSERT_FALSE(into_sub);
  EXPECT_EQ(into_sub.error().message(), "Download destination must be a new or empty directory, not a symlink.");
  EXPECT_EQ(read_file(newdest / "sub" / ".brv-source-abc123" / "keep.txt"), "edited");
}

TEST_F(WorkerDownloadTest, A404FromTheArchiveHost) {
  answer(kWorker, kWorkspace);
  // /source.tar.gz has no route here, so the fake server answers 404.
  auto result = run(args_for(dir_.path() / "out"));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(), "Failed to download Source (HTTP 404)");
  // A failed archive fetch gives exit code 5, and nothing is left in tmp_.
  EXPECT_EQ(error::exit_code(result.error()), 5);
  EXPECT_TRUE(fs::is_empty(tmp_.path()));
}

}  // namespace
}  // namespace brv::commands::workers::download
