// The staging directories of `workers download`, `workers deploy
// --local-build` and `skills download`: each sweeps what its killed runs
// left (carrying brv's mark, lock free) and never a user's own directory
// that merely has a name of the same pattern.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "commands/skills/skill_install.h"
#include "commands/workers/deploy/production_dependency_dir.h"
#include "commands/workers/download.h"
#include "commands/workers/source_recovery.h"
#include "platform/temp_directory.h"
#include "support/fake_brivel.h"
#include "support/process.h"
#include "support/raw_tar.h"
#include "support/temp_dir.h"
#include "support/test_context.h"
#include "support/lock_rules.h"

namespace brv::commands::staging_sweep_test {
namespace {

namespace fs = std::filesystem;
using brv::testing::FakeBrivel;
using brv::testing::FakeResponse;
using brv::testing::read_file;
using brv::testing::TempDir;
using brv::testing::write_file;

constexpr const char* kSweepWorker = "0b6e6a4c-8a64-4b8e-9c33-6f3f4f2d1a10";
constexpr const char* kSweepWorkspace = "ws-123";

std::vector<std::string> sweep_entries_of(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// `staging`, never destroyed: it stays in place, locked and marked, until
// the child holding it is killed.
template <class Staging>
Staging& kept_until_killed(Staging staging) {
  return *new Staging(std::move(staging));
}

// Runs `make` (which makes a staging directory the way one user does and
// returns its path) in a child killed outright once it has filled the
// directory; the name it left.
std::string leave_killed_staging(const fs::path& parent, const std::function<fs::path()>& make) {
  const fs::path name_file = parent.parent_path() / "killed-name";
  const int status = brv::testing::run_in_child([&] {
    const fs::path made = make();
    if (made.empty()) return 10;
    write_file(made / "notes.txt", "left behind");
    fs::path deep = made / "deep";
    for (int level = 0; level < 80; ++level) deep /= "d";
    write_file(deep / "f", "left behind");
    write_file(name_file, made.filename().string());
    ::raise(SIGKILL);
    return 11;
  });
  EXPECT_EQ(status, 128 + SIGKILL);
  const std::string name = read_file(name_file);
  fs::remove(name_file);
  return name;
}

class StagingSweepTest : public ::testing::Test {
protected:
  StagingSweepTest() : t_({.run = {.environment = config::Environment::Dev}}) {
    t_.env().set("BRIVEL_API_TOKEN", "secret-token");
    t_.env().set("BRIVEL_WORKSPACE_ID", kSweepWorkspace);
    t_.env().set("TMPDIR", tmp_.path().string());
  }

  // The fake server, started only once every killed run is made: a copy of
  // this process forked while another thread allocates (one of the
  // server's, starting or at work) could inherit a lock that thread holds.
  void start_server() {
    FakeBrivel& server = server_.emplace();
    t_.env().set("BRIVEL_BASE_URL", server.base_url());
    server.route("POST", "/api/v3/workersDownloadSource",
                 FakeResponse::json(200, std::string(R"({"workerId":")") + kSweepWorker + R"(","spaceId":")" +
                                             kSweepWorkspace + R"(","downloadUrl":")" +
                                             server.url("/source.tar.gz") + R"("})"));
    server.route("GET", "/source.tar.gz",
                 FakeResponse::text(200, brv::testing::gzip(brv::testing::RawTar().file("package.json", "{}").bytes())));
  }

  std::optional<FakeBrivel> server_;
  brv::testing::TestContext t_;
  TempDir tmp_;
};

TEST_F(StagingSweepTest, AUsersDirectoryOfThePatternStaysWhatAKilledRunLeftGoes) {
  const brv::testing::ScopedLockRules system_locks(brv::testing::LockRules::Local);  // it needs working locks
  const struct {
    const char* name;
    std::string_view prefix;
    // Makes a staging directory of this kind in the parent; its path.
    std::function<fs::path(const fs::path&)> make;
    // The user's command in the parent: sweeps, stages, and ends.
    std::function<::testing::AssertionResult(const fs::path&)> run;
  } cases[] = {
      {"workers download --dir", workers::kSourceStagingPrefix,
       [](const fs::path& parent) {
         auto made = platform::TempDirectory::create(parent, workers::kSourceStagingPrefix);
         return made ? kept_until_killed(std::move(*made)).path() : fs::path();
       },
       [this](const fs::path& parent) -> ::testing::AssertionResult {
         auto result = workers::download::download_worker_source(
             t_.ctx(), workers::download::Args{kSweepWorker, parent / "newdest", false, false});
         if (!result) return ::testing::AssertionFailure() << result.error().message();
         if (read_file(parent / "newdest" / "package.json") != "{}") return ::testing::AssertionFailure();
         return ::testing::AssertionSuccess();
       }},
      {"workers deploy --local-build", "brv-deps-",
       [](const fs::path& parent) {
         auto made = workers::deploy::ProductionDependencyDir::create_in(parent);
         return made ? kept_until_killed(std::move(*made)).path().parent_path() : fs::path();
       },
       [](const fs::path& parent) -> ::testing::AssertionResult {
         auto made = workers::deploy::ProductionDependencyDir::create_in(parent);
         if (!made) return ::testing::AssertionFailure() << made.error().message();
         return ::testing::AssertionSuccess();
       }},
      {"skills download", skills::kStagingPrefix,
       [](const fs::path& parent) {
         auto made = skills::create_staging_directory(parent);
         return made ? kept_until_killed(std::move(*made)).path() : fs::path();
       },
       [](const fs::path& parent) -> ::testing::AssertionResult {
         auto made = skills::create_staging_directory(parent);
         if (!made) return ::testing::AssertionFailure() << made.error().text;
         return ::testing::AssertionSuccess();
       }},
      // What a replacing download leaves when killed while it removes the
      // previous copy: the backup then carries brv's mark.
      {"skills download --force", skills::kBackupPrefix,
       [](const fs::path& parent) {
         auto made = platform::TempDirectory::create(parent, skills::kBackupPrefix);
         return made ? kept_until_killed(std::move(*made)).path() : fs::path();
       },
       [](const fs::path& parent) -> ::testing::AssertionResult {
         write_file(parent / "my-skill" / "SKILL.md", "old");
         auto staging = skills::create_staging_directory(parent);
         if (!staging) return ::testing::AssertionFailure() << staging.error().text;
         write_file(staging->content() / "SKILL.md", "new");
         Status installed = skills::install_downloaded_skill(std::move(*staging), parent / "my-skill", true);
         if (!installed) return ::testing::AssertionFailure() << installed.error().message();
         if (read_file(parent / "my-skill" / "SKILL.md") != "new") return ::testing::AssertionFailure();
         return ::testing::AssertionSuccess();
       }},
  };
  // Every killed run is forked before the fake server starts (see
  // start_server).
  struct Prepared {
    TempDir dir;
    fs::path parent;
    std::string killed;
  };
  std::vector<Prepared> prepared(std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    Prepared& p = prepared[i];
    p.parent = p.dir.path() / "parent";
    fs::create_directory(p.parent);
    const std::string prefix(cases[i].prefix);
    write_file(p.parent / (prefix + "Ab12Cd") / "notes.txt", "mine");
    p.killed = leave_killed_staging(p.parent, [&] { return cases[i].make(p.parent); });
    ASSERT_TRUE(fs::exists(p.parent / p.killed / "notes.txt")) << cases[i].name << ": " << p.killed;
    // Marks brv did not make there: a copy of the killed run's leftover
    // (cp -a) and an empty one made by hand, each beside the user's files.
    fs::copy(p.parent / p.killed, p.parent / (prefix + "Copy01"), fs::copy_options::recursive);
    write_file(p.parent / (prefix + "Copy01") / "notes.txt", "mine");
    write_file(p.parent / (prefix + "Hand01") / platform::kTempDirectoryMark, "");
    write_file(p.parent / (prefix + "Hand01") / "notes.txt", "mine");
  }
  start_server();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.name);
    const fs::path& parent = prepared[i].parent;
    const std::string& killed = prepared[i].killed;
    const std::string mine = std::string(c.prefix) + "Ab12Cd";

    EXPECT_TRUE(c.run(parent));
    EXPECT_EQ(read_file(parent / mine / "notes.txt"), "mine");
    EXPECT_EQ(sweep_entries_of(parent / mine), std::vector<std::string>{"notes.txt"});
    for (const char* marked : {"Copy01", "Hand01"}) {
      EXPECT_EQ(read_file(parent / (std::string(c.prefix) + marked) / "notes.txt"), "mine") << marked;
    }
    EXPECT_FALSE(fs::exists(parent / killed)) << killed;
  }
}

// A directory that cannot be made names its system cause, also without
// --verbose.
TEST_F(StagingSweepTest, AStagingDirectoryThatCannotBeMadeNamesItsCause) {
  TempDir dir;
  auto made = workers::deploy::ProductionDependencyDir::create_in(dir.path() / "missing");
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error().message(), "Failed to create production dependency directory");
  ASSERT_NE(made.error().source(), nullptr);
  EXPECT_TRUE(made.error().source()->shown_always());
  EXPECT_EQ(made.error().source()->text(), "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace brv::commands::staging_sweep_test
