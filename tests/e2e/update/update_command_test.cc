// `brv update` from outside: a fake release host, a copy of the program that
// replaces itself, and the cache.json stamp.

#include <algorithm>
#include <cstring>
#include <fstream>
#include <random>
#include <thread>

#include <signal.h>
#include <unistd.h>

#include "e2e/update/update_e2e.h"
#include "platform/temp_directory.h"
#include "support/child_wait.h"
#include "support/lock_rules.h"
#include "support/wait_for.h"

namespace brv::testing {
namespace {

namespace fs = std::filesystem;

TEST_F(UpdateE2eTest, JsonReportsTheNewerReleaseAndRecordsIt) {
  publish("0.24.0");
  ProcessResult result = sandbox_.run({"update", "--json"}, options_);
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out,
            "{\n  \"current_version\": \"0.23.35\",\n  \"latest_version\": \"0.24.0\",\n"
            "  \"update_available\": true\n}\n");
  EXPECT_EQ(result.err, "");
  const std::string cache = read_file(cache_file());
  EXPECT_NE(cache.find("\"notifiedVersion\": \"0.24.0\""), std::string::npos) << cache;
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch()).count();
  const auto at = cache.find("\"checkedAt\": \"");
  ASSERT_NE(at, std::string::npos) << cache;
  const long long checked = std::stoll(cache.substr(at + 14));
  EXPECT_LE(std::llabs(now - checked), 5);
  // Nothing was downloaded.
  EXPECT_TRUE(server_.requests_to(archive_path("0.24.0")).empty());
}

TEST_F(UpdateE2eTest, RedirectedOutputPrintsOneTabSeparatedLineAndInstallsNothing) {
  publish("0.24.0");
  ProcessResult result = sandbox_.run({"update"}, options_);
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, "0.23.35\t0.24.0\ttrue\n");
  EXPECT_TRUE(server_.requests_to(archive_path("0.24.0")).empty());

  publish("0.23.35");
  EXPECT_EQ(sandbox_.run({"update", "--plain"}, options_).out, "0.23.35\t0.23.35\tfalse\n");
}

TEST_F(UpdateE2eTest, AnUnreadableCacheIsReplacedOnSuccess) {
  publish("0.1.0");
  write_file(cache_file(), "{not json");
  ProcessResult result = sandbox_.run({"update", "--plain"}, options_);
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const std::string cache = read_file(cache_file());
  EXPECT_NE(cache.find("\"version\": \"1\""), std::string::npos) << cache;
  EXPECT_NE(cache.find("\"checkedAt\": \""), std::string::npos) << cache;
  EXPECT_EQ(cache.find("notifiedVersion\": \""), std::string::npos) << cache;
}

TEST_F(UpdateE2eTest, AFailedCheckEndsTheCommandAndWritesNothing) {
  server_.route("GET", "/latest.txt", FakeResponse::text(503, "down"));
  ProcessResult result = sandbox_.run({"update", "--json"}, options_);
  EXPECT_EQ(result.exit_code, 5);
  EXPECT_EQ(result.err, "error: Failed to check for updates: 503 Service Unavailable down\n");
  EXPECT_FALSE(fs::exists(cache_file()));
}

TEST_F(UpdateE2eTest, NoNewerReleaseOnATerminalIsAlreadyUpToDate) {
  publish("0.23.35");
  auto pty = start_pty(brv_binary(), {"update"});
  ASSERT_TRUE(pty);
  EXPECT_EQ(pty->wait_exit(), 0) << pty->output();
  EXPECT_NE(pty->output().find("✔ Already up to date"), std::string::npos) << pty->output();
}

TEST_F(UpdateE2eTest, InstallsTheReleaseOverTheRunningCopy) {
  publish("0.24.0");
  const fs::path copy = copy_brv();
  auto pty = start_pty(copy, {"update"});
  ASSERT_TRUE(pty);
  EXPECT_EQ(pty->wait_exit(), 0) << pty->output();
  EXPECT_NE(pty->output().find("Updated brv to v0.24.0"), std::string::npos) << pty->output();
  EXPECT_EQ(run_process({copy.string(), "hello"}).out, "new-brv hello\n");
  EXPECT_EQ(fs::status(copy).permissions(), fs::perms(0755));
  EXPECT_TRUE(temp_leftovers().empty());
  // Nothing else is left beside the program.
  EXPECT_EQ(std::distance(fs::directory_iterator(copy.parent_path()), fs::directory_iterator()), 1);
  EXPECT_NE(read_file(cache_file()).find("\"notifiedVersion\": \"0.24.0\""), std::string::npos);
}

TEST_F(UpdateE2eTest, ForceInstallsAnOlderLatestRelease) {
  publish("0.1.0");
  const fs::path copy = copy_brv();
  auto pty = start_pty(copy, {"update", "--force"});
  ASSERT_TRUE(pty);
  EXPECT_EQ(pty->wait_exit(), 0) << pty->output();
  EXPECT_EQ(run_process({copy.string()}).out, "new-brv\n");
}

TEST_F(UpdateE2eTest, VerboseNamesEveryStep) {
  publish("0.24.0");
  const fs::path copy = copy_brv();
  auto pty = start_pty(copy, {"--verbose", "update"});
  ASSERT_TRUE(pty);
  EXPECT_EQ(pty->wait_exit(), 0) << pty->output();
  for (const std::string& line :
       {std::string("Current version: 0.23.35"), "Checking for updates at " + server_.url("/latest.txt"),
        std::string("Latest version: 0.24.0"), "Target: " + kTarget, "Current binary: " + copy.string(),
        std::string("Downloading archive and checksum..."), std::string("Verifying checksum..."),
        std::string("Checksum verified"), std::string("Extracting archive..."),
        "Replacing " + copy.string() + " with new binary"}) {
    EXPECT_NE(pty->output().find(line), std::string::npos) << line << "\n" << pty->output();
  }
}

// Failures of the installation: exit code, message, the copy untouched and
// no temporary directory left.
TEST_F(UpdateE2eTest, FailedInstallationsLeaveTheCopyAsItWas) {
  const std::string archive = release_archive();
  const std::string empty_archive = gzip(RawTar().file("brv-" + kTarget + "/other", "x").bytes());
  struct Case {
    std::string name;
    std::function<void()> arrange;
    int exit_code;
    std::string message;
  };
  const std::string wrong = std::string(64, 'a');
  const std::vector<Case> cases = {
      {"wrong checksum",
       [&] {
         server_.route("GET", archive_path("0.24.0") + ".sha256", FakeResponse::text(200, wrong + "\n"));
       },
       1,
       "Checksum verification failed for " + kArchiveName + " (expected " + wrong + ", got " + sha256_hex(archive) +
           ")"},
      {"checksum missing",
       [&] { server_.route("GET", archive_path("0.24.0") + ".sha256", FakeResponse::text(404, "no")); }, 5,
       "Failed to download " + archive_url("0.24.0") + ".sha256"},
      {"archive missing", [&] { server_.route("GET", archive_path("0.24.0"), FakeResponse::text(404, "no")); }, 5,
       "Failed to download " + archive_url("0.24.0")},
      {"empty checksum file",
       [&] { server_.route("GET", archive_path("0.24.0") + ".sha256", FakeResponse::text(200, " \n")); }, 1,
       "Invalid checksum file format"},
      {"no program in the archive", [&] { publish("0.24.0", empty_archive); }, 1,
       "Downloaded archive did not contain an brv binary"},
      {"not an archive", [&] { publish("0.24.0", "plain text"); }, 1, "Failed to extract archive"},
      {"empty program", [&] { publish("0.24.0", release_archive("")); }, 1,
       "Downloaded brv binary is empty; brv was not updated"},
      {"program whose --version fails", [&] { publish("0.24.0", release_archive("#!/bin/sh\nexit 3\n")); }, 1,
       "Downloaded brv binary failed `brv --version` (exit code 3); brv was not updated"},
      {"program that cannot start", [&] { publish("0.24.0", release_archive("no program at all\n")); }, 1,
       "Downloaded brv binary could not be started; brv was not updated"},
  };
  const fs::path copy = copy_brv();
  const std::string original = read_file(copy);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    publish("0.24.0");
    c.arrange();
    auto pty = start_pty(copy, {"update"});
    ASSERT_TRUE(pty);
    EXPECT_EQ(pty->wait_exit(), c.exit_code) << pty->output();
    EXPECT_NE(pty->output().find("error: " + c.message), std::string::npos) << pty->output();
    EXPECT_TRUE(read_file(copy) == original);
    EXPECT_TRUE(temp_leftovers().empty());
    EXPECT_FALSE(fs::exists(cache_file()));
    // The old program still runs (and so can update itself again), alone.
    const ProcessResult version = run_process({copy.string(), "--version"});
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_NE(version.out.find("0.23.35"), std::string::npos) << version.out;
    EXPECT_EQ(std::distance(fs::directory_iterator(copy.parent_path()), fs::directory_iterator()), 1);
  }
}

// The staging directories beside the program at `dir` (".brv-update-" and
// six letters or digits), sorted.
std::vector<std::string> update_stagings_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(".brv-update-", 0) == 0 && name.size() == 18) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A release whose program, once staged, answers the check only when its
// staging directory goes (or after half a minute): it first leaves
// "brv.checking" beside itself, so that a test sees the update has reached
// the check.
const std::string kProgramCheckedForever =
    "#!/bin/sh\n"
    ": > \"$0.checking\"\n"
    "i=0\n"
    "while [ -e \"$0\" ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done\n"
    "exit 1\n";

// An update ended by a signal while its new program is staged: the old
// program stays in place and runs. SIGINT, SIGTERM, SIGHUP and SIGQUIT take
// the staging directory with them; what SIGKILL leaves goes with the next
// update.
TEST_F(UpdateE2eTest, AnUpdateEndedBySignalKeepsTheOldProgramAndLeavesNothingForLong) {
  keep_core_dumps_off();
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGKILL}) {
    SCOPED_TRACE(strsignal(sig));
    publish("0.24.0", release_archive(kProgramCheckedForever));
    const fs::path copy = copy_brv("signal-" + std::to_string(sig));
    const fs::path dir = copy.parent_path();
    auto pty = start_pty(copy, {"update"});
    ASSERT_TRUE(pty);
    fs::path checking;
    ASSERT_TRUE(wait_for(
        [&] {
          for (const std::string& name : update_stagings_in(dir)) {
            if (fs::exists(dir / name / "program" / "brv.checking")) checking = dir / name;
          }
          return !checking.empty();
        },
        std::chrono::milliseconds(20000) * kSanitizerSlowdown))
        << pty->output();
    ASSERT_EQ(::kill(pty->pid(), sig), 0);
    EXPECT_EQ(pty->wait_exit(), 128 + sig) << pty->output();

    const ProcessResult version = run_process({copy.string(), "--version"});
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_NE(version.out.find("0.23.35"), std::string::npos) << version.out;
    if (sig != SIGKILL) {
      EXPECT_EQ(update_stagings_in(dir), std::vector<std::string>{}) << "left by " << strsignal(sig);
      continue;
    }
    // A killed update leaves its staging directory, and its half-checked
    // program, to the next.
    EXPECT_EQ(update_stagings_in(dir), std::vector<std::string>{checking.filename().string()});
    publish("0.24.0");
    auto next = start_pty(copy, {"update"});
    ASSERT_TRUE(next);
    EXPECT_EQ(next->wait_exit(), 0) << next->output();
    EXPECT_EQ(run_process({copy.string(), "x"}).out, "new-brv x\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  }
  EXPECT_TRUE(temp_leftovers().empty());
}

// Where the program's folder is on a file system that locks no directory
// (NFS), or nothing at all, or keeps no birth times, or where the system
// refuses statx, the update still stages and installs.
TEST_F(UpdateE2eTest, AnUpdateWorksWhateverLocksTheFileSystemTakes) {
  const struct {
    LockRules locks;
    StatxRules statx;
    const char* call;  // what the rules answer, which the log shows
    std::string rules;
  } cases[] = {{LockRules::Nfs, StatxRules::System, "flock", "nfs"},
               {LockRules::None, StatxRules::System, "flock", "none"},
               {LockRules::Local, StatxRules::Unborn, "statx", "unborn"},
               {LockRules::Local, StatxRules::Refused, "statx", "refused"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rules);
    publish("0.24.0");
    const fs::path copy = copy_brv("rules-" + c.rules);
    const fs::path log = sandbox_.root() / ("rules-" + c.rules + ".log");
    BrvRunOptions options = options_;
    for (auto& change : lock_rules_environment(c.locks)) options.env.push_back(change);
    for (auto& change : statx_rules_environment(c.statx)) options.env.push_back(change);
    for (auto& change : rules_log_environment(log)) options.env.push_back(change);
    auto pty = start_pty(copy, {"update"}, options);
    ASSERT_TRUE(pty);
    EXPECT_EQ(pty->wait_exit(), 0) << pty->output();
    EXPECT_EQ(run_process({copy.string(), "x"}).out, "new-brv x\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(copy.parent_path()), fs::directory_iterator()), 1);
    EXPECT_TRUE(rules_log_shows(log, c.call, c.rules)) << "the rules were not in force";
  }
}

// A staging directory that cannot be made beside the program says why,
// without --verbose: here the folder's name leaves no room for one.
TEST_F(UpdateE2eTest, AFolderWithoutRoomForTheStagingDirectoryIsNamedWithTheReason) {
  publish("0.24.0");
  // The program's own path fits in PATH_MAX; its folder's staging
  // directory's does not.
  const std::size_t wanted = 4080 - sandbox_.root().string().size() - 1;
  std::string dir;
  while (dir.size() < wanted) {
    if (!dir.empty()) dir += "/";
    dir += std::string(std::min<std::size_t>(200, std::max<std::size_t>(wanted - dir.size(), 1)), 'd');
  }
  const fs::path copy = copy_brv(dir);
  const std::string original = read_file(copy);
  auto pty = start_pty(copy, {"update"});
  ASSERT_TRUE(pty);
  EXPECT_EQ(pty->wait_exit(), 1) << pty->output();
  const std::string flat = pty->output();
  EXPECT_NE(flat.find("error: Cannot write to " + copy.string() + "; reinstall to a writable directory"),
            std::string::npos)
      << flat;
  EXPECT_NE(flat.find("File name too long"), std::string::npos) << flat;
  EXPECT_TRUE(read_file(copy) == original);
}

// A name alone never makes anything the update's to remove: a user's file
// or directory of the staging pattern beside the program, the staging
// directory another update is at work in, and a directory in TMPDIR that
// looks like a scratch directory of old versions all stay.
TEST_F(UpdateE2eTest, ASuccessfulUpdateLeavesWhatIsNotItsOwn) {
  publish("0.24.0");
  const fs::path copy = copy_brv();
  const fs::path dir = copy.parent_path();
  write_file(dir / ".brv-update-Ab12Cd", "mine");
  write_file(dir / ".brv-update-Cd34Ef" / "notes.txt", "mine");
  write_file(dir / ".brv-update-notes.txt", "mine");
  // Held by this process while brv runs.
  auto live = platform::TempDirectory::create(dir, ".brv-update-");
  ASSERT_TRUE(live);
  write_file(live->path() / "brv", "being written");
  const fs::path tmp = tmp_.path();
  write_file(tmp / ".tmpAb12Cd" / ".brv-update.lock", "");
  write_file(tmp / ".tmpAb12Cd" / "brv", "mine");

  auto pty = start_pty(copy, {"update"});
  ASSERT_TRUE(pty);
  EXPECT_EQ(pty->wait_exit(), 0) << pty->output();
  EXPECT_EQ(run_process({copy.string(), "x"}).out, "new-brv x\n");
  EXPECT_EQ(read_file(dir / ".brv-update-Ab12Cd"), "mine");
  EXPECT_EQ(read_file(dir / ".brv-update-Cd34Ef" / "notes.txt"), "mine");
  EXPECT_EQ(read_file(dir / ".brv-update-notes.txt"), "mine");
  EXPECT_EQ(read_file(live->path() / "brv"), "being written");
  EXPECT_EQ(read_file(tmp / ".tmpAb12Cd" / "brv"), "mine");
  EXPECT_TRUE(fs::exists(tmp / ".tmpAb12Cd" / ".brv-update.lock"));
  // Nothing of its own either.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 5);
  EXPECT_EQ(temp_leftovers().size(), 1u);
}

TEST_F(UpdateE2eTest, AnUpperCaseChecksumWithTheFileNameIsAccepted) {
  const std::string archive = release_archive();
  publish("0.24.0", archive);
  std::string upper = sha256_hex(archive);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  server_.route("GET", archive_path("0.24.0") + ".sha256", FakeResponse::text(200, upper + "  " + kArchiveName));
  const fs::path copy = copy_brv();
  auto pty = start_pty(copy, {"update"});
  ASSERT_TRUE(pty);
  EXPECT_EQ(pty->wait_exit(), 0) << pty->output();
  EXPECT_EQ(run_process({copy.string()}).out, "new-brv\n");
}

TEST_F(UpdateE2eTest, ACopyUnderNodeModulesIsRefused) {
  publish("0.24.0");
  const fs::path copy = copy_brv("node_modules/.bin");
  const std::string original = read_file(copy);
  auto pty = start_pty(copy, {"update"});
  ASSERT_TRUE(pty);
  EXPECT_EQ(pty->wait_exit(), 1);
  EXPECT_NE(pty->output().find("error: Cannot self-update: brv was installed via a package manager"),
            std::string::npos)
      << pty->output();
  EXPECT_NE(pty->output().find("Uninstall with `npm rm -g brv` (or `bun rm -g brv`), then reinstall with `curl -fsSL " +
                               server_.base_url() + " | bash`"),
            std::string::npos)
      << pty->output();
  EXPECT_TRUE(read_file(copy) == original);
  EXPECT_TRUE(server_.requests_to(archive_path("0.24.0")).empty());

  // Nothing to install: no refusal.
  publish("0.23.35");
  auto again = start_pty(copy, {"update"});
  ASSERT_TRUE(again);
  EXPECT_EQ(again->wait_exit(), 0) << again->output();
}

// Killing the installing program at any moment leaves a runnable program:
// the old one or the new one, never a missing or half-written file.
TEST_F(UpdateE2eTest, KilledMidInstallLeavesTheOldOrTheNewProgram) {
  // A new program of some size, sent in slow pieces.
  std::mt19937 random(12345);
  std::string noise;
  for (int i = 0; i < 192 * 1024; ++i) noise.push_back(static_cast<char>('a' + random() % 26));
  const std::string program = kNewProgram + "# " + noise + "\n";
  const std::string archive = release_archive(program);
  publish("0.24.0", archive);
  FakeResponse dripping;
  dripping.content_type = "application/gzip";
  for (std::size_t at = 0; at < archive.size(); at += 4096) dripping.chunks.push_back(archive.substr(at, 4096));
  dripping.chunk_delay = std::chrono::milliseconds(20);
  server_.route("GET", archive_path("0.24.0"), dripping);

  std::uniform_int_distribution<int> moment_ms(0, 1500);
  int saw_new = 0;
  for (int round = 0; round < 20; ++round) {
    const fs::path copy = copy_brv();
    auto pty = start_pty(copy, {"update"});
    ASSERT_TRUE(pty);
    std::this_thread::sleep_for(std::chrono::milliseconds(moment_ms(random)));
    ::kill(pty->pid(), SIGKILL);
    pty->wait_exit();
    ProcessResult after = run_process({copy.string(), "--version"});
    const bool is_new = after.out == "new-brv --version\n";
    const bool is_old = after.exit_code == 0 && after.out.find("0.23.35") != std::string::npos;
    EXPECT_TRUE(is_new || is_old) << "round " << round << ": " << after.exit_code << " " << after.out << after.err;
    if (is_new) ++saw_new;
  }
  // The whole installation takes well under the longest wait.
  auto pty = start_pty(copy_brv(), {"update"});
  ASSERT_TRUE(pty);
  EXPECT_EQ(pty->wait_exit(), 0) << pty->output();
  (void)saw_new;
}

}  // namespace
}  // namespace brv::testing
