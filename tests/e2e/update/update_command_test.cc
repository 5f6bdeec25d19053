// `brv update` from outside: a fake release host, a copy of the program that
// replaces itself, and the cache.json stamp.

#include <fstream>
#include <random>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include "e2e/update/update_e2e.h"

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

// What killed updates left (a staged program beside the installed one, a
// scratch directory marked as an update's) goes with the next update; files
// of a running update (locked) and directories of other programs stay.
TEST_F(UpdateE2eTest, LeftoversOfKilledUpdatesAreRemovedByTheNext) {
  publish("0.24.0");
  const fs::path copy = copy_brv();
  const fs::path dir = copy.parent_path();
  const auto lock_file = [](const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0) << path;
    EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0) << path;
    return fd;
  };
  write_file(dir / ".brv-update-Ab12Cd", "half a program");
  write_file(dir / ".brv-update-Held01", "another update's program");
  write_file(dir / ".brv-update-notes.txt", "not an update's");
  const int held_program = lock_file(dir / ".brv-update-Held01");
  const fs::path tmp = tmp_.path();
  write_file(tmp / ".tmpStale1" / ".brv-update.lock", "");
  write_file(tmp / ".tmpStale1" / "brv", "half a program");
  write_file(tmp / ".tmpOther1" / "data", "another program's");
  write_file(tmp / ".tmpHeld01" / ".brv-update.lock", "");
  const int held_scratch = lock_file(tmp / ".tmpHeld01" / ".brv-update.lock");

  auto pty = start_pty(copy, {"update"});
  ASSERT_TRUE(pty);
  EXPECT_EQ(pty->wait_exit(), 0) << pty->output();
  EXPECT_EQ(run_process({copy.string(), "x"}).out, "new-brv x\n");
  EXPECT_FALSE(fs::exists(dir / ".brv-update-Ab12Cd"));
  EXPECT_TRUE(fs::exists(dir / ".brv-update-Held01"));
  EXPECT_TRUE(fs::exists(dir / ".brv-update-notes.txt"));
  EXPECT_FALSE(fs::exists(tmp / ".tmpStale1"));
  EXPECT_TRUE(fs::exists(tmp / ".tmpOther1" / "data"));
  EXPECT_TRUE(fs::exists(tmp / ".tmpHeld01"));
  EXPECT_EQ(temp_leftovers().size(), 2u);  // the other program's and the held one
  ::close(held_program);
  ::close(held_scratch);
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
