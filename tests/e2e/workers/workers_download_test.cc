// `brv workers download` killed outright while it extracts: the staging
// directory it leaves, in the destination or beside it, never blocks the
// next download there, and goes with it wherever the file system takes
// locks (also as NFS takes them); where it takes none, it stays rather than
// be guessed dead.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/workers/workers_e2e.h"
#include "support/child_wait.h"
#include "support/lock_rules.h"
#include "support/raw_tar.h"
#include "support/wait_for.h"

namespace brv::testing::workers_download_test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDownloadSourcePath = "/api/v3/workersDownloadSource";

// A source of many small files, so that extracting it takes a while.
std::string many_files_source() {
  RawTar tar;
  tar.file("package.json", R"({"name":"w"})");
  for (int i = 0; i < 10000; ++i) tar.file("src/f" + std::to_string(i) + ".js", "export {};\n");
  return gzip(tar.bytes());
}

// The entries of `dir`, or only the hidden ones (the source has none),
// sorted; none when it does not exist.
std::vector<std::string> entries_of(const fs::path& dir, bool hidden_only = false) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!hidden_only || name.front() == '.') names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}
std::vector<std::string> hidden_entries(const fs::path& dir) { return entries_of(dir, true); }

class WorkersDownloadE2eTest : public WorkersE2eTest {
protected:
  WorkersDownloadE2eTest() {
    server_.route("POST", kDownloadSourcePath,
                  FakeResponse::json(200, std::string(R"({"workerId":")") + kWorkerId +
                                              R"(","spaceId":"ws-1","downloadUrl":")" + server_.url("/source.tar.gz") +
                                              R"("})"));
    server_.route("GET", "/source.tar.gz", FakeResponse::text(200, many_files_source()));
  }
};

TEST_F(WorkersDownloadE2eTest, ADownloadKilledWhileExtractingLeavesNothingInTheNextOnesWay) {
  const struct {
    const char* name;
    bool existing;  // the destination is an empty directory, which holds the staging
    LockRules rules;
  } cases[] = {{"into an existing empty directory", true, LockRules::Local},
               {"into a new directory", false, LockRules::Local},
               {"into a new directory, locks as NFS takes them", false, LockRules::Nfs},
               {"into a new directory, no locks", false, LockRules::None}};
  const fs::path dest = sandbox_.work() / "dest";
  const std::vector<std::string> args = {"workers", "download", kWorkerId, "--dir", "dest"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BrvRunOptions options = options_;
    for (auto& change : lock_rules_environment(c.rules)) options.env.push_back(change);
    const fs::path base = c.existing ? dest : sandbox_.work();
    // The run is killed as soon as its staging directory shows; one that got
    // further (it finished, or began moving the project) is tried again.
    bool killed_while_staging = false;
    for (int attempt = 0; attempt < 5 && !killed_while_staging; ++attempt) {
      fs::remove_all(dest);
      for (const std::string& name : hidden_entries(sandbox_.work())) fs::remove_all(sandbox_.work() / name);
      if (c.existing) fs::create_directory(dest);
      platform::Spawned started = sandbox_.spawn(args, options);
      ASSERT_TRUE(started.ok());
      wait_for(
          [&] {
            auto ended = started.child->try_wait();
            return !hidden_entries(base).empty() || !ended || ended->has_value();
          },
          std::chrono::seconds(60) * kSanitizerSlowdown, std::chrono::milliseconds(1));
      started.child->kill(SIGKILL);
      const auto status = wait_with_deadline(*started.child);
      ASSERT_TRUE(status) << "the download did not end";
      // Nothing of the project has reached the destination yet.
      const bool unmoved = c.existing ? entries_of(dest) == hidden_entries(dest) : !fs::exists(dest);
      killed_while_staging = status->signal == SIGKILL && hidden_entries(base).size() == 1 && unmoved;
    }
    ASSERT_TRUE(killed_while_staging) << "no run was killed with its staging directory in place";
    const std::vector<std::string> left = hidden_entries(base);

    ProcessResult next = run(args, options);
    ASSERT_EQ(next.exit_code, 0) << next.err;
    EXPECT_TRUE(fs::is_regular_file(dest / "package.json"));
    EXPECT_TRUE(fs::is_regular_file(dest / "src" / "f9999.js"));
    EXPECT_TRUE(fs::is_regular_file(dest / "workers.json"));
    if (c.rules == LockRules::None) {
      // Nothing can tell its run is gone: it stays, and nothing else does.
      EXPECT_EQ(hidden_entries(base), left);
      for (const std::string& name : left) fs::remove_all(base / name);
    }
    EXPECT_EQ(hidden_entries(base), std::vector<std::string>{});
    EXPECT_EQ(hidden_entries(sandbox_.work()), std::vector<std::string>{});
  }
}

// A directory of the user's beside the destination whose name merely looks
// like a staging directory's stays, with what it holds.
TEST_F(WorkersDownloadE2eTest, AUsersDirectoryNamedLikeAStagingDirectoryStays) {
  write_file(sandbox_.work() / ".brv-source-abc123" / "notes.txt", "mine");
  ProcessResult result = run({"workers", "download", kWorkerId, "--dir", "newdest"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(read_file(sandbox_.work() / ".brv-source-abc123" / "notes.txt"), "mine");
  EXPECT_TRUE(fs::is_regular_file(sandbox_.work() / "newdest" / "package.json"));
  EXPECT_EQ(hidden_entries(sandbox_.work()), std::vector<std::string>{".brv-source-abc123"});
}

}  // namespace
}  // namespace brv::testing::workers_download_test
