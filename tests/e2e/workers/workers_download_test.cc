// `brv workers download` killed outright while it extracts: the staging
// directory it leaves, in the destination or beside it, goes with the next
// download there wherever the file system takes locks (also as NFS takes
// them) and keeps birth times; where it takes none, or keeps none, or the
// system refuses statx, it stays rather than be guessed dead, and
// where it then stands in the next download's way (in the destination) it
// is named in that download's error.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "e2e/workers/workers_e2e.h"
#include "platform/temp_directory.h"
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

// Whether `dir` holds exactly one hidden entry, brv's mark and the staged
// project's folder in it: a staging directory past its making (its mark is
// written before the folder is made).
bool holds_marked_staging(const fs::path& dir) {
  const std::vector<std::string> hidden = hidden_entries(dir);
  return hidden.size() == 1 &&
         fs::is_regular_file(fs::symlink_status(dir / hidden[0] / platform::kTempDirectoryMark)) &&
         fs::is_directory(fs::symlink_status(dir / hidden[0] / "project"));
}

TEST_F(WorkersDownloadE2eTest, ADownloadKilledWhileExtractingLeavesNothingInTheNextOnesWay) {
  const struct {
    const char* name;
    bool existing;  // the destination is an empty directory, which holds the staging
    LockRules rules;
    StatxRules statx = StatxRules::System;
  } cases[] = {{"into an existing empty directory", true, LockRules::Local},
               {"into an existing empty directory, locks as NFS takes them", true, LockRules::Nfs},
               {"into an existing empty directory, no locks", true, LockRules::None},
               {"into an existing empty directory, no birth times", true, LockRules::Local, StatxRules::Unborn},
               {"into a new directory", false, LockRules::Local},
               {"into a new directory, locks as NFS takes them", false, LockRules::Nfs},
               {"into a new directory, no locks", false, LockRules::None},
               {"into a new directory, statx refused", false, LockRules::Local, StatxRules::Refused}};
  const fs::path dest = sandbox_.work() / "dest";
  const std::vector<std::string> args = {"workers", "download", kWorkerId, "--dir", "dest"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BrvRunOptions options = options_;
    for (auto& change : lock_rules_environment(c.rules)) options.env.push_back(change);
    for (auto& change : statx_rules_environment(c.statx)) options.env.push_back(change);
    const fs::path log = sandbox_.root() / "rules.log";
    fs::remove(log);
    for (auto& change : rules_log_environment(log)) options.env.push_back(change);
    // Only a run that held its lock, with birth times to name its
    // directory by, leaves what can be proven dead.
    const bool provable = c.rules != LockRules::None && c.statx == StatxRules::System;
    const fs::path base = c.existing ? dest : sandbox_.work();
    // The run is killed as soon as its staging directory shows, marked; one
    // that got further (it finished, or began moving the project) or not so
    // far is tried again.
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
            return holds_marked_staging(base) || !ended || ended->has_value();
          },
          std::chrono::seconds(60) * kSanitizerSlowdown, std::chrono::milliseconds(1));
      started.child->kill(SIGKILL);
      const auto status = wait_with_deadline(*started.child);
      ASSERT_TRUE(status) << "the download did not end";
      // Nothing of the project has reached the destination yet.
      const bool unmoved = c.existing ? entries_of(dest) == hidden_entries(dest) : !fs::exists(dest);
      killed_while_staging = status->signal == SIGKILL && holds_marked_staging(base) && unmoved;
    }
    ASSERT_TRUE(killed_while_staging) << "no run was killed with its staging directory in place";
    const std::vector<std::string> left = hidden_entries(base);

    server_.clear_log();
    ProcessResult next = run(args, options);
    if (!provable && c.existing) {
      // Nothing can tell its run is gone, and it is in the way: the error
      // names it, and nothing else; once it is removed the download goes on.
      EXPECT_EQ(next.exit_code, 1) << next.err;
      EXPECT_EQ(next.err, "error: dest holds " + left[0] + ", left by an interrupted download.\n"
                          "  hint: Remove dest/" + left[0] +
                              " once no other download into dest is running, then try again.\n");
      EXPECT_EQ(entries_of(dest), left);
      EXPECT_EQ(server_.requests_to(kDownloadSourcePath).size(), 0u) << "nothing is asked before the check";
      fs::remove_all(dest / left[0]);
      next = run(args, options);
    }
    ASSERT_EQ(next.exit_code, 0) << next.err;
    EXPECT_TRUE(fs::is_regular_file(dest / "package.json"));
    EXPECT_TRUE(fs::is_regular_file(dest / "src" / "f9999.js"));
    EXPECT_TRUE(fs::is_regular_file(dest / "workers.json"));
    if (!provable && !c.existing) {
      // Nothing can tell its run is gone: it stays, and nothing else does.
      EXPECT_EQ(hidden_entries(base), left);
      for (const std::string& name : left) fs::remove_all(base / name);
    }
    EXPECT_EQ(hidden_entries(base), std::vector<std::string>{});
    EXPECT_EQ(hidden_entries(sandbox_.work()), std::vector<std::string>{});
    if (c.rules != LockRules::Local) {
      EXPECT_TRUE(rules_log_shows(log, "flock", lock_rules_name(c.rules))) << "the lock rules were not in force";
    }
    if (c.statx != StatxRules::System) {
      EXPECT_TRUE(rules_log_shows(log, "statx", statx_rules_name(c.statx))) << "the statx rules were not in force";
    }
  }
}

// An existing destination in which only staging directories carrying
// brv's mark stand (their runs not proven gone) names them; anything else
// in it, a user's folder merely named like one among them or holding
// something beside a mark, keeps the plain error. Nothing is asked of the
// service and nothing in it is touched.
TEST_F(WorkersDownloadE2eTest, AnExistingDestinationNamesOnlyMarkedStagingDirectoriesInItsWay) {
  const std::string mark = platform::kTempDirectoryMark;
  // A staging directory whose mark names no directory (brv writes one
  // naming its own), so that nothing takes it for a dead run's.
  const auto marked = [&](const fs::path& dir) {
    write_file(dir / mark, "brv temp directory 1 2 3\n");
    fs::create_directory(dir / "project");
  };
  const std::string plain =
      "error: Download destination must be a new or empty directory, not a symlink.\n"
      "  hint: Choose an empty directory with --dir.\n";
  const struct {
    const char* name;
    std::function<void(const fs::path&)> fill;  // puts the entries in the destination
    std::string err;
  } cases[] = {
      {"a user's folder named like a staging directory",
       [&](const fs::path& d) { write_file(d / ".brv-source-abc123" / "notes.txt", "mine"); }, plain},
      {"a user's folder named like a staging directory, a folder named like the mark in it",
       [&](const fs::path& d) { write_file(d / ".brv-source-abc123" / mark / "notes.txt", "mine"); }, plain},
      {"a user's folder named like a staging directory, a link named like the mark in it",
       [&](const fs::path& d) {
         write_file(sandbox_.work() / "elsewhere" / "notes.txt", "mine");
         fs::create_directory(d / ".brv-source-abc123");
         fs::create_symlink(sandbox_.work() / "elsewhere" / "notes.txt", d / ".brv-source-abc123" / mark);
       },
       plain},
      {"a marked folder named like a staging directory, a user's file in it",
       [&](const fs::path& d) {
         marked(d / ".brv-source-abc123");
         write_file(d / ".brv-source-abc123" / "notes.txt", "mine");
       },
       plain},
      {"a link named like a staging directory to a marked one",
       [&](const fs::path& d) {
         marked(sandbox_.work() / "elsewhere" / ".brv-source-abc123");
         fs::create_directory_symlink(sandbox_.work() / "elsewhere" / ".brv-source-abc123", d / ".brv-source-xyz789");
       },
       plain},
      {"a marked staging directory beside a user's file",
       [&](const fs::path& d) {
         marked(d / ".brv-source-abc123");
         write_file(d / "notes.txt", "mine");
       },
       plain},
      {"a marked staging directory beside a user's folder named like one",
       [&](const fs::path& d) {
         marked(d / ".brv-source-abc123");
         write_file(d / ".brv-source-xyz789" / "notes.txt", "mine");
       },
       plain},
      {"a marked staging directory",
       [&](const fs::path& d) { marked(d / ".brv-source-abc123"); },
       "error: dest holds .brv-source-abc123, left by an interrupted download.\n"
       "  hint: Remove dest/.brv-source-abc123 once no other download into dest is running, then try again.\n"},
      {"two marked staging directories",
       [&](const fs::path& d) {
         marked(d / ".brv-source-xyz789");
         marked(d / ".brv-source-abc123");
       },
       "error: dest holds .brv-source-abc123, .brv-source-xyz789, left by interrupted downloads.\n"
       "  hint: Remove dest/.brv-source-abc123, dest/.brv-source-xyz789 once no other download into dest is "
       "running, then try again.\n"},
  };
  const fs::path dest = sandbox_.work() / "dest";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dest);
    fs::remove_all(sandbox_.work() / "elsewhere");
    fs::create_directory(dest);
    c.fill(dest);
    const std::vector<std::string> before = entries_of(dest);
    server_.clear_log();
    ProcessResult result = run({"workers", "download", kWorkerId, "--dir", "dest"});
    EXPECT_EQ(result.exit_code, 1) << result.err;
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(server_.request_count(), 0u);
    EXPECT_EQ(entries_of(dest), before);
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
